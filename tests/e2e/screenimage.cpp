/*
 * Copies the root window's pixels into a QImage over a connection opened for that one call, then
 * searches such images in memory with a colour test from the caller. centreOf() and count() read
 * scan lines as QRgb, so they need a 32-bit image like the one grab() makes.
 */
#include "screenimage.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace screenimage {

QImage grab(const QByteArray& name, const QRect& area)
{
    Display* display = XOpenDisplay(name.constData());
    if (!display)
        return QImage();
    const int screen = DefaultScreen(display);
    const QRect whole(0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen));
    // XGetImage() fails for an area reaching off the screen, hence the clipping: 100 x 100 at
    // 1900,1000 on 1920 x 1080 becomes 20 x 80.
    const QRect rect = area.isNull() ? whole : area.intersected(whole);
    XImage* pixels = XGetImage(display, DefaultRootWindow(display), rect.x(), rect.y(), unsigned(rect.width()),
                               unsigned(rect.height()), AllPlanes, ZPixmap);
    QImage image;
    if (pixels) {
        image = QImage(rect.size(), QImage::Format_RGB32);
        for (int y = 0; y < rect.height(); ++y) {
            // The top byte is not part of the colour; setting it makes pixels compare equal to
            // opaque QRgb values.
            for (int x = 0; x < rect.width(); ++x)
                image.setPixel(x, y, QRgb(XGetPixel(pixels, x, y)) | 0xFF000000u);
        }
        XDestroyImage(pixels);
    }
    XCloseDisplay(display);
    return image;
}

std::optional<QPoint> centreOf(const QImage& image, const std::function<bool(QRgb)>& test, int minimum)
{
    qint64 sumX = 0, sumY = 0;
    int found = 0;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (test(line[x])) {
                sumX += x;
                sumY += y;
                ++found;
            }
        }
    }
    // found is the divisor below, so minimum has to be at least 1.
    if (found < minimum)
        return std::nullopt;
    return QPoint(int(sumX / found), int(sumY / found));
}

int count(const QImage& image, const QRect& area, const std::function<bool(QRgb)>& test)
{
    const QRect rect = area.intersected(image.rect());
    int found = 0;
    // QRect's bottom and right are inclusive; an empty intersection has them before top and left,
    // so nothing is counted.
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = rect.left(); x <= rect.right(); ++x)
            found += test(line[x]) ? 1 : 0;
    }
    return found;
}

} // namespace screenimage
