#pragma once

// Helpers of the annotation tool's tests.

#include <QImage>

namespace annotatetest {

// How many pixels of the image hold paint.
inline int paintedPixels(const QImage& image)
{
    int painted = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            painted += image.pixelColor(x, y).alpha() > 0 ? 1 : 0;
    }
    return painted;
}

} // namespace annotatetest
