#pragma once

// The process-wide state of cursor hiding, shared by cursorhiding.cpp and the tracking thread's
// helper. Not for other users.

#include "appkit/cursorhiding/cursorhiding.h"

#include "platform/eventtaps.h"

#include <QMutex>

#include <atomic>
#include <memory>

class QThread;

namespace vorntuio {

class MouseTrackingHelper;

struct CursorHidingState
{
    // Set when the taps were made; releasing the taps leaves it set, so each use of a tap also
    // checks that it exists.
    std::atomic<bool> tapsReady{false};
    std::atomic<bool> cursorHidden{false};
    std::atomic<bool> showOnMovementArmed{false};
    std::atomic<bool> backgroundCursorSet{false};
    std::atomic<bool> postButtonCheckRunning{false};
    std::atomic<int> liveThreads{0};

    // The taps are made and released on the tracking thread that owns them; other threads only
    // switch them, under the lock, which is never held while the system is asked for a tap.
    QMutex tapMutex;
    std::unique_ptr<EventTaps::Tap> movementTap;
    std::unique_ptr<EventTaps::Tap> buttonTap;
    QThread* tapOwner = nullptr;

    // The running tracking thread and its helper; null while none runs. Whoever calls the
    // helper holds the lock, so the stop cannot let it go meanwhile.
    QMutex trackingMutex;
    QThread* thread = nullptr;
    MouseTrackingHelper* helper = nullptr;

    // Copied under its lock by the tap callbacks, which never call it with the lock held.
    QMutex filterMutex;
    MouseEventFilter filter;
};

CursorHidingState& cursorHidingState();

// Switches the movement tap (when the taps are ready and it exists).
void setMovementTapEnabled(bool on);
// Calls a timer method of the running helper by name (it forwards itself to its thread); nothing
// when no tracking thread runs.
void invokeTrackingHelper(const char* method);

} // namespace vorntuio
