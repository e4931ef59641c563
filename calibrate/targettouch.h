#pragma once

// One target of the calibration and toolbar dialogs as the user touches it: a touch-down of the
// dialog's device, held until the callback reports a sample, then lifted. The target's label
// shows the image of each state.

#include "calibrate/targetimages.h"

#include <QPoint>

#include <functional>

class QLabel;
class QObject;

namespace calibrate {

class Callback;

class TargetTouch
{
public:
    TargetTouch(QLabel& label, int device, int imageNumber);

    // Other images (an image number) for the same target.
    void setImages(int imageNumber);
    const TargetImages& images() const { return theImages; }

    // Waiting for a touch again: the idle image, no touch, no sample.
    void reset();
    void touchdown(int device);
    // Taken only while the device touches.
    void sample(int x, int y);
    // The device's lift: true when it ends a sample, which then is in taken(); a lift before
    // the sample leaves the target waiting for a longer touch.
    bool liftoff(int device);
    QPoint taken() const { return theSample; }

    // Feeds the callback's touch-downs, samples and lifts to this target while context lives;
    // taken runs after each lift that ends a sample.
    void follow(Callback& callback, QObject& context, std::function<void()> taken);

private:
    QLabel& theLabel;
    const int theDevice;
    TargetImages theImages;
    bool theTouched = false;
    bool theSampleTaken = false;
    QPoint theSample;
};

} // namespace calibrate
