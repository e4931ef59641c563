#include "platform/x11/xtestconnection.h"

#include "platform/x11/postedinput.h"
#include "platform/x11/xconnection.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>

namespace {
// Protocol coordinates are 16-bit; a larger value would wrap to the other side of the screen.
int protocolCoordinate(int value)
{
    return std::clamp(value, -32768, 32767);
}
}

std::unique_ptr<XTestConnection> XTestConnection::open(const QByteArray& display, QString* reason)
{
    std::unique_ptr<XConnection> connection = XConnection::open(display, reason);
    if (!connection)
        return nullptr;
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(connection->display(), &event, &error, &major, &minor)) {
        *reason = QStringLiteral("the X server %1 has no XTEST extension").arg(QString::fromLocal8Bit(connection->name()));
        return nullptr;
    }
    return std::unique_ptr<XTestConnection>(new XTestConnection(std::move(connection)));
}

XTestConnection::XTestConnection(std::unique_ptr<XConnection> connection)
    : theConnection(std::move(connection))
{
    unsigned char map[256];
    theButtons = XGetPointerMapping(display(), map, sizeof map);
}

XTestConnection::~XTestConnection() = default;

bool XTestConnection::alive() const
{
    return theConnection->alive();
}

Display* XTestConnection::display() const
{
    return theConnection->display();
}

bool XTestConnection::motion(const QPoint& position)
{
    if (!alive())
        return false;
    const int x = protocolCoordinate(position.x());
    const int y = protocolCoordinate(position.y());
    PostedInput::note(PostedInput::Motion, x, y);
    XTestFakeMotionEvent(display(), DefaultScreen(display()), x, y, CurrentTime);
    return theConnection->sync();
}

bool XTestConnection::button(int button, bool press)
{
    // A button beyond the pointer's is a protocol error.
    if (!alive() || button < 1 || button > theButtons)
        return false;
    PostedInput::note(PostedInput::Button, button, press);
    XTestFakeButtonEvent(display(), unsigned(button), press ? True : False, CurrentTime);
    return theConnection->sync();
}

// Takes in keymap changes, so that codes are those of the keymap in force.
void XTestConnection::takeMappingChanges()
{
    while (XPending(display()) > 0) {
        XEvent event;
        XNextEvent(display(), &event);
        if (event.type == MappingNotify)
            XRefreshKeyboardMapping(&event.xmapping);
    }
}

quint8 XTestConnection::keycode(quint32 keysym)
{
    if (!alive() || keysym == 0)
        return 0;
    takeMappingChanges();
    return XKeysymToKeycode(display(), KeySym(keysym));
}

bool XTestConnection::key(quint8 keycode, bool press)
{
    if (!alive() || keycode == 0)
        return false;
    PostedInput::note(PostedInput::Key, keycode, press);
    XTestFakeKeyEvent(display(), keycode, press ? True : False, CurrentTime);
    return theConnection->sync();
}

quint8 XTestConnection::bindSpare(quint32 keysym)
{
    if (!alive() || keysym == 0)
        return 0;
    takeMappingChanges();
    int low = 0, high = 0;
    XDisplayKeycodes(display(), &low, &high);
    int perCode = 0;
    KeySym* map = XGetKeyboardMapping(display(), KeyCode(low), high - low + 1, &perCode);
    if (!map)
        return 0;
    int spare = 0;
    // From the top: the low codes are the keyboard's own keys.
    for (int code = high; code >= low && spare == 0; --code) {
        const KeySym* syms = map + (code - low) * perCode;
        if (std::all_of(syms, syms + perCode, [](KeySym sym) { return sym == NoSymbol; }))
            spare = code;
    }
    XFree(map);
    if (spare == 0)
        return 0;
    KeySym both[2] = {KeySym(keysym), KeySym(keysym)};
    XChangeKeyboardMapping(display(), spare, 2, both, 1);
    if (!theConnection->checkedSync())
        return 0;
    return quint8(spare);
}

void XTestConnection::unbind(quint8 keycode)
{
    if (!alive() || keycode == 0)
        return;
    KeySym none[2] = {NoSymbol, NoSymbol};
    XChangeKeyboardMapping(display(), keycode, 2, none, 1);
    theConnection->sync();
}

bool XTestConnection::warp(const QPoint& position)
{
    if (!alive())
        return false;
    XWarpPointer(display(), None, DefaultRootWindow(display()), 0, 0, 0, 0, protocolCoordinate(position.x()),
                 protocolCoordinate(position.y()));
    return theConnection->sync();
}

bool XTestConnection::pointer(QPoint* position, unsigned* stateMask)
{
    if (!alive())
        return false;
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(display(), DefaultRootWindow(display()), &root, &child, &rootX, &rootY, &windowX, &windowY,
                       &mask)
        || !alive())
        return false;
    *position = QPoint(rootX, rootY);
    if (stateMask)
        *stateMask = mask;
    return true;
}
