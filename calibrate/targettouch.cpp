#include "calibrate/targettouch.h"

#include <QLabel>

namespace calibrate {

TargetTouch::TargetTouch(QLabel& label, int device, int imageNumber)
    : theLabel(label)
    , theDevice(device)
    , theImages(imageNumber)
{
}

void TargetTouch::setImages(int imageNumber)
{
    theImages = TargetImages(imageNumber);
}

void TargetTouch::reset()
{
    theLabel.setPixmap(theImages.idle);
    theTouched = false;
    theSampleTaken = false;
}

void TargetTouch::touchdown(int device)
{
    if (device != theDevice)
        return;
    theTouched = true;
    theLabel.setPixmap(theImages.touched);
}

void TargetTouch::sample(int x, int y)
{
    if (!theTouched)
        return;
    theSample = QPoint(x, y);
    theSampleTaken = true;
    theLabel.setPixmap(theImages.taken);
}

bool TargetTouch::liftoff(int device)
{
    if (device != theDevice)
        return false;
    if (!theSampleTaken) {
        theLabel.setPixmap(theImages.idle);
        return false;
    }
    return true;
}

} // namespace calibrate
