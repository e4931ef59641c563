#pragma once

// The target images of the dialogs: a cross whose half-width is the image number (32, 48 or
// 64), in a square of 2 × number + 1 pixels with the cross's centre on the middle pixel.

#include <QPixmap>
#include <QSize>

namespace calibrate {

// The image number for a width: below 1020 pixels 32, below 2040 pixels 48, else 64.
int GetSizeForResolution(const QSize& size);

struct TargetImages
{
    // Loads ":/images/calib_cr_<number>_1.png" (idle), "_2.png" (touched) and "_3.png" (sample taken).
    explicit TargetImages(int number = 48);

    QPixmap idle;
    QPixmap touched;
    QPixmap taken;
};

// Makes the tool's images reachable under ":/images/"; the dialogs call it before their forms
// are set up, as the forms name the images too.
void LoadResources();

} // namespace calibrate
