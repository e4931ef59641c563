#pragma once

// The start and stop of the gestures app's output side: the multitouch event generator for the
// running macOS release, the event-posting thread with its worker and tick timers, the services the
// output side needs, and the zoom-probe tap, which tells where the app's own tagged mouse moves
// landed.

#include "vorn-gestures/output/multitoucheventgenerator.h"

#include <QMutex>
#include <QPointF>

#include <functional>

class QuartzEvent;

// Main thread. False when the macOS minor version is below 6 (then nothing is started) or when the
// zoom-probe tap cannot be made (everything else runs).
bool initializeEventPosting();
// Main thread. Stops the thread after it drained its queues, waiting for it, then destroys the
// generator.
void deinitializeEventPosting();
// Main thread: when touch input or output is switched off.
void stopTouchOutput();

// Runs work on the event-posting thread and waits for it: at once when called there or while the
// thread does not run. The scroll momentum's reset and stop go through it from the main thread.
void runOnEventPostingThread(const std::function<void()>& work);

// Between a successful start and the stop; the producers queue nothing while it is false.
bool isEventPostingInitialized();
// The generator; null while posting is stopped. Event-posting thread.
MultitouchEventGenerator* multitouchEventGenerator();

// The zoom-probe tap. The probe mutex guards its enable state, the held flag and the landing
// position; it is taken after the queue mutex, never before.
QMutex& zoomProbeMutex();
bool createZoomProbeTap();
// The tap's callback (main thread): probe 1 stores its landing as the start point, probe 2
// measures the zoom factor from the two, probe 3 stores the landing position, a pan event reports
// where it landed, and any other move stops a running screen pan.
void zoomProbeTapCallback(const QuartzEvent& event);
// Keeps the tap enabled while the screen pans, and lets it go again.
void holdZoomProbeTap();
void releaseZoomProbeTap();
// Enables the tap for one probe; the caller holds the probe mutex.
void enableZoomProbeTapForProbe();
// Before a landing probe is posted: the landing position is cleared (both coordinates DBL_MAX) and
// the tap enabled.
void prepareLandingProbe();
// Where the last landing probe landed; DBL_MAX in both when it has not yet.
QPointF zoomProbeLandingPosition();
