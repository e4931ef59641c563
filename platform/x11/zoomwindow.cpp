#include "platform/x11/zoomwindow.h"

#include "platform/windowproperties.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <cmath>

namespace {
// About 30 frames a second: the area keeps up with the pointer without loading the server.
constexpr int kFollowIntervalMs = 33;
constexpr int kGap = 16;
constexpr int kFrameWidth = 2;
const QSize kSmallest(160, 120);
}

ZoomWindow::ZoomWindow()
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint
                           | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput)
{
    setObjectName(QStringLiteral("ZoomWindow"));
    setWindowTitle(QStringLiteral("Zoom"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_OpaquePaintEvent);
    theTimer.setInterval(kFollowIntervalMs);
    connect(&theTimer, &QTimer::timeout, this, &ZoomWindow::follow);
    // Written again each time the window is shown: no rectangle of it takes a click.
    WindowProperties::instance().setIgnoresMouseEvents(this);
}

void ZoomWindow::setFactor(double factor)
{
    theFactor = factor;
    if (factor <= 1.0) {
        theTimer.stop();
        hide();
        theArea = QPixmap();
        return;
    }
    follow();
    if (!isVisible())
        show();
    theTimer.start();
}

ZoomWindow::Layout ZoomWindow::layoutFor(const QPoint& pointer, const QRect& screen, double factor)
{
    Layout layout;
    const QSize size = QSize(screen.width() / 4, screen.height() / 4).expandedTo(kSmallest).boundedTo(screen.size());
    const QSize shown(qMax(1, int(std::lround(size.width() / factor))), qMax(1, int(std::lround(size.height() / factor))));
    QRect source(QPoint(), shown);
    source.moveCenter(pointer);
    source.moveLeft(qBound(screen.left(), source.left(), screen.right() + 1 - shown.width()));
    source.moveTop(qBound(screen.top(), source.top(), screen.bottom() + 1 - shown.height()));
    layout.source = source;

    QRect window(QPoint(), size);
    if (source.right() + 1 + kGap + size.width() <= screen.right() + 1)
        window.moveLeft(source.right() + 1 + kGap);
    else
        window.moveRight(source.left() - 1 - kGap);
    window.moveTop(pointer.y() - size.height() / 2);
    window.moveLeft(qBound(screen.left(), window.left(), screen.right() + 1 - size.width()));
    window.moveTop(qBound(screen.top(), window.top(), screen.bottom() + 1 - size.height()));
    layout.window = window;
    return layout;
}

void ZoomWindow::follow()
{
    const QPoint pointer = QCursor::pos();
    QScreen* screen = QGuiApplication::screenAt(pointer);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect bounds = screen->geometry();
    const Layout layout = layoutFor(pointer, bounds, theFactor);
    // Qt's X grab of the root window takes the root's coordinates, those of the whole desktop.
    const QRect& area = layout.source;
    theArea = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    if (geometry() != layout.window)
        setGeometry(layout.window);
    // Above what opened since: override-redirect windows are stacked by their clients.
    raise();
    update();
}

void ZoomWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Whole screen pixels, as magnifiers show them, rather than a blur.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (theArea.isNull())
        painter.fillRect(rect(), Qt::black);
    else
        painter.drawPixmap(rect(), theArea);
    painter.setPen(QPen(palette().color(QPalette::Highlight), kFrameWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect().adjusted(kFrameWidth / 2, kFrameWidth / 2, -kFrameWidth / 2, -kFrameWidth / 2));
}
