/*
 * Hides and shows the cursor for the whole process through one shared CursorHidingState of atomic
 * flags and mutex-guarded pointers. A hide passes the trust and tap checks, arms the movement tap,
 * hides on each display, then starts the helper's repeating check, which calls back into
 * rehideCursorIfVisible. showCursor undoes these steps without asking for trust or taps first.
 */
#include "appkit/cursorhiding/cursorhiding.h"

#include "appkit/cursorhiding/cursorhidingstate_p.h"
#include "appkit/cursorhiding/mousetrackinghelper.h"

#include "platform/accessibility.h"
#include "platform/cursorcontrol.h"
#include "platform/displaylist.h"

#include <QList>
#include <QtDebug>

namespace vorntuio {

namespace {
std::atomic<CursorHidingTrust> gTrust{nullptr};

constexpr char kTapsMissing[] =
    "Error: Cannot use 'hide cursor' feature; mouse tracking event taps are not initialized";

// The online displays, at most kMaxCursorDisplays; the main display when there is none.
QList<quint32> cursorDisplays()
{
    QList<quint32> ids;
    for (const DisplayInfo& display : DisplayList::instance().displays()) {
        // With 32 displays the loop stops at the thirty-first, so 30 ids are returned and two
        // displays are left alone.
        if (ids.size() == kMaxCursorDisplays)
            break;
        ids.append(display.id);
    }
    if (ids.isEmpty())
        ids.append(CursorControl::kMainDisplay);
    return ids;
}

void hideOnEachDisplay(const QList<quint32>& displays)
{
    for (quint32 id : displays)
        CursorControl::instance().hideOnDisplay(id);
}

void showOnEachDisplay(const QList<quint32>& displays)
{
    for (quint32 id : displays)
        CursorControl::instance().showOnDisplay(id);
}
} // namespace

CursorHidingState& cursorHidingState()
{
    static CursorHidingState state;
    return state;
}

void setMovementTapEnabled(bool on)
{
    CursorHidingState& state = cursorHidingState();
    if (!state.tapsReady)
        return;
    QMutexLocker lock(&state.tapMutex);
    // Tested and used under one lock, so destroyEventTaps cannot move the tap out in between.
    if (state.movementTap)
        state.movementTap->setEnabled(on);
}

void invokeTrackingHelper(const char* method)
{
    CursorHidingState& state = cursorHidingState();
    QMutexLocker lock(&state.trackingMutex);
    // The direct call runs the method right here with trackingMutex held, so a method invoked this
    // way must not take that lock again: it would block on itself.
    if (state.helper)
        QMetaObject::invokeMethod(state.helper, method, Qt::DirectConnection);
}

void setMouseEventFilter(MouseEventFilter filter)
{
    CursorHidingState& state = cursorHidingState();
    {
        QMutexLocker lock(&state.filterMutex);
        state.filter.swap(filter);
    }
    // The previous filter goes here, outside the lock.
}

CursorHidingTiming& cursorHidingTiming()
{
    static CursorHidingTiming timing;
    return timing;
}

void setCursorHidingTrust(CursorHidingTrust trust)
{
    gTrust.store(trust);
}

bool cursorHidingAllowed(bool log)
{
    const CursorHidingTrust trust = gTrust.load();
    // A test that was set decides alone: when it returns false, the process's own trust is not
    // asked.
    if (trust ? trust() : Accessibility::instance().isProcessTrusted(false))
        return true;
    if (log)
        qDebug("Cannot automatically hide the mouse cursor if accessibility features are unavailable");
    return false;
}

namespace {
// Whether hiding may go on now: allowed, and the taps made (else the warning).
bool tapsUsable(bool logWhenNotAllowed)
{
    // Trust comes first, so without it the tap warning is not reached.
    if (!cursorHidingAllowed(logWhenNotAllowed))
        return false;
    if (!cursorHidingState().tapsReady) {
        qWarning("%s", kTapsMissing);
        return false;
    }
    return true;
}
} // namespace

void hideCursor()
{
    if (!tapsUsable(true))
        return;
    CursorHidingState& state = cursorHidingState();
    // Comes before the cursorHidden test so that a repeated hide still re-arms showing on
    // movement.
    startShowingCursorOnMouseMovement();
    if (state.cursorHidden)
        return;
    qDebug("Cursor: hiding");
    hideOnEachDisplay(cursorDisplays());
    state.cursorHidden = true;
    invokeTrackingHelper("startContinualCursorCheckTimer");
}

void startShowingCursorOnMouseMovement()
{
    if (!tapsUsable(false))
        return;
    setMovementTapEnabled(true);
    cursorHidingState().showOnMovementArmed = true;
}

void showCursor()
{
    CursorHidingState& state = cursorHidingState();
    setMovementTapEnabled(false);
    state.showOnMovementArmed = false;
    showOnEachDisplay(cursorDisplays());
    CursorControl::instance().forceShow();
    // Cleared before the timer stop, which may only be queued to the tracking thread: a check that
    // fires in the meantime finds false and does not hide the cursor again.
    state.cursorHidden = false;
    invokeTrackingHelper("stopContinualCursorCheckTimer");
}

bool isCursorHidden()
{
    return cursorHidingState().cursorHidden;
}

bool rehideCursorIfVisible()
{
    const CursorHidingState& state = cursorHidingState();
    if (!state.tapsReady || !state.cursorHidden || !CursorControl::instance().isVisible())
        return false;
    qDebug("Note: cursor became visible due to another process, so hiding it again");
    // One list serves both calls, so a display plugged in between does not get a hide without its
    // show.
    const QList<quint32> displays = cursorDisplays();
    showOnEachDisplay(displays);
    hideOnEachDisplay(displays);
    return true;
}

bool areMouseTrackingTapsCreated()
{
    CursorHidingState& state = cursorHidingState();
    QMutexLocker lock(&state.trackingMutex);
    // Takes tapMutex inside trackingMutex; code holding tapMutex must not wait for trackingMutex,
    // or two threads could block each other.
    return state.tapsReady && state.helper && state.helper->areEventTapsCreated();
}

bool isPostButtonCursorCheckRunning()
{
    return cursorHidingState().postButtonCheckRunning;
}

int liveMouseTrackingThreads()
{
    return cursorHidingState().liveThreads;
}

} // namespace vorntuio
