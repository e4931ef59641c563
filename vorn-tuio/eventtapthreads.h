#pragma once

// The two threads of the TUIO app that hold session event taps (EventTaps):
// - the mouse-tracking thread of the shared "hide cursor during touches" feature (cursorhiding.h:
//   its taps, hiding, showing and checks); an optional filter names the mouse events that are not
//   the user's (true: ignored, and a click the filter claims while the cursor is hidden and not
//   armed starts the post-button check). While its taps cannot be made (no Accessibility), it tries
//   again every 0.5 s until the first success.
// - the keyboard tap thread lets one receiver intercept keystrokes system-wide: matching key
//   events are swallowed and each matching key press reaches the receiver as
//   keystrokeEvent(long, Qt::KeyboardModifiers). The app itself starts it nowhere.
// A thread still running after its stop wait (1 s) is released anyway: it deletes itself at its
// end and releases only its own taps.

#include "appkit/cursorhiding/cursorhiding.h"

#include <QSet>
#include <QString>

class QObject;

namespace vorntuio {

class EventFilteringProxy;

// The form with a filter puts it in place first; the one without keeps the filter installed.
bool startMouseTrackingThread();
bool startMouseTrackingThread(MouseEventFilter filter);
void stopMouseTrackingThread();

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
