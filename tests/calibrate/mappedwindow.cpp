/*
 * Connects to the named X display and looks through the direct children of its root window until
 * one has the wanted name and is viewable. A display that can't be opened counts as not showing
 * it.
 */
#include "mappedwindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {
bool Shown(Display* display, Window window, const QByteArray& name)
{
    char* title = nullptr;
    bool matches = false;
    // A window without a name makes this call fail and so never matches; a title it returns
    // belongs to the caller until XFree.
    if (XFetchName(display, window, &title) && title) {
        matches = name == title;
        XFree(title);
    }
    XWindowAttributes attributes;
    return matches && XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}
}

bool WindowIsShown(const QByteArray& displayName, const QString& name)
{
    Display* display = XOpenDisplay(displayName.constData());
    if (!display)
        return false;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    bool shown = false;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count && !shown; ++i)
            shown = Shown(display, children[i], name.toUtf8());
        if (children)
            XFree(children);
    }
    XCloseDisplay(display);
    return shown;
}
