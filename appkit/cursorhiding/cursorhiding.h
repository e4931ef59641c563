#pragma once

// The "hide cursor during touches" feature, shared by the gestures app and the TUIO server: while
// touches drive the pointer the cursor is hidden on every display; it comes back as soon as the
// user's own mouse moves (or, once armed, clicks), and when another process shows it meanwhile it
// is hidden again. A mouse-tracking thread (mousetrackinghelper.h) holds the two listen-only taps
// and the check timers; the functions here are called from the touch or event-posting thread,
// the tracking thread's tap callbacks and the main thread. Each app brings its own thread control
// and its own test of which mouse events are not the user's (the mouse-event filter).

#include <QtGlobal>

#include <atomic>
#include <functional>

class QuartzEvent;

namespace vorntuio {

// True: the event is not the user's own mouse use (this app's own, or one a filter claims), so
// it neither shows the cursor nor counts as a click of the user's.
using MouseEventFilter = std::function<bool(const QuartzEvent& event)>;

// Puts the filter in place of the previous one, which is destroyed; an empty one makes every
// mouse event the user's.
void setMouseEventFilter(MouseEventFilter filter);

// Hides the cursor once and arms showing it on mouse movement; needs the taps (a warning when
// they are not made) and the trust below.
void hideCursor();
// Shows the cursor on every display and disarms the movement tap; harmless when shown.
void showCursor();
void startShowingCursorOnMouseMovement();
bool isCursorHidden();
// Hides the cursor again when another process showed it while it is kept hidden; true when it
// did.
bool rehideCursorIfVisible();
// False without the app's accessibility trust (the reason logged when log is true).
bool cursorHidingAllowed(bool log);
// The app's test of that trust, for an app whose need of it depends on more than the process's
// trust; without one the process's trust decides. Set before the tracking thread starts.
using CursorHidingTrust = bool (*)();
void setCursorHidingTrust(CursorHidingTrust trust);

// The event types the two taps watch, as QuartzEventTap::maskBit bits.
constexpr quint64 kMouseMovementTapMask = 0x80000e0; // moved, left/right/other dragged
constexpr quint64 kMouseButtonTapMask = 0x600001e;   // left, right, other down and up
// Shows and hides go to at most this many online displays.
constexpr int kMaxCursorDisplays = 30;

// Intervals tests shorten (ms); each is read when it is used.
struct CursorHidingTiming
{
    std::atomic<int> checkThreadMs{250};     // the gestures app's stop check and tap retry
    std::atomic<int> retryMs{500};           // the TUIO server's tap retry until the first success
    std::atomic<int> continualCheckMs{500};  // the re-hide check while the cursor is hidden
    std::atomic<int> postButtonCheckMs{5};   // the re-hide check after a click not the user's
    std::atomic<int> postButtonLimitMs{500}; // how long that check goes on without a re-hide
    std::atomic<int> stopWaitMs{1000};       // the stop's wait for the thread's end
    std::atomic<int> stopStepMs{10};
};
CursorHidingTiming& cursorHidingTiming();

// Whether the running tracking thread's taps exist, whether the post-button check runs, and how
// many tracking threads (each with its helper) are not deleted yet.
bool areMouseTrackingTapsCreated();
bool isPostButtonCursorCheckRunning();
int liveMouseTrackingThreads();

} // namespace vorntuio
