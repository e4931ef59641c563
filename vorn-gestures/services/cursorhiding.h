#pragma once

// The gestures app's "hide cursor during touches": the shared feature of appkit/cursorhiding/cursorhiding.h
// under the app's own names, with this app's tracking thread (MouseTrackingThreadHelper: a stop
// check and tap retry every 0.25 s) and its own test of the user's mouse: an event this app posted
// is not the user's.

#include "appkit/cursorhiding/cursorhiding.h"

using vorntuio::cursorHidingAllowed;
using vorntuio::hideCursor;
using vorntuio::isCursorHidden;
using vorntuio::rehideCursorIfVisible;
using vorntuio::showCursor;
using vorntuio::startShowingCursorOnMouseMovement;

using vorntuio::cursorHidingTiming;
using vorntuio::CursorHidingTiming;
using vorntuio::kMaxCursorDisplays;
using vorntuio::kMouseButtonTapMask;
using vorntuio::kMouseMovementTapMask;

using vorntuio::areMouseTrackingTapsCreated;
using vorntuio::isPostButtonCursorCheckRunning;
using vorntuio::liveMouseTrackingThreads;

// Event posting's start and stop. The stop waits at most the stop wait; a thread still running
// then is let go and deletes itself (and its helper) at its end.
void startMouseTrackingThread();
void stopMouseTrackingThread();
