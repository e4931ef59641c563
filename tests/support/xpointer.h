#pragma once

// Where an X server has its pointer, as any client asks.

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
