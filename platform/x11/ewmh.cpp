#include "platform/x11/ewmh.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {
const char* const kAtomNames[Ewmh::AtomCount] = {
    "_NET_SUPPORTED",      "_NET_SUPPORTING_WM_CHECK", "_NET_ACTIVE_WINDOW",    "_NET_CLIENT_LIST",
    "_NET_CLIENT_LIST_STACKING", "_NET_WM_PID",        "_NET_CLOSE_WINDOW",     "_NET_CURRENT_DESKTOP",
    "_NET_NUMBER_OF_DESKTOPS",   "_NET_SHOWING_DESKTOP", "WM_CLASS",
    "_NET_WM_NAME",        "UTF8_STRING",
};

constexpr long kMaxClassBytes = 1024;
constexpr long kMaxSupported = 1024;

// One property read of 32-bit items of the type, at most `limit` of them; empty when the property
// is absent, of another type or format.
QList<unsigned long> read32(Display* display, Window window, Atom property, Atom type, long limit)
{
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    QList<unsigned long> values;
    if (XGetWindowProperty(display, window, property, 0, limit, False, type, &actualType, &format, &count, &after,
                           &data)
            == Success
        && data && actualType == type && format == 32) {
        // Xlib hands 32-bit items as longs.
        const unsigned long* items = reinterpret_cast<const unsigned long*>(data);
        for (unsigned long i = 0; i < count && i < static_cast<unsigned long>(limit); ++i)
            values.append(items[i] & 0xFFFFFFFFUL);
    }
    if (data)
        XFree(data);
    return values;
}
}

Ewmh::Ewmh(Display* display)
    : theDisplay(display)
{
    Atom resolved[AtomCount];
    XInternAtoms(theDisplay, const_cast<char**>(kAtomNames), AtomCount, False, resolved);
    for (int i = 0; i < AtomCount; ++i)
        theAtoms[i] = resolved[i];
}

Ewmh::WindowId Ewmh::root() const
{
    return DefaultRootWindow(theDisplay);
}

QList<unsigned long> Ewmh::atoms(WindowId window, AtomName property) const
{
    return read32(theDisplay, window, theAtoms[property], XA_ATOM, kMaxSupported);
}

bool Ewmh::supports(AtomName property) const
{
    const QList<WindowId> check = windows(root(), NetSupportingWmCheck);
    // A stale check window left by a window manager that has gone no longer names itself.
    if (check.size() != 1 || windows(check.first(), NetSupportingWmCheck) != check)
        return false;
    return atoms(root(), NetSupported).contains(theAtoms[property]);
}

bool Ewmh::cardinal(WindowId window, AtomName property, long* value) const
{
    const QList<unsigned long> values = read32(theDisplay, window, theAtoms[property], XA_CARDINAL, 1);
    if (values.isEmpty())
        return false;
    *value = long(values.first());
    return true;
}

QList<Ewmh::WindowId> Ewmh::windows(WindowId window, AtomName property) const
{
    QList<WindowId> found;
    for (unsigned long id : read32(theDisplay, window, theAtoms[property], XA_WINDOW, kMaxWindows)) {
        if (id != None)
            found.append(id);
    }
    return found;
}

QString Ewmh::windowClass(WindowId window) const
{
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    QString name;
    if (XGetWindowProperty(theDisplay, window, theAtoms[WmClass], 0, kMaxClassBytes / 4, False, XA_STRING,
                           &actualType, &format, &count, &after, &data)
            == Success
        && data && actualType == XA_STRING && format == 8) {
        // Two NUL-ended strings: the instance, then the class.
        const QList<QByteArray> parts = QByteArray(reinterpret_cast<const char*>(data), int(count)).split('\0');
        const QByteArray chosen = parts.size() > 1 && !parts.at(1).isEmpty() ? parts.at(1) : parts.value(0);
        name = QString::fromLatin1(chosen);
    }
    if (data)
        XFree(data);
    return name;
}

QString Ewmh::windowManagerName() const
{
    const QList<WindowId> check = windows(root(), NetSupportingWmCheck);
    if (check.size() != 1 || windows(check.first(), NetSupportingWmCheck) != check)
        return QString();
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    QString name;
    if (XGetWindowProperty(theDisplay, check.first(), theAtoms[NetWmName], 0, kMaxClassBytes / 4, False,
                           theAtoms[Utf8String], &actualType, &format, &count, &after, &data)
            == Success
        && data && actualType == theAtoms[Utf8String] && format == 8)
        name = QString::fromUtf8(reinterpret_cast<const char*>(data), int(count));
    if (data)
        XFree(data);
    return name;
}

bool Ewmh::sendToRoot(WindowId window, AtomName type, const QList<long>& data) const
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = theAtoms[type];
    event.xclient.format = 32;
    for (int i = 0; i < data.size() && i < 5; ++i)
        event.xclient.data.l[i] = data.at(i);
    const Status sent =
        XSendEvent(theDisplay, root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(theDisplay);
    return sent != 0;
}
