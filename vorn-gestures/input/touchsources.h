#pragma once

// The touch sources: independent streams of contacts (each finger or pen subdevice of a driver
// device, and the TUIO input), each with its recogniser and touch map, of which one at a time
// controls the pointer. The arbitration gives control to the first source touched, keeps others
// out for an interlock time after it lets go, and lets a pen take over from fingers. Every
// recogniser report goes to the driver as a gesture record and, from the source in control, to the
// event-posting queue.
//
// One recursive mutex, the touch-source mutex, guards the table, the lock states and the
// arbitration; every operation holds it for its whole run. Lock order: the link mutex before it,
// the recogniser's lock and the queue mutex after it.

#include "vorn-gestures/recognition/gesturerecords.h"
#include "vorn-gestures/recognition/hxplatformspecific.h"

#include <QRect>
#include <QRecursiveMutex>

#include <functional>

enum TouchSourceLockState {
    TouchSourceFree = 0,
    TouchSourceLocked = 1,
    TouchSourceDisabled = 2,
};

// The TUIO input's source, and the first of the driver subdevices'.
constexpr int kTuioTouchSource = 1;
constexpr int kFirstDeviceTouchSource = 1000;
// The interlock release time counts steps of this many milliseconds.
constexpr int kInterlockStepMs = 50;

QRecursiveMutex& touchSourceMutex();

// One contact report of a source (interlock release time in 50 ms steps, of the source's device).
void updateTouchSource(int contactId, int touchSourceIndex, long interlockReleaseTime, HXStylus contact);
// The source's screen: a null rect makes it inactive; a changed rect re-creates its recogniser.
void initializeTouchSource(int touchSourceIndex, int monitorIndex, const QRect& screenRect, double physicalWidth,
                           double physicalHeight);
void reloadAllTouchSourceSettings();
// Lifts every remaining contact of the source.
void releaseTouchSource(int touchSourceIndex);
void releaseAllTouchSources();
// The source gives up control and its contacts are lifted without reaching the queue.
void cancelTouchSource(int touchSourceIndex);
void removeTouchSource(int touchSourceIndex);
// The app's end: every recogniser goes, with its timers, while the application object still runs
// the thread they live in (after it, their deferred deletion would never come).
void removeAllTouchSources();
// The arbitration; the source's lock state.
int requestTouchControl(int touchSourceIndex, long interlockReleaseTime);
int requestTabletControl(int touchSourceIndex, long interlockReleaseTime);
bool isTouchSourceInControl(int touchSourceIndex);
void unlockTouchSource(int touchSourceIndex);
bool shouldPostGesturesToVORN(int touchSourceIndex);
// A normalised position of the source in desktop pixels; the zero vector, with an error, for a
// source without a screen.
Vector2D touchSourceScreenPosition(int touchSourceIndex, const Vector2D& position);
// The recognisers' gesture callback (their timeouts, on the main thread).
void touchSourcePressCallback(HXGestureType type, HXGestureState state, qintptr touchSourceIndex, HXGestureData data);

// The source's lock state and the source in control (-1 none).
int touchSourceLockState(int touchSourceIndex);
int currentTouchSource();

// Tests give the recognisers a platform of their own (a clock and timers they drive): the factory
// in place of HXPlatformSpecificQt; null restores it.
using TouchSourcePlatformFactory = std::function<HXPlatformSpecific*()>;
void setTouchSourcePlatformFactory(TouchSourcePlatformFactory factory);
