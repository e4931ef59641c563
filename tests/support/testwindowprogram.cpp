// A program with one top-level window, for the tests that need another application in front:
// it names itself in WM_CLASS ("--class NAME"), carries _NET_WM_PID (its own, "--pid N" for
// another, "--no-pid" for none) and ends when the window manager closes its window (WM_DELETE_WINDOW).
// It prints its window id once the window is mapped.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    std::string windowClass = "VornTestWindow";
    long pid = long(getpid());
    bool withPid = true;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--class") && i + 1 < argc)
            windowClass = argv[++i];
        else if (!std::strcmp(argv[i], "--pid") && i + 1 < argc)
            pid = std::strtol(argv[++i], nullptr, 10);
        else if (!std::strcmp(argv[i], "--no-pid"))
            withPid = false;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 2;
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 40, 40, 300, 200, 0, 0,
                                              WhitePixel(display, DefaultScreen(display)));
    std::string instance = windowClass;
    for (char& c : instance)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    XClassHint hint;
    hint.res_name = const_cast<char*>(instance.c_str());
    hint.res_class = const_cast<char*>(windowClass.c_str());
    XSetClassHint(display, window, &hint);
    if (withPid)
        XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&pid), 1);
    Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, window, &deleteWindow, 1);
    XStoreName(display, window, windowClass.c_str());
    XSelectInput(display, window, StructureNotifyMask);
    XMapWindow(display, window);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify) {
            std::printf("%lu\n", window);
            std::fflush(stdout);
        } else if (event.type == ClientMessage && Atom(event.xclient.data.l[0]) == deleteWindow) {
            XCloseDisplay(display);
            return 0;
        }
    }
}
