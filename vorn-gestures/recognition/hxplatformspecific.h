#pragma once

// What the recogniser needs of threads, timers and the clock. The creator of a recogniser hands
// it one of these, and the recogniser owns it from then on. When a timer expires the platform
// calls the recogniser's press timeout or delayed-gesture timeout; the recogniser takes the lock
// itself inside them.

class HXGestureAnalyzer;

class HXPlatformSpecific
{
public:
    // Stops both timers.
    virtual ~HXPlatformSpecific() = default;

    // The lock that serialises touch reports with the timeouts. The recogniser never takes it
    // twice on one thread.
    virtual void lock() = 0;
    virtual void unlock() = 0;

    // (Re)starts the one-shot press timer; a pending one is cancelled first.
    virtual void startPressTimer(double ms) = 0;
    // Cancels the press timer; nothing when none is pending.
    virtual void stopPressTimer() = 0;
    // The same for the tap timer, which holds a tap back for its double-tap time.
    virtual void startTapTimer(double ms) = 0;
    virtual void stopTapTimer() = 0;

    // Milliseconds of the monotonic clock.
    virtual double currentTimeMS() = 0;

    // Set by the recogniser when it takes the platform over.
    void setAnalyzer(HXGestureAnalyzer* analyzer) { theAnalyzer = analyzer; }
    HXGestureAnalyzer* analyzer() const { return theAnalyzer; }

private:
    HXGestureAnalyzer* theAnalyzer = nullptr;
};

// Holds a platform's lock for a scope.
class PlatformLocker
{
public:
    explicit PlatformLocker(HXPlatformSpecific& platform)
        : thePlatform(platform)
    {
        thePlatform.lock();
    }
    ~PlatformLocker() { thePlatform.unlock(); }
    PlatformLocker(const PlatformLocker&) = delete;
    PlatformLocker& operator=(const PlatformLocker&) = delete;

private:
    HXPlatformSpecific& thePlatform;
};
