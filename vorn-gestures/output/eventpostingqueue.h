#pragma once

// The event-posting queue: the touch queue of recogniser updates and the mouse queue of mouse,
// tablet, scroll and cursor commands and timed waits, under one recursive mutex. Producers run on
// any thread; the worker of the event-posting thread drains both, one touch entry and at most one
// mouse record per tick.

#include "vorn-gestures/output/queuedevents.h"

#include <QList>
#include <QRecursiveMutex>

// The tick of both loops, in milliseconds.
constexpr int kEventTickMs = 11;

// Guards both queues, the wait generations and the proximity-up position.
QRecursiveMutex& eventQueueMutex();

// Producers; each takes the queue mutex. Nothing is queued (a debug line says so) while event
// posting is not initialised; postTouchEvent also queues nothing while the system output interface
// is off. A touch update that matches the last queued entry (type, state and contact states) is
// merged into it.
void postTouchEvent(const TouchMap& touches, HXGestureType type, HXGestureState state, const HXGestureData& data,
                    qint32 webBrowserFlag);
void postLeftButtonEvent(bool down, bool tablet, double pressure, const Vector2D& position);
// At the current mouse location; pressure 1.0 down, 0 up.
void postRightButtonEvent(bool down);
void postMouseMovedEvent(bool tablet, const Vector2D& position);
void postLeftDraggedEvent(bool tablet, double pressure, const Vector2D& position);
void postTabletProximityEvent(bool entering, bool eraser, const Vector2D& position);

// The current mouse location as a point.
Vector2D currentMousePosition();

// The common enqueue; the caller holds the queue mutex. Pan records merge into one of the last
// three pan records with the same anchor; with replaceSameType a record overwrites a last record
// of its type. Anything but a cursor command disarms the waits. Appending signals the worker.
void enqueueMouseEvent(bool replaceSameType, const QueuedMouseEvent& record);
// The waits of the sequences queued so far hold the queue for their full length.
void armQueuedWaits();
// Where the delayed leave-proximity record goes; the caller holds the queue mutex.
void setProximityUpPosition(const Vector2D& position);
// Event-posting thread: (re)starts the single-shot timer that queues the leave-proximity record
// delay + 750 ms from now; a pending one is replaced.
void startProximityUpTimer(int delayMs);
// Deletes a pending proximity-up timer: its leave-proximity record is not queued.
void stopProximityUpTimer();
// Wakes the worker (queued from other threads, direct on its own).
void signalEventPostingWorker();

// Posts one record that is not a wait (the mouse loop's step).
void postQueuedMouseEvent(const QueuedMouseEvent& record);

// The loops' ticks, run by the worker on the event-posting thread (a test may run them on its own
// thread while posting is not started). The touch tick hands one entry to the gesture handling
// and steps momentum and panning; the mouse tick posts or holds its front record and sets the
// mouse timer's interval.
void eventLoopTick();
void mouseEventLoopTick();
// The mouse tick's interval for a queue of count records: the base tick, shorter for a backlog of
// drag records at the front.
int mouseTickInterval(int count, qint32 frontType);
// What the mouse loop adds when the proximity-up timer fires.
void proximityUpTick();

// The records queued now, oldest first.
QList<QueuedMouseEvent> queuedMouseEvents();
int queuedTouchEventCount();
