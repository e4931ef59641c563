#pragma once

// A recogniser platform whose clock and timers the test drives: the clock stands where the
// test puts it, and a timer fires only when the clock is moved past its due time, in the order
// the timers fall due, each with the clock at its due time.

#include "vorn-gestures/recognition/hxplatformspecific.h"

#include <QRecursiveMutex>

class ManualPlatform : public HXPlatformSpecific
{
public:
    void lock() override { theMutex.lock(); }
    void unlock() override { theMutex.unlock(); }
    void startPressTimer(double ms) override;
    void stopPressTimer() override { thePress.armed = false; }
    void startTapTimer(double ms) override;
    void stopTapTimer() override { theTap.armed = false; }
    double currentTimeMS() override { return theNow; }

    // Moves the clock to time, running the timeouts that fall due on the way.
    void advanceTo(double time);
    double now() const { return theNow; }

    bool pressTimerPending() const { return thePress.armed; }
    double pressTimerDue() const { return thePress.due; }
    bool tapTimerPending() const { return theTap.armed; }
    double tapTimerDue() const { return theTap.due; }
    int pressTimerStarts() const { return thePress.starts; }

private:
    struct Timer
    {
        bool armed = false;
        double due = 0;
        int starts = 0;
    };
    void start(Timer& timer, double ms);

    QRecursiveMutex theMutex;
    double theNow = 0;
    Timer thePress;
    Timer theTap;
};
