#pragma once

// What the X server shows, as another client reads it: the root window's pixels (XGetImage),
// and where on them a colour shows.

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>

#include <functional>
#include <optional>

namespace screenimage {

// The root window's pixels, or a null image when the display does not open.
QImage grab(const QByteArray& display, const QRect& area = QRect());

// The centre of the pixels that pass the test, when at least minimum of them do.
std::optional<QPoint> centreOf(const QImage& image, const std::function<bool(QRgb)>& test, int minimum = 10);

// How many pixels of the area pass the test.
int count(const QImage& image, const QRect& area, const std::function<bool(QRgb)>& test);

} // namespace screenimage
