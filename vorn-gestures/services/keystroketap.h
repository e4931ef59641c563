#pragma once

// The system-wide keystroke tap of the keystroke recorder: while a keystroke field intercepts,
// every key press goes to the field's slot (invoked queued with two unsigned longs, the Mac key
// code and the event flags) and is swallowed, key releases too, so system shortcuts can be
// recorded. The tap lives on a worker thread of its own and is retried every second while it
// cannot be created (no Accessibility). A receiver that is gone never leaves the keyboard dead:
// keys pass on and the tap switches itself off.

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
