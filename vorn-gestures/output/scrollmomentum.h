#pragma once

// Scroll momentum: the steps that go on after the fingers of a scroll lifted. Event-posting
// thread, except the reset and stop of the start and stop of event posting.

// More momentum steps are due; the touch loop keeps ticking while they are.
bool isMomentumPending();
// One momentum step, run on every tick of the touch loop.
void stepScrollMomentum();
void resetScrollMomentum();
void stopScrollMomentum();
// A scroll (with or without momentum) is going on.
bool isScrolling();
