#include "platform/x11/x11windowproperties.h"

#include "platform/x11/xconnection.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QVector>
#include <QWidget>
#include <QWindow>

#include <qpa/qplatformnativeinterface.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>
#include <xcb/xcb.h>

// Xlib's event number, not Qt's event type of the same name.
#undef Expose

#include <cmath>
#include <cstdlib>

namespace {
Q_LOGGING_CATEGORY(lcX11Windows, "vorn.platform.x11windows", QtWarningMsg)

const unsigned long kAllDesktops = 0xFFFFFFFFul;

bool onX()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// What Qt's own connection asked for is done on the X server once this returns. A round trip of
// its own, not QGuiApplication::sync(): that runs the event loop, and so whatever work was queued,
// in the middle of a window's set-up.
void syncQtConnection()
{
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    auto* xcb = native ? static_cast<xcb_connection_t*>(native->nativeResourceForIntegration("connection")) : nullptr;
    if (xcb)
        std::free(xcb_get_input_focus_reply(xcb, xcb_get_input_focus(xcb), nullptr));
}

// The region in the window's device pixels, as X rectangles.
QVector<XRectangle> rectanglesOf(const QRegion& region, qreal ratio)
{
    QVector<XRectangle> rectangles;
    rectangles.reserve(region.rectCount());
    for (const QRect& rect : region) {
        const int left = int(std::floor(rect.left() * ratio));
        const int top = int(std::floor(rect.top() * ratio));
        const int right = int(std::ceil((rect.right() + 1) * ratio));
        const int bottom = int(std::ceil((rect.bottom() + 1) * ratio));
        XRectangle x{};
        x.x = short(qBound(-32768, left, 32767));
        x.y = short(qBound(-32768, top, 32767));
        x.width = ushort(qBound(0, right - left, 65535));
        x.height = ushort(qBound(0, bottom - top, 65535));
        rectangles.append(x);
    }
    return rectangles;
}
}

X11WindowProperties::X11WindowProperties(const QByteArray& display)
    : theDisplayName(display)
{
}

X11WindowProperties::~X11WindowProperties() = default;

bool X11WindowProperties::setCollectionBehaviour(QWidget* window, int behaviour)
{
    if (!window || !(behaviour & CanJoinAllSpaces))
        return WindowProperties::setCollectionBehaviour(window, behaviour);
    Kept& kept = keep(window);
    kept.allDesktops = true;
    apply(window, kept, window->isVisible());
    return true;
}

bool X11WindowProperties::setLevel(QWidget* window, int level)
{
    if (!window || level <= NormalLevel)
        return WindowProperties::setLevel(window, level);
    addFlags(window, Qt::WindowStaysOnTopHint);
    return true;
}

bool X11WindowProperties::setStyleMask(QWidget* window, int mask)
{
    if (!window || !(mask & NonactivatingPanel))
        return WindowProperties::setStyleMask(window, mask);
    addFlags(window, Qt::WindowDoesNotAcceptFocus);
    return true;
}

bool X11WindowProperties::setPreventsActivation(QWidget* window)
{
    if (!window)
        return WindowProperties::setPreventsActivation(window);
    addFlags(window, Qt::WindowDoesNotAcceptFocus);
    return true;
}

bool X11WindowProperties::setIgnoresMouseEvents(QWidget* window)
{
    if (!window)
        return WindowProperties::setIgnoresMouseEvents(window);
    addFlags(window, Qt::WindowTransparentForInput);
    Kept& kept = keep(window);
    kept.passesInput = true;
    apply(window, kept, window->isVisible());
    return true;
}

bool X11WindowProperties::shapeToContent(QWidget* window, const QRegion& region)
{
    if (!window || !connection() || compositing())
        return false;
    int eventBase = 0;
    int errorBase = 0;
    if (!XShapeQueryExtension(theConnection->display(), &eventBase, &errorBase))
        return false;
    Kept& kept = keep(window);
    kept.shaped = true;
    kept.shape = region;
    if (window->testAttribute(Qt::WA_WState_Created)) {
        writeShape(window, region);
        // Done when this returns: another client asking next sees the new shape.
        theConnection->sync();
    }
    return true;
}

bool X11WindowProperties::compositing()
{
    XConnection* x = connection();
    if (!x)
        return false;
    Display* display = x->display();
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(display));
    return XGetSelectionOwner(display, XInternAtom(display, name.constData(), False)) != None;
}

bool X11WindowProperties::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Expose) {
        // The first exposure after a show: the window manager has the window now.
        for (auto it = theKept.begin(); it != theKept.end(); ++it) {
            if (it.key()->windowHandle() == watched && !it->exposed && it.key()->windowHandle()->isExposed()) {
                it->exposed = true;
                apply(it.key(), *it, true);
            }
        }
        return false;
    }
    auto* window = qobject_cast<QWidget*>(watched);
    if (!window || !theKept.contains(window))
        return false;
    if (event->type() == QEvent::Show || event->type() == QEvent::WinIdChange) {
        // Shown: the native window exists and is not yet mapped, so the window manager reads
        // what is written now when it manages the window.
        Kept& kept = theKept[window];
        kept.exposed = false;
        if (QWindow* handle = window->windowHandle()) {
            handle->removeEventFilter(this);
            handle->installEventFilter(this);
        }
        apply(window, kept, false);
    }
    return false;
}

void X11WindowProperties::addFlags(QWidget* window, Qt::WindowFlags flags)
{
    if ((window->windowFlags() & flags) == flags)
        return;
    // New flags hide a shown window; it is shown again with them.
    const bool shown = window->isVisible();
    window->setWindowFlags(window->windowFlags() | flags);
    if (shown)
        window->show();
}

X11WindowProperties::Kept& X11WindowProperties::keep(QWidget* window)
{
    if (!theKept.contains(window)) {
        window->installEventFilter(this);
        connect(window, &QObject::destroyed, this, [this, window] { theKept.remove(window); });
    }
    return theKept[window];
}

void X11WindowProperties::apply(QWidget* window, const Kept& kept, bool mapped)
{
    if (!window->testAttribute(Qt::WA_WState_Created) || !connection())
        return;
    // Qt's own connection has to have made the window before this one names it.
    syncQtConnection();
    if (kept.allDesktops)
        writeAllDesktops(window, mapped);
    if (kept.shaped)
        writeShape(window, kept.shape);
    else if (kept.passesInput)
        writeNoInput(window);
    if (!theConnection->checkedSync())
        qCWarning(lcX11Windows) << "window" << window->objectName() << "could not be set up on the X server";
}

void X11WindowProperties::writeAllDesktops(QWidget* window, bool mapped)
{
    Display* display = theConnection->display();
    const Window id = Window(window->winId());
    const Atom desktop = XInternAtom(display, "_NET_WM_DESKTOP", False);
    const unsigned long all = kAllDesktops;
    XChangeProperty(display, id, desktop, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&all), 1);
    if (!mapped)
        return;
    // A managed window moves between desktops only by asking the window manager.
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = id;
    request.xclient.message_type = desktop;
    request.xclient.format = 32;
    request.xclient.data.l[0] = long(kAllDesktops);
    request.xclient.data.l[1] = 2; // from a pager-like source: a request the user made
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &request);
}

void X11WindowProperties::writeShape(QWidget* window, const QRegion& region)
{
    Display* display = theConnection->display();
    const Window id = Window(window->winId());
    QVector<XRectangle> rectangles = rectanglesOf(region, window->devicePixelRatioF());
    XShapeCombineRectangles(display, id, ShapeBounding, 0, 0, rectangles.data(), rectangles.size(), ShapeSet,
                            Unsorted);
    // The shape would make what is drawn take the clicks; a window that lets them through keeps
    // no input area.
    if (window->windowFlags() & Qt::WindowTransparentForInput)
        writeNoInput(window);
    else
        XShapeCombineRectangles(display, id, ShapeInput, 0, 0, rectangles.data(), rectangles.size(), ShapeSet,
                                Unsorted);
}

void X11WindowProperties::writeNoInput(QWidget* window)
{
    // One pixel outside the window rather than no rectangle: a window manager that frames the
    // window copies a shape it sees as set, and an empty list reads as "not shaped" to some
    // (openbox), whose frame would then take the clicks.
    XRectangle outside{-1, -1, 1, 1};
    XShapeCombineRectangles(theConnection->display(), Window(window->winId()), ShapeInput, 0, 0, &outside, 1,
                            ShapeSet, Unsorted);
}

XConnection* X11WindowProperties::connection()
{
    if (theConnection && !theConnection->alive())
        theConnection.reset();
    if (!theConnection && !theConnectionFailed && onX()) {
        QString reason;
        theConnection = XConnection::open(theDisplayName, &reason);
        if (!theConnection) {
            // Logged once: the flags still apply through Qt's own connection.
            theConnectionFailed = true;
            qCWarning(lcX11Windows) << "no X connection for window properties:" << reason;
        }
    }
    return theConnection.get();
}
