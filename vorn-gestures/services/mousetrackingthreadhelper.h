#pragma once

// The gestures app's mouse-tracking thread: the shared taps and timers (MouseTrackingHelper) on a
// run loop with a 0.25 s check that ends the loop of a cancelled thread and makes the taps again
// while they are missing (so they come within 0.25 s of Accessibility being granted).

#include "appkit/cursorhiding/mousetrackinghelper.h"

class MouseTrackingThreadHelper : public vorntuio::MouseTrackingHelper
{
    Q_OBJECT
public:
    void runThread() override;
    // Ends the run loop of a cancelled thread, else makes the taps when they are missing.
    Q_INVOKABLE void checkThread();
};
