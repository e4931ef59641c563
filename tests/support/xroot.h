#pragma once

// What an X server's windows say, as any client asks: where the pointer is, and a property of one
// 32-bit value (the active window, the number of desktops, a window's process).

#include <QPoint>

#include <X11/Xlib.h>

inline QPoint rootPointer(Display* display)
{
    Window root = 0, child = 0;
    int x = 0, y = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y, &wx, &wy, &mask);
    return QPoint(x, y);
}

// The first 32-bit value of a window's property of that type, or fallback where it has none.
inline long windowProperty(Display* display, Window window, Atom property, Atom type, long fallback = -1)
{
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long found = fallback;
    if (XGetWindowProperty(display, window, property, 0, 1, False, type, &actual, &format, &count, &after, &data)
            == Success
        && data && actual == type && count == 1 && format == 32)
        found = *reinterpret_cast<long*>(data);
    if (data)
        XFree(data);
    return found;
}

// The root's property of that type and one 32-bit value, or fallback where it has none.
inline long rootProperty(Display* display, Atom property, Atom type, long fallback = -1)
{
    return windowProperty(display, DefaultRootWindow(display), property, type, fallback);
}
