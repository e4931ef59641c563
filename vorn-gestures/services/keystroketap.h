#pragma once

// The system-wide keystroke tap of the keystroke recorder: while a keystroke field intercepts,
// the keyboard is taken from every other program (EventTaps::grabKeyboard) and every key press
// goes to the field's slot (invoked queued with two unsigned longs, the Mac key code and the
// event flags) through a listen-only tap, so system shortcuts can be recorded. When another
// program holds the keyboard, the field records only the keys that reach it. The tap lives on a
// worker thread of its own and is retried every second while it cannot be created (no
// Accessibility). A receiver that is gone never leaves the keyboard dead: the keyboard goes back
// and the tap switches itself off; so it does when interception finishes or the worker ends.

#include <QByteArray>

class QObject;

void startEventFilteringWorker();
void stopEventFilteringWorker();
void beginInterceptingKeystrokes(QObject* receiver, const char* slotName);
void finishInterceptingKeystrokes();

// Intervals tests shorten (ms): the retry of the tap's creation and the wait for the worker's end.
struct KeystrokeTapTiming
{
    int retryMs = 1000;
    int stopWaitMs = 2000;
};
KeystrokeTapTiming& keystrokeTapTiming();
// Whether the tap exists now (for the tests).
bool isKeystrokeTapCreated();
