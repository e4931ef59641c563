#include "platform/x11/x11desktopactions.h"

#include "platform/x11/ewmh.h"
#include "platform/x11/xtestconnection.h"

#include <QLoggingCategory>
#include <QRect>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>


namespace {
Q_LOGGING_CATEGORY(lcDesktopActions, "vorn.platform.desktopactions", QtWarningMsg)

// The client-message data of _NET_WM_STATE: toggle, and the source "pager" that the EWMH names
// for requests on behalf of the user.
constexpr long kStateToggle = 2;
constexpr long kSourcePager = 2;

Atom atom(Display* display, const char* name)
{
    return XInternAtom(display, name, False);
}

bool sendToRoot(Display* display, Window window, Atom type, std::initializer_list<long> data)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    int i = 0;
    for (long value : data)
        event.xclient.data.l[i++] = value;
    const Status sent = XSendEvent(display, DefaultRootWindow(display), False,
                                   SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync(display, False);
    return sent != 0;
}

bool hasWmState(Display* display, Window window)
{
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, window, atom(display, "WM_STATE"), 0, 2, False, AnyPropertyType,
                                          &type, &format, &items, &after, &data);
    if (data)
        XFree(data);
    return status == Success && type != None;
}

// The client window inside a top-level window: the one that carries WM_STATE, depth first.
Window clientOf(Display* display, Window window, int depth = 0)
{
    if (hasWmState(display, window))
        return window;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (depth > 8 || !XQueryTree(display, window, &root, &parent, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned i = count; i-- > 0 && !found;)
        found = clientOf(display, children[i], depth + 1);
    if (children)
        XFree(children);
    return found;
}

// The topmost viewable top-level window whose frame holds the point; 0 when there is none.
Window topLevelAt(Display* display, const QPoint& point)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned i = count; i-- > 0 && !found;) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable
            || attributes.c_class == InputOnly)
            continue;
        const int border = attributes.border_width;
        const QRect frame(attributes.x, attributes.y, attributes.width + 2 * border, attributes.height + 2 * border);
        if (frame.contains(point))
            found = children[i];
    }
    if (children)
        XFree(children);
    return found;
}

bool showingDesktop(Display* display, Atom property)
{
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    bool showing = false;
    if (XGetWindowProperty(display, DefaultRootWindow(display), property, 0, 1, False, XA_CARDINAL, &type, &format,
                           &items, &after, &data)
            == Success
        && data && items == 1 && format == 32)
        showing = *reinterpret_cast<long*>(data) != 0;
    if (data)
        XFree(data);
    return showing;
}

const char* nameOf(DesktopActions::WindowAction action)
{
    switch (action) {
    case DesktopActions::CloseWindow: return "close";
    case DesktopActions::MinimiseWindow: return "minimise";
    case DesktopActions::ZoomWindow: return "zoom";
    default: return "full screen";
    }
}

}

X11DesktopActions::X11DesktopActions(const QByteArray& display)
    : theDisplayName(display)
{
}

X11DesktopActions::~X11DesktopActions() = default;

XTestConnection* X11DesktopActions::connection()
{
    if (!theConnectTried) {
        theConnectTried = true;
        QString reason;
        theConnection = XTestConnection::open(theDisplayName, &reason);
        if (theConnection)
            theEwmh = std::make_unique<Ewmh>(theConnection->display());
        else
            qCWarning(lcDesktopActions, "No X server for window actions: %s", qPrintable(reason));
    }
    if (theConnection && !theConnection->alive())
        return nullptr;
    return theConnection.get();
}

bool X11DesktopActions::windowAction(WindowAction action, const QPoint& point)
{
    QMutexLocker lock(&theMutex);
    XTestConnection* x = connection();
    if (!x)
        return false;
    Display* display = x->display();
    const Window frame = topLevelAt(display, point);
    if (!frame) {
        qCDebug(lcDesktopActions, "%s: no window at %d,%d", nameOf(action), point.x(), point.y());
        return false;
    }
    const Window client = clientOf(display, frame);
    const Window window = client ? client : frame;
    switch (action) {
    case CloseWindow:
        return sendToRoot(display, window, atom(display, "_NET_CLOSE_WINDOW"), {CurrentTime, kSourcePager});
    case MinimiseWindow:
        return sendToRoot(display, window, atom(display, "WM_CHANGE_STATE"), {IconicState});
    case ZoomWindow:
        return sendToRoot(display, window, atom(display, "_NET_WM_STATE"),
                          {kStateToggle, long(atom(display, "_NET_WM_STATE_MAXIMIZED_VERT")),
                           long(atom(display, "_NET_WM_STATE_MAXIMIZED_HORZ")), kSourcePager});
    case ToggleFullScreen:
        return sendToRoot(display, window, atom(display, "_NET_WM_STATE"),
                          {kStateToggle, long(atom(display, "_NET_WM_STATE_FULLSCREEN")), 0, kSourcePager});
    }
    return false;
}

bool X11DesktopActions::toggleShowingDesktop()
{
    QMutexLocker lock(&theMutex);
    XTestConnection* x = connection();
    if (!x)
        return false;
    Display* display = x->display();
    const Atom property = atom(display, "_NET_SHOWING_DESKTOP");
    return sendToRoot(display, DefaultRootWindow(display), property, {showingDesktop(display, property) ? 0 : 1});
}

bool X11DesktopActions::hideFrontApplication()
{
    QMutexLocker lock(&theMutex);
    XTestConnection* x = connection();
    if (!x)
        return false;
    Display* display = x->display();
    const QList<Ewmh::WindowId> active = theEwmh->windows(theEwmh->root(), Ewmh::NetActiveWindow);
    long pid = 0;
    if (active.isEmpty() || active.first() == 0 || !theEwmh->cardinal(active.first(), Ewmh::NetWmPid, &pid) || pid <= 0) {
        qCDebug(lcDesktopActions, "hide application: no active window of a known process");
        return false;
    }
    const Atom changeState = atom(display, "WM_CHANGE_STATE");
    bool any = false;
    for (const Ewmh::WindowId window : theEwmh->windows(theEwmh->root(), Ewmh::NetClientList)) {
        long owner = 0;
        if (theEwmh->cardinal(window, Ewmh::NetWmPid, &owner) && owner == pid)
            any = sendToRoot(display, window, changeState, {IconicState}) || any;
    }
    return any;
}

bool X11DesktopActions::switchDesktop(int step)
{
    QMutexLocker lock(&theMutex);
    XTestConnection* x = connection();
    if (!x)
        return false;
    const Ewmh& ewmh = *theEwmh;
    long current = 0, count = 0;
    if (!ewmh.cardinal(ewmh.root(), Ewmh::NetCurrentDesktop, &current)
        || !ewmh.cardinal(ewmh.root(), Ewmh::NetNumberOfDesktops, &count)) {
        qCDebug(lcDesktopActions, "desktop switch: the window manager keeps no desktops");
        return false;
    }
    const long wanted = current + (step > 0 ? 1 : -1);
    if (wanted < 0 || wanted >= count) {
        qCDebug(lcDesktopActions, "desktop switch: no desktop %ld of %ld", wanted, count);
        return false;
    }
    return ewmh.sendToRoot(ewmh.root(), Ewmh::NetCurrentDesktop, {wanted, CurrentTime});
}
