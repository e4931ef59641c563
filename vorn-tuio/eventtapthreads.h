#pragma once

// The two threads of the TUIO app that hold session event taps (EventTaps):
// - the mouse-tracking thread shows the hidden cursor again when the user's own mouse moves; an
//   optional filter names the mouse events that are not the user's (true: ignore). While its taps
//   cannot be made (no Accessibility), it tries again every 0.5 s.
// - the keyboard tap thread lets one receiver intercept keystrokes system-wide: matching key
//   events are swallowed and each matching key press reaches the receiver as
//   keystrokeEvent(long, Qt::KeyboardModifiers). The app itself starts it nowhere.
// A thread still running after its stop wait (1 s) is released anyway: it deletes itself at its
// end and releases only its own taps.

#include <QSet>
#include <QString>

#include <functional>

class QObject;
class QuartzEvent;

namespace vorntuio {

class EventFilteringProxy;

using MouseEventFilter = std::function<bool(const QuartzEvent& event)>;

bool startMouseTrackingThread();
bool startMouseTrackingThread(MouseEventFilter filter);
void stopMouseTrackingThread();
// Whether the tracking thread shows the cursor on mouse movement (on while the cursor is hidden).
void setMouseMovementTracking(bool on);
// Whether the tracking thread's taps exist now, and how many post-button cursor checks were
// started (button events the filter claimed while the cursor was hidden).
bool areMouseTrackingTapsCreated();
int postButtonCursorChecks();

bool initializeKeystrokeTap();
void deinitializeKeystrokeTap();
bool startKeyboardEventTapThread();
void stopKeyboardEventTapThread();
// member in Qt's string form (SLOT(...)); an empty set intercepts every keystroke, else the
// shortcut texts ("Cmd+Shift+a") to intercept. Only the current receiver's destruction ends the
// interception.
void beginInterceptingKeystrokes(QObject* receiver, const char* member, const QSet<QString>& keystrokes);
void finishInterceptingKeystrokes();
// The main thread's proxy on which the tap queues key presses.
EventFilteringProxy* staticEventFilteringProxy();
bool isKeyboardEventTapCreated();

} // namespace vorntuio
