#pragma once

// Scroll momentum: two-finger scrolling becomes scroll records with finger and momentum phases,
// and after the lift the velocity decays until it is negligible or the scroll bars under the
// gesture stop moving. Everything runs on the event-posting thread; the reset and the stop, which
// the start and stop of event posting call from the main thread, are carried out there.

#include "vorn-gestures/recognition/gesturerecords.h"

// One update of the finger scroll: state 1 began, 2 changed, 4 ended; the factor is the scroll
// performer's signed speed factor.
void trackScrollGesture(int state, double scrollFactor, const HXGestureData& data);
// Remembers the scroll bars of the scroll area under the desktop point, for the stall check.
void probeScrollArea(const Vector2D& point);
// One momentum step, run on every tick of the touch loop.
void stepScrollMomentum();
// More momentum steps are due; the touch loop keeps ticking while they are.
bool isMomentumPending();
// The velocity is not zero.
bool isScrolling();
void resetScrollMomentum();
// The reset, then the cursor back to its saved position.
void stopScrollMomentum();
// The stop and one step at once, which ends the open sequences.
void stopScrollingImmediately();
