/*
 * Paints a pixmap in which a pixel's colour encodes its own position, shows it in a window at the
 * screen's origin, and decodes such a colour back to a point. open() makes the connection and
 * window that pointer() and windowOf() use, so it must have returned true before either is called;
 * whereFrom() is plain arithmetic and needs neither. patternPixel() and whereFrom() are inverses
 * and must change together.
 */
#include "patternscreen.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>

namespace {
// Red and green the low bytes of x and y, blue their high bits.
unsigned long patternPixel(int x, int y)
{
    // Blue has four bits for each coordinate, so positions are unique below 4096. For 1500,700
    // (0x5DC, 0x2BC) red is 0xDC, green 0xBC and blue 0x25; whereFrom() joins 0xDC with blue's low
    // half to get 0x5DC back.
    const unsigned long blue = ((x >> 8) & 0xF) | (((y >> 8) & 0xF) << 4);
    return (static_cast<unsigned long>(x & 0xFF) << 16) | (static_cast<unsigned long>(y & 0xFF) << 8) | blue;
}

long pidOf(Display* display, Window window)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    // Xlib hands format 32 items over as longs, even where a long has 64 bits, hence the cast
    // below.
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL,
                           &type, &format, &count, &after, &data) == Success && data && format == 32 && count == 1)
        pid = *reinterpret_cast<const long*>(data);
    if (data)
        XFree(data);
    return pid;
}
}

PatternScreen::~PatternScreen()
{
    if (theDisplay)
        XCloseDisplay(theDisplay);
}

bool PatternScreen::open(const QByteArray& display, const QSize& size)
{
    theDisplay = XOpenDisplay(display.constData());
    if (!theDisplay)
        return false;
    const int screen = DefaultScreen(theDisplay);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    theWindow = XCreateWindow(theDisplay, DefaultRootWindow(theDisplay), 0, 0, unsigned(size.width()),
                              unsigned(size.height()), 0, 24, InputOutput, DefaultVisual(theDisplay, screen),
                              CWOverrideRedirect, &attributes);
    XImage* image = XCreateImage(theDisplay, DefaultVisual(theDisplay, screen), 24, ZPixmap, 0, nullptr,
                                 unsigned(size.width()), unsigned(size.height()), 32, 0);
    // Taken with malloc because XDestroyImage() frees the data along with the image.
    image->data = static_cast<char*>(std::malloc(size_t(image->bytes_per_line) * size_t(size.height())));
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            XPutPixel(image, x, y, patternPixel(x, y));
    }
    const Pixmap picture = XCreatePixmap(theDisplay, theWindow, unsigned(size.width()), unsigned(size.height()), 24);
    XPutImage(theDisplay, picture, DefaultGC(theDisplay, screen), image, 0, 0, 0, 0, unsigned(size.width()),
              unsigned(size.height()));
    XDestroyImage(image);
    // As the window's background the picture is repainted by the server itself, so no expose
    // events need handling. The server keeps the pixmap for the window after XFreePixmap().
    XSetWindowBackgroundPixmap(theDisplay, theWindow, picture);
    XFreePixmap(theDisplay, picture);
    XMapRaised(theDisplay, theWindow);
    XSync(theDisplay, False);
    return true;
}

QPoint PatternScreen::whereFrom(QRgb pixel)
{
    const int blue = qBlue(pixel);
    return {qRed(pixel) | ((blue & 0xF) << 8), qGreen(pixel) | ((blue >> 4) << 8)};
}

QPoint PatternScreen::pointer() const
{
    Window root = 0, child = 0;
    int x = 0, y = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    XQueryPointer(theDisplay, DefaultRootWindow(theDisplay), &root, &child, &x, &y, &wx, &wy, &mask);
    return {x, y};
}

std::optional<QRect> PatternScreen::windowOf(qint64 pid) const
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    std::optional<QRect> found;
    if (!XQueryTree(theDisplay, DefaultRootWindow(theDisplay), &root, &parent, &children, &count))
        return found;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes{};
        // The children come bottom to top and the loop runs on after a match, so the topmost of
        // several wins.
        if (children[i] != theWindow && XGetWindowAttributes(theDisplay, children[i], &attributes)
            && attributes.map_state == IsViewable && attributes.override_redirect && pidOf(theDisplay, children[i]) == pid)
            found = QRect(attributes.x, attributes.y, attributes.width, attributes.height);
    }
    if (children)
        XFree(children);
    return found;
}
