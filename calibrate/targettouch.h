#pragma once

// One target of the calibration and toolbar dialogs as the user touches it: a touch-down of the
// dialog's device, held until the callback reports a sample, then lifted. The target's label
// shows the image of each state.

#include "calibrate/targetimages.h"

#include <QPoint>

class QLabel;

namespace calibrate {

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

private:
    QLabel& theLabel;
    const int theDevice;
    TargetImages theImages;
    bool theTouched = false;
    bool theSampleTaken = false;
    QPoint theSample;
};

} // namespace calibrate
