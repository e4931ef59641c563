/*
 * Keeps two one-shot timers against a clock that only advanceTo moves, and calls the analyzer's
 * timeouts from there, on the caller's thread.
 */
#include "manualplatform.h"

#include "vorn-gestures/recognition/gestureanalyzer.h"

void ManualPlatform::start(Timer& timer, double ms)
{
    timer.armed = true;
    timer.due = theNow + ms;
    ++timer.starts;
}

void ManualPlatform::startPressTimer(double ms)
{
    start(thePress, ms);
}

void ManualPlatform::startTapTimer(double ms)
{
    start(theTap, ms);
}

void ManualPlatform::advanceTo(double time)
{
    for (;;) {
        Timer* next = nullptr;
        for (Timer* timer : {&thePress, &theTap}) {
            if (timer->armed && timer->due <= time && (!next || timer->due < next->due))
                next = timer;
        }
        if (!next)
            break;
        theNow = next->due;
        // Disarmed before the timeout runs, so a timer which that timeout starts again stays armed
        // and can fire in a later round.
        next->armed = false;
        if (next == &thePress)
            analyzer()->pressTimeout();
        else
            analyzer()->delayedGestureTimeout();
    }
    theNow = time;
}
