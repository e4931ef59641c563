#include "appkit/cursorhiding/mousetrackinghelper.h"

#include "appkit/cursorhiding/cursorhiding.h"
#include "appkit/cursorhiding/cursorhidingstate_p.h"
#include "appkit/cursorhiding/releasedthread.h"

#include "platform/cursorcontrol.h"
#include "platform/eventtaps.h"
#include "platform/quartzeventtap.h"

#include <QThread>
#include <QTimer>
#include <QtDebug>

namespace vorntuio {

namespace {
static_assert(kMouseMovementTapMask
                  == (QuartzEventTap::maskBit(MacEventType::MouseMoved) | QuartzEventTap::maskBit(MacEventType::LeftMouseDragged)
                      | QuartzEventTap::maskBit(MacEventType::RightMouseDragged)
                      | QuartzEventTap::maskBit(MacEventType::OtherMouseDragged)),
              "the movement tap's types");
static_assert(kMouseButtonTapMask
                  == (QuartzEventTap::maskBit(MacEventType::LeftMouseDown) | QuartzEventTap::maskBit(MacEventType::LeftMouseUp)
                      | QuartzEventTap::maskBit(MacEventType::RightMouseDown)
                      | QuartzEventTap::maskBit(MacEventType::RightMouseUp)
                      | QuartzEventTap::maskBit(MacEventType::OtherMouseDown)
                      | QuartzEventTap::maskBit(MacEventType::OtherMouseUp)),
              "the button tap's types");

constexpr char kFeatureWarning[] =
    "Consequently, the 'hide cursor during touches' feature will probably not work as expected.";

// The thread runs its helper and owns it: a thread let go after its stop wait deletes both at its
// end.
class MouseTrackingThread : public ReleasedThread
{
public:
    explicit MouseTrackingThread(std::unique_ptr<MouseTrackingHelper> helper) : theHelper(std::move(helper))
    {
        theHelper->moveToThread(this);
        ++cursorHidingState().liveThreads;
    }
    ~MouseTrackingThread() override
    {
        theHelper.reset();
        --cursorHidingState().liveThreads;
    }
    MouseTrackingHelper* helper() const { return theHelper.get(); }

protected:
    void run() override { theHelper->runThread(); }

private:
    std::unique_ptr<MouseTrackingHelper> theHelper;
};

bool notTheUsersOwn(const QuartzEvent& event)
{
    CursorHidingState& state = cursorHidingState();
    MouseEventFilter filter;
    {
        QMutexLocker lock(&state.filterMutex);
        filter = state.filter;
    }
    return filter && filter(event);
}

// True for the system's notices about the tap itself; one switched off for a time-out goes on
// again.
bool handledTapNotice(const QuartzEvent& event, std::unique_ptr<EventTaps::Tap> CursorHidingState::*which)
{
    if (event.type == QuartzEvent::TapDisabledByTimeout) {
        CursorHidingState& state = cursorHidingState();
        QMutexLocker lock(&state.tapMutex);
        if (state.*which)
            (state.*which)->setEnabled(true);
        return true;
    }
    return event.type == QuartzEvent::TapDisabledByUserInput;
}

void showDueToMouse()
{
    qDebug("Cursor: showing due to mouse movement");
    showCursor();
}

// Both taps only listen: every event goes on unchanged.
EventTaps::Verdict movementTapCallback(const QuartzEvent& event)
{
    if (handledTapNotice(event, &CursorHidingState::movementTap))
        return EventTaps::PassOn;
    if (!notTheUsersOwn(event))
        showDueToMouse();
    return EventTaps::PassOn;
}

EventTaps::Verdict buttonTapCallback(const QuartzEvent& event)
{
    if (handledTapNotice(event, &CursorHidingState::buttonTap))
        return EventTaps::PassOn;
    const CursorHidingState& state = cursorHidingState();
    const bool notUsers = notTheUsersOwn(event);
    if (state.showOnMovementArmed) {
        if (!notUsers)
            showDueToMouse();
    } else if (state.cursorHidden && notUsers) {
        // A click not the user's (a synthetic one) may make the system show the cursor: watch it
        // for a moment.
        invokeTrackingHelper("startPostButtonCursorCheckTimer");
    }
    return EventTaps::PassOn;
}
} // namespace

MouseTrackingHelper::MouseTrackingHelper() = default;

MouseTrackingHelper::~MouseTrackingHelper() = default;

void MouseTrackingHelper::finishThread()
{
    stopPostButtonCursorCheckTimer();
    thePostButtonTimer.reset();
    stopContinualCursorCheckTimer();
    theContinualTimer.reset();
    destroyEventTaps();
}

bool MouseTrackingHelper::createEventTaps()
{
    destroyEventTaps();
    if (!cursorHidingAllowed(false))
        return false;
    EventTaps& taps = EventTaps::instance();
    std::unique_ptr<EventTaps::Tap> movement =
        taps.createTap(kMouseMovementTapMask, EventTaps::ListenOnly, movementTapCallback);
    if (!movement)
        qWarning("Warning: no XInput2 listener for the movement event tap. %s", kFeatureWarning);
    std::unique_ptr<EventTaps::Tap> button = taps.createTap(kMouseButtonTapMask, EventTaps::ListenOnly, buttonTapCallback);
    if (!button)
        qWarning("Warning: no XInput2 listener for the button event tap. %s", kFeatureWarning);
    // A tap comes with its run-loop source here, so there is no separate source to fail.
    if (!movement || !button)
        return false; // what was made goes with the locals
    // A cancelled thread that was let go touches nothing of a newer thread's.
    QThread* current = QThread::currentThread();
    if (current->isInterruptionRequested())
        return false;
    movement->setEnabled(false);
    enableBackgroundCursor();
    // Disarmed before the taps count as ready: a hide from then on arms them for good.
    CursorHidingState& state = cursorHidingState();
    state.showOnMovementArmed = false;
    {
        QMutexLocker lock(&state.tapMutex);
        if (current->isInterruptionRequested())
            return false;
        state.movementTap = std::move(movement);
        state.buttonTap = std::move(button);
        state.tapOwner = current;
    }
    state.tapsReady = true;
    return true;
}

// Once per process: without the property the cursor cannot be hidden while another application
// is frontmost. A failure is retried at the next creation of the taps, which count as made anyway.
void MouseTrackingHelper::enableBackgroundCursor()
{
    CursorHidingState& state = cursorHidingState();
    if (state.backgroundCursorSet)
        return;
    const int error = CursorControl::instance().setSetsCursorInBackground(true);
    if (error != 0) {
        qWarning("Critical error in EnableBackgroundCursor(). Exception = %d", error);
        qWarning("Warning: EnableBackgroundCursor failed.  %s", kFeatureWarning);
        return;
    }
    state.backgroundCursorSet = true;
}

void MouseTrackingHelper::destroyEventTaps()
{
    CursorHidingState& state = cursorHidingState();
    std::unique_ptr<EventTaps::Tap> movement;
    std::unique_ptr<EventTaps::Tap> button;
    {
        QMutexLocker lock(&state.tapMutex);
        // Only its own: a thread that outlived its stop must not take a newer thread's taps.
        if (state.tapOwner != QThread::currentThread())
            return;
        movement = std::move(state.movementTap);
        button = std::move(state.buttonTap);
        state.tapOwner = nullptr;
    }
}

bool MouseTrackingHelper::areEventTapsCreated()
{
    CursorHidingState& state = cursorHidingState();
    QMutexLocker lock(&state.tapMutex);
    return state.movementTap && state.buttonTap;
}

bool MouseTrackingHelper::resentToTrackingThread(const char* method)
{
    if (thread() == QThread::currentThread())
        return false;
    QMetaObject::invokeMethod(this, method, Qt::QueuedConnection);
    return true;
}

// The timers are made once on the tracking thread and only stopped after: a time-out may be what
// stops its own timer, which must not go while it signals.
void MouseTrackingHelper::startContinualCursorCheckTimer()
{
    if (resentToTrackingThread("startContinualCursorCheckTimer"))
        return;
    stopContinualCursorCheckTimer();
    if (!theContinualTimer) {
        theContinualTimer = std::make_unique<QTimer>();
        connect(theContinualTimer.get(), &QTimer::timeout, this, [] { rehideCursorIfVisible(); });
    }
    theContinualTimer->start(cursorHidingTiming().continualCheckMs.load());
}

void MouseTrackingHelper::stopContinualCursorCheckTimer()
{
    if (resentToTrackingThread("stopContinualCursorCheckTimer"))
        return;
    if (theContinualTimer)
        theContinualTimer->stop();
}

void MouseTrackingHelper::startPostButtonCursorCheckTimer()
{
    if (resentToTrackingThread("startPostButtonCursorCheckTimer"))
        return;
    stopPostButtonCursorCheckTimer();
    thePostButtonClock.start();
    if (!thePostButtonTimer) {
        thePostButtonTimer = std::make_unique<QTimer>();
        connect(thePostButtonTimer.get(), &QTimer::timeout, this, [this] {
            if (rehideCursorIfVisible() || thePostButtonClock.elapsed() > cursorHidingTiming().postButtonLimitMs)
                stopPostButtonCursorCheckTimer();
        });
    }
    thePostButtonTimer->start(cursorHidingTiming().postButtonCheckMs.load());
    cursorHidingState().postButtonCheckRunning = true;
}

void MouseTrackingHelper::stopPostButtonCursorCheckTimer()
{
    if (resentToTrackingThread("stopPostButtonCursorCheckTimer"))
        return;
    if (thePostButtonTimer)
        thePostButtonTimer->stop();
    cursorHidingState().postButtonCheckRunning = false;
}

void startMouseTrackingHelperThread(std::unique_ptr<MouseTrackingHelper> helper)
{
    stopMouseTrackingHelperThread();
    auto* thread = new MouseTrackingThread(std::move(helper));
    CursorHidingState& state = cursorHidingState();
    {
        QMutexLocker lock(&state.trackingMutex);
        state.thread = thread;
        state.helper = thread->helper();
    }
    thread->start();
}

bool stopMouseTrackingHelperThread()
{
    CursorHidingState& state = cursorHidingState();
    MouseTrackingThread* thread = nullptr;
    {
        QMutexLocker lock(&state.trackingMutex);
        thread = static_cast<MouseTrackingThread*>(state.thread);
        state.thread = nullptr;
        state.helper = nullptr;
    }
    if (!thread)
        return true;
    // Also what keeps a thread let go from installing taps over a newer thread's.
    thread->requestInterruption();
    thread->helper()->requestStop();
    const CursorHidingTiming& timing = cursorHidingTiming();
    QElapsedTimer waited;
    waited.start();
    while (thread->isRunning() && waited.elapsed() < timing.stopWaitMs.load())
        QThread::msleep(timing.stopStepMs.load());
    if (thread->release(0))
        return true;
    qDebug("Note: mouse tracking thread did not stop on its own");
    return false;
}

} // namespace vorntuio
