#include "platform/x11/xtestconnection.h"

#include <QMutex>
#include <QSet>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>

namespace {
// Xlib's own handler of a broken connection ends the process, and the handler is one for the
// whole process. Ours lets Xlib go on to the connection's exit handler for our connections and
// leaves every other one (the GUI's) to the handler that was there before. A handler installed
// after ours would take over; Qt installs its own at start-up, before any poster connects.
QMutex gConnectionsLock;
QSet<Display*> gConnections;
XIOErrorHandler gPreviousHandler = nullptr;
XErrorHandler gPreviousErrorHandler = nullptr;

int connectionBroken(Display* display)
{
    {
        QMutexLocker lock(&gConnectionsLock);
        if (gConnections.contains(display))
            return 0;
    }
    return gPreviousHandler ? gPreviousHandler(display) : 0;
}

// A protocol error on one of our connections (a window that went away while a request about it
// was on its way) fails that request; Xlib's default handler would end the process.
int requestFailed(Display* display, XErrorEvent* error)
{
    {
        QMutexLocker lock(&gConnectionsLock);
        if (gConnections.contains(display))
            return 0;
    }
    return gPreviousErrorHandler ? gPreviousErrorHandler(display, error) : 0;
}

void adopt(Display* display)
{
    QMutexLocker lock(&gConnectionsLock);
    static const bool installed = [] {
        gPreviousHandler = XSetIOErrorHandler(connectionBroken);
        gPreviousErrorHandler = XSetErrorHandler(requestFailed);
        return true;
    }();
    Q_UNUSED(installed);
    gConnections.insert(display);
}

void release(Display* display)
{
    QMutexLocker lock(&gConnectionsLock);
    gConnections.remove(display);
}

// Protocol coordinates are 16-bit; a larger value would wrap to the other side of the screen.
int protocolCoordinate(int value)
{
    return std::clamp(value, -32768, 32767);
}
}

std::unique_ptr<XTestConnection> XTestConnection::open(const QByteArray& display, QString* reason)
{
    const QByteArray name = display.isEmpty() ? qgetenv("DISPLAY") : display;
    if (name.isEmpty()) {
        *reason = QStringLiteral("no X display is named (DISPLAY is empty)");
        return nullptr;
    }
    Display* connection = XOpenDisplay(name.constData());
    if (!connection) {
        *reason = QStringLiteral("cannot connect to the X server %1").arg(QString::fromLocal8Bit(name));
        return nullptr;
    }
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(connection, &event, &error, &major, &minor)) {
        XCloseDisplay(connection);
        *reason = QStringLiteral("the X server %1 has no XTEST extension").arg(QString::fromLocal8Bit(name));
        return nullptr;
    }
    return std::unique_ptr<XTestConnection>(new XTestConnection(connection));
}

XTestConnection::XTestConnection(_XDisplay* display)
    : theDisplay(display)
{
    // Xlib ends the process when a connection breaks, unless the connection has a handler.
    adopt(theDisplay);
    XSetIOErrorExitHandler(theDisplay, &XTestConnection::lost, this);
    unsigned char map[256];
    theButtons = XGetPointerMapping(theDisplay, map, sizeof map);
}

XTestConnection::~XTestConnection()
{
    XCloseDisplay(theDisplay);
    release(theDisplay);
}

void XTestConnection::lost(_XDisplay*, void* connection)
{
    static_cast<XTestConnection*>(connection)->theLost = true;
}

bool XTestConnection::sync()
{
    if (theLost)
        return false;
    XSync(theDisplay, False);
    return !theLost;
}

bool XTestConnection::motion(const QPoint& position)
{
    if (theLost)
        return false;
    XTestFakeMotionEvent(theDisplay, DefaultScreen(theDisplay), protocolCoordinate(position.x()),
                         protocolCoordinate(position.y()), CurrentTime);
    return sync();
}

bool XTestConnection::button(int button, bool press)
{
    // A button beyond the pointer's is a protocol error, which Xlib's default handler answers by
    // ending the process.
    if (theLost || button < 1 || button > theButtons)
        return false;
    XTestFakeButtonEvent(theDisplay, unsigned(button), press ? True : False, CurrentTime);
    return sync();
}

quint8 XTestConnection::keycode(quint32 keysym)
{
    if (theLost || keysym == 0)
        return 0;
    // Take in keymap changes first, so the code is that of the keymap in force.
    while (XPending(theDisplay) > 0) {
        XEvent event;
        XNextEvent(theDisplay, &event);
        if (event.type == MappingNotify)
            XRefreshKeyboardMapping(&event.xmapping);
    }
    return XKeysymToKeycode(theDisplay, KeySym(keysym));
}

bool XTestConnection::key(quint8 keycode, bool press)
{
    if (theLost || keycode == 0)
        return false;
    XTestFakeKeyEvent(theDisplay, keycode, press ? True : False, CurrentTime);
    return sync();
}

bool XTestConnection::warp(const QPoint& position)
{
    if (theLost)
        return false;
    XWarpPointer(theDisplay, None, DefaultRootWindow(theDisplay), 0, 0, 0, 0, protocolCoordinate(position.x()),
                 protocolCoordinate(position.y()));
    return sync();
}

bool XTestConnection::pointer(QPoint* position, unsigned* stateMask)
{
    if (theLost)
        return false;
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(theDisplay, DefaultRootWindow(theDisplay), &root, &child, &rootX, &rootY, &windowX, &windowY,
                       &mask)
        || theLost)
        return false;
    *position = QPoint(rootX, rootY);
    if (stateMask)
        *stateMask = mask;
    return true;
}

unsigned XTestConnection::modifierMaskOf(quint32 keysym)
{
    const quint8 code = keycode(keysym);
    if (code == 0)
        return 0;
    XModifierKeymap* map = XGetModifierMapping(theDisplay);
    if (!map)
        return 0;
    unsigned mask = 0;
    for (int modifier = 0; modifier < 8 && mask == 0; ++modifier) {
        for (int k = 0; k < map->max_keypermod; ++k) {
            if (map->modifiermap[modifier * map->max_keypermod + k] == code)
                mask = 1u << modifier;
        }
    }
    XFreeModifiermap(map);
    return mask;
}
