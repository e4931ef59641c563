#pragma once

// The state that the event-posting thread's start and stop shares with the queue: the thread, its
// worker, the two tick timers, the posting-initialised flag and the generator.

#include "vorn-gestures/output/multitoucheventgenerator.h"

#include <atomic>
#include <memory>

class EventPostingThreadWorker;
class QThread;
class QTimer;

struct EventPostingState
{
    std::atomic<QThread*> thread{nullptr};
    std::atomic<EventPostingThreadWorker*> worker{nullptr};
    std::atomic<QTimer*> eventTimer{nullptr}; // drives the touch loop
    std::atomic<QTimer*> mouseTimer{nullptr}; // drives the mouse loop
    std::atomic<bool> initialised{false};
    // Made before the thread starts and destroyed after it ended: the thread's own while it runs.
    std::unique_ptr<MultitouchEventGenerator> generator;
};

EventPostingState& eventPostingState();
