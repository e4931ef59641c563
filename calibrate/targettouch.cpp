#include "calibrate/targettouch.h"

#include "calibrate/callback.h"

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

void TargetTouch::follow(Callback& callback, QObject& context, std::function<void()> taken)
{
    QObject::connect(&callback, &Callback::Liftoff, &context, [this, taken = std::move(taken)](int device) {
        // A lift before the sample leaves the same target for a longer touch.
        if (liftoff(device))
            taken();
    });
    QObject::connect(&callback, &Callback::Touchdown, &context, [this](int device) { touchdown(device); });
    QObject::connect(&callback, &Callback::SampleComplete, &context, [this](int x, int y) { sample(x, y); });
}

} // namespace calibrate
