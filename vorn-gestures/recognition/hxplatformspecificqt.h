#pragma once

// The recogniser's platform over Qt: a recursive mutex, two timers whose callbacks run in the
// application's thread, and the app's monotonic clock.

#include "vorn-gestures/recognition/hxplatformspecific.h"

#include <QRecursiveMutex>

class TimerHandler;

class HXPlatformSpecificQt : public HXPlatformSpecific
{
public:
    HXPlatformSpecificQt();
    // Stops both timers. A callback already queued for the application's thread then does
    // nothing; destroy the platform (with its recogniser) in that thread or when no timeout runs.
    ~HXPlatformSpecificQt() override;

    void lock() override;
    void unlock() override;
    void startPressTimer(double ms) override;
    void stopPressTimer() override;
    void startTapTimer(double ms) override;
    void stopTapTimer() override;
    double currentTimeMS() override;

private:
    QRecursiveMutex theMutex;
    TimerHandler* thePressHandler; // owned; deleted in its own thread
    TimerHandler* theTapHandler;
};
