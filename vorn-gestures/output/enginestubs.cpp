// The gesture engine's side of the event-posting thread, as far as this library has it: the
// gesture handling, scroll momentum, the screen zoom and pan, and the zoomed-cursor correction do
// nothing yet, so the queue and the thread around them run whole. Only the measured zoom factor is
// kept.

#include "vorn-gestures/output/gesturehandling.h"
#include "vorn-gestures/output/mousesequences.h"
#include "vorn-gestures/output/screenzoom.h"
#include "vorn-gestures/output/scrollmomentum.h"

#include <QMutex>

namespace {
QMutex gZoomLock;
double gZoomFactor = 1.0;
}

void handleTouchEntry(const TouchMap&, HXGestureType, HXGestureState, qint32, const HXGestureData&)
{
}

bool isMomentumPending()
{
    return false;
}

void stepScrollMomentum()
{
}

void resetScrollMomentum()
{
}

void stopScrollMomentum()
{
}

bool isScrolling()
{
    return false;
}

void initializeScreenZoomState()
{
}

void removeScreenZoomObserver()
{
}

void setScreenZoomScaleFactor(double factor)
{
    QMutexLocker lock(&gZoomLock);
    gZoomFactor = factor < 1.0 ? 1.0 : factor;
}

double screenZoomScaleFactor()
{
    QMutexLocker lock(&gZoomLock);
    return gZoomFactor;
}

bool isScreenPanning()
{
    return false;
}

bool isScreenPanPending()
{
    return false;
}

void stepScreenPan()
{
}

void stopScreenPanning()
{
}

void postScreenPanMove(int, int, const Vector2D&)
{
}

void recordPanEventLanding(int, int, int, int)
{
}

void correctZoomedCursorPosition(const Vector2D&)
{
}
