#include "annotate/windowhelpers.h"

#include "platform/useridentity.h"
#include "platform/windowproperties.h"

#include <QCoreApplication>
#include <QRunnable>
#include <QThreadPool>
#include <QWidget>
#include <QWindow>

#include <atomic>
#include <cmath>

namespace vornannotate {

namespace {

using WP = WindowProperties;
// Every desktop, out of the window cycle, beside full-screen windows.
constexpr int kPaletteBehaviour = WP::CanJoinAllSpaces | WP::Transient | WP::IgnoresCycle | WP::FullScreenAuxiliary;

class QtRunnableTask : public QRunnable
{
public:
    explicit QtRunnableTask(std::function<void()> function)
        : theFunction(std::move(function))
    {
    }
    void run() override
    {
        if (theFunction)
            theFunction();
        else
            qWarning("Error: empty function given to a thread-pool task");
    }

private:
    std::function<void()> theFunction;
};

void preventActivation(QWidget* window)
{
    if (!WindowProperties::instance().setPreventsActivation(window)) {
        // Qt's does-not-accept-focus flag is what keeps the app from activating here.
    }
}

void paletteSetup(QWidget* window)
{
    window->setWindowFlags(paletteWindowFlags());
    WindowProperties& properties = WindowProperties::instance();
    properties.setCollectionBehaviour(window, kPaletteBehaviour);
    properties.setLevel(window, WP::PopUpMenuLevel);
    preventActivation(window);
}

double distanceToRect(const QPoint& point, const QRect& rect)
{
    const QPoint offset = offsetToMovePointInsideRect(point, rect);
    return std::hypot(double(offset.x()), double(offset.y()));
}

} // namespace

void executeInMainThread(const std::function<void()>& function)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), function, Qt::QueuedConnection);
}

void executeInSeparateThread(QThreadPool* pool, const std::function<void()>& function)
{
    pool->start(new QtRunnableTask(function), 0);
}

void executeInSeparateThread(const std::function<void()>& function)
{
    executeInSeparateThread(QThreadPool::globalInstance(), function);
}

uint getInteractiveUserID()
{
    static std::atomic<uint> kept{0};
    if (kept.load() == 0)
        kept.store(UserIdentity::instance().currentUid());
    return kept.load();
}

Qt::WindowFlags paintWindowFlags()
{
    return Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput
        | Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint;
}

Qt::WindowFlags paletteWindowFlags()
{
    return Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
}

Qt::WindowFlags pressVisualizationWindowFlags()
{
    return Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus
        | Qt::NoDropShadowWindowHint;
}

void platformSpecificPaintWindowSetup(QWidget* window)
{
    window->setWindowFlags(paintWindowFlags());
    WindowProperties& properties = WindowProperties::instance();
    properties.setCollectionBehaviour(window, kPaletteBehaviour);
    properties.setLevel(window, WP::PopUpMenuLevel);
    properties.unconstrainPosition(window);
    properties.setIgnoresMouseEvents(window);
    preventActivation(window);
}

void platformSpecificPaletteWindowSetup(QWidget* window)
{
    paletteSetup(window);
}

void platformSpecificSubpaletteWindowSetup(QWidget* window)
{
    // The sub-palette keeps its own Qt flags; the window server's part is the palette's.
    WindowProperties& properties = WindowProperties::instance();
    properties.setCollectionBehaviour(window, kPaletteBehaviour);
    properties.setLevel(window, WP::PopUpMenuLevel);
    preventActivation(window);
}

void platformSpecificPressVisualizationWindowSetup(QWidget* window)
{
    window->setWindowFlags(pressVisualizationWindowFlags());
    WindowProperties& properties = WindowProperties::instance();
    properties.setStyleMask(window, WP::NonactivatingPanel);
    properties.setCollectionBehaviour(window, WP::CanJoinAllSpaces);
    properties.setLevel(window, WP::ScreenSaverLevel);
    properties.setIgnoresMouseEvents(window);
    properties.setAnimationBehaviour(window, WP::NoAnimation);
    window->setAttribute(Qt::WA_TranslucentBackground);
    preventActivation(window);
}

void macosAddChildWindow(QWidget* parent, QWidget* child)
{
    if (!parent || !child)
        return;
    WindowProperties::instance().addChildWindow(parent, child);
    child->winId();
    parent->winId();
    if (child->windowHandle() && parent->windowHandle())
        child->windowHandle()->setTransientParent(parent->windowHandle());
}

std::optional<DisplayInfo> screenContainingPoint(const QPoint& point)
{
    const QList<DisplayInfo> screens = DisplayList::instance().displays();
    for (const DisplayInfo& screen : screens) {
        if (screen.geometry.contains(point))
            return screen;
    }
    std::optional<DisplayInfo> nearest;
    double best = 0;
    for (const DisplayInfo& screen : screens) {
        const double distance = distanceToRect(point, screen.geometry);
        if (!nearest || distance < best) {
            nearest = screen;
            best = distance;
        }
    }
    return nearest;
}

QRect screenAvailableGeometry(const DisplayInfo& screen)
{
    return screen.availableGeometry.isValid() ? screen.availableGeometry : screen.geometry;
}

QRect constrainRectToScreenBoundaries(const QRect& rect, const QPoint& point)
{
    const std::optional<DisplayInfo> screen = screenContainingPoint(point);
    if (!screen)
        return rect;
    const QRect area = screenAvailableGeometry(*screen);
    QRect moved = rect;
    if (moved.left() < area.left())
        moved.moveLeft(area.left());
    if (moved.top() < area.top())
        moved.moveTop(area.top());
    if (moved.right() > area.right())
        moved.moveRight(area.right());
    if (moved.bottom() > area.bottom())
        moved.moveBottom(area.bottom());
    return moved;
}

QRect constrainRectToAllScreenBoundaries(const QRect& rect)
{
    QList<QRect> areas;
    for (const DisplayInfo& screen : DisplayList::instance().displays())
        areas << screenAvailableGeometry(screen);
    QRect moved = rect;
    for (int pass = 0; pass < 3; ++pass) {
        bool changed = false;
        const auto corners = {&QRect::topLeft, &QRect::topRight, &QRect::bottomLeft, &QRect::bottomRight};
        for (auto corner : corners) {
            const QPoint offset = smallestOffsetToEnsurePointIsWithinAtLeastOneRect((moved.*corner)(), areas);
            if (!offset.isNull()) {
                moved.translate(offset);
                changed = true;
            }
        }
        if (!changed)
            break;
    }
    return moved;
}

bool anyRectContainsPoint(const QList<QRect>& rects, const QPoint& point)
{
    for (const QRect& rect : rects) {
        if (rect.contains(point))
            return true;
    }
    return false;
}

QPoint offsetToMovePointInsideRect(const QPoint& point, const QRect& rect)
{
    int dx = 0;
    int dy = 0;
    if (point.x() < rect.left())
        dx = rect.left() - point.x();
    else if (point.x() > rect.right())
        dx = rect.right() - point.x();
    if (point.y() < rect.top())
        dy = rect.top() - point.y();
    else if (point.y() > rect.bottom())
        dy = rect.bottom() - point.y();
    return QPoint(dx, dy);
}

QPoint smallestOffsetToEnsurePointIsWithinAtLeastOneRect(const QPoint& point, const QList<QRect>& rects)
{
    if (rects.isEmpty() || anyRectContainsPoint(rects, point))
        return QPoint(0, 0);
    QPoint best;
    float bestLength = 0;
    bool first = true;
    for (const QRect& rect : rects) {
        const QPoint offset = offsetToMovePointInsideRect(point, rect);
        const float length = std::hypot(float(offset.x()), float(offset.y()));
        if (first || length < bestLength) {
            best = offset;
            bestLength = length;
            first = false;
        }
    }
    return best;
}

QRect adjustButtonInteriorBoxForPlatform(const QRect& box, bool)
{
    return box;
}

} // namespace vornannotate
