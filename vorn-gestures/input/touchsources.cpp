/*
 * Feeds the contacts of touch sources to their gesture recognisers and passes the reports on as
 * driver gestures and posted events, while one source at a time holds control. A source needs a
 * screen rectangle from initializeTouchSource before its contacts count. Its first contact asks
 * for control, and the answer is kept as a lock state, normally until the last contact lifts,
 * which decides where reports go. The shared state sits behind a recursive mutex, because the
 * functions that lock it call one another.
 */
#include "vorn-gestures/input/touchsources.h"

#include "vorn-gestures/input/vornlink.h"
#include "vorn-gestures/output/eventpostingqueue.h"
#include "vorn-gestures/recognition/gestureanalyzer.h"
#include "vorn-gestures/recognition/hxplatformspecificqt.h"
#include "vorn-gestures/recognition/monotonicclock.h"
#include "vorn-gestures/recognition/touchmaps.h"
#include "vorn-gestures/shell/shellcontroller.h"
#include "vorn-gestures/shell/shellpreferences.h"

#include <QtDebug>

#include <map>
#include <memory>

namespace {
// A null screen rectangle clears active but keeps the recogniser, so ready() has to check both.
struct TouchSource
{
    bool active = false;
    std::unique_ptr<HXGestureAnalyzer> recogniser;
    TouchMap touches;
    int monitorIndex = 0;
    bool webBrowserMode = false;

    bool ready() const { return active && recogniser; }
};

// lockStates is separate from table, so a lock state outlives the removal of its source.
struct Sources
{
    QRecursiveMutex mutex;
    std::map<int, TouchSource> table;
    QMap<int, int> lockStates;
    int current = -1;
    int last = -1;
    double interlockStart = -1; // the clock when the current source last gave up control; -1 never
    bool tabletHoldsControl = false;
    bool lastHolderWasTablet = false; // what tabletHoldsControl was when the last holder let go
    qint64 interlockReleaseTime = 0;  // steps of kInterlockStepMs
    TouchSourcePlatformFactory platformFactory;
};

Sources& sources()
{
    static Sources state;
    return state;
}

// The reference stays valid while other entries are added to the map, but not once this entry is
// erased.
TouchSource& sourceAt(int index)
{
    return sources().table[index]; // an absent index is created inactive
}

// A source's entry for reading: none for an index never seen.
const TouchSource* findSource(int index)
{
    const auto found = sources().table.find(index);
    return found == sources().table.end() ? nullptr : &found->second;
}

bool isReady(const TouchSource* source)
{
    return source && source->ready();
}

int& lockStateOf(int index)
{
    return sources().lockStates[index]; // missing reads (and is made) free
}

// tabletHoldsControl is saved before it is cleared, because requestTabletControl later needs to
// know what kind of source let go. Storing the time starts the interlock.
void giveUpControl(int index)
{
    Sources& state = sources();
    state.last = index;
    state.current = -1;
    state.lastHolderWasTablet = state.tabletHoldsControl;
    state.tabletHoldsControl = false;
    state.interlockStart = currentTimeMS();
}

// A refused source also comes here when its contacts lift; the check keeps it from ending another
// source's control or restarting the interlock.
void giveUpControlIfCurrent(int index)
{
    if (sources().current == index)
        giveUpControl(index);
}

// The interlock keeps sources other than the last holder out for the last holder's release time.
bool interlockRunning()
{
    const Sources& state = sources();
    if (state.interlockStart < 0 || state.interlockReleaseTime == 0)
        return false;
    // Whole steps are counted: with a release time of 3, other sources stay out during steps 0, 1
    // and 2 and may enter once three full steps have passed.
    const qint64 steps = qint64(currentTimeMS() - state.interlockStart) / kInterlockStepMs;
    return steps < state.interlockReleaseTime;
}

// The release time matters only after this source lets go; until then current itself keeps the
// others out.
void takeControl(int index, long releaseTime, bool tablet)
{
    Sources& state = sources();
    state.current = index;
    state.interlockReleaseTime = releaseTime;
    state.tabletHoldsControl = tablet;
}

// The recogniser's report of its latest update.
struct Report
{
    HXGestureType type = HXGestureNone;
    HXGestureState state = HXGestureStateNone;
    HXGestureData data;
};

Report readReport(HXGestureAnalyzer& recogniser)
{
    Report report;
    recogniser.currentGesture(report.type, report.state, report.data);
    return report;
}

// A locked source may still report gestures to the driver, as shouldPostGesturesToVORN decides,
// but events are posted only for a free source and not in API-only mode.
void passOn(int index, const TouchSource& source, const Report& report, int lockState)
{
    if (shouldPostGesturesToVORN(index))
        postGestureToVORN(index, report.type, report.state, report.data);
    if (lockState == TouchSourceFree && !ShellPreferences::instance().isAPIOnly())
        postTouchEvent(source.touches, report.type, report.state, report.data, source.webBrowserMode ? 1 : 0);
}

int preferenceInt(const char* name)
{
    return ShellPreferences::instance().getGesturePreference(name, HXPrefTypeInt).toInt();
}

bool preferenceBool(const char* name)
{
    return ShellPreferences::instance().getGesturePreference(name, HXPrefTypeBool).toBool();
}

double preferenceFixed(const char* name)
{
    return ShellPreferences::instance().getGesturePreference(name, HXPrefTypeFixed).toDouble();
}

// Browser mode fixes the press time at 800 and the double tap time at 300, or 0 when smart zoom is
// disabled, whatever "double tap enabled" says. Switched-off double taps are passed on as a time
// of 0.
void loadTouchSourceSettings(TouchSource& source, bool webBrowserMode)
{
    HXGestureAnalyzer* recogniser = source.recogniser.get();
    if (!recogniser)
        return;
    recogniser->setPressTime(webBrowserMode ? 800 : preferenceInt("press time"));
    recogniser->setDragPixelThreshold(preferenceInt("drag pixel threshold"));
    int doubleTap = preferenceBool("double tap enabled") ? preferenceInt("double tap time") : 0;
    if (webBrowserMode) {
        const QString smartZoomOff = QStringLiteral("gesture web browser disable smart zoom");
        doubleTap = ShellPreferences::instance().getBooleanPreference(smartZoomOff, false) ? 0 : 300;
    }
    recogniser->setDoubleTapTime(doubleTap);
    recogniser->setTwoFingerDoubleTapTime(
        preferenceBool("two finger double tap enabled") ? preferenceInt("two finger double tap time") : 0);
    recogniser->setThreeFingerDoubleTapTime(
        preferenceBool("three finger double tap enabled") ? preferenceInt("three finger double tap time") : 0);
    recogniser->setSensitivity(preferenceInt("gesture detection sensitivity"));
    recogniser->setForcePress(preferenceBool("enable force press"), preferenceFixed("force press activation pressure"),
                              preferenceFixed("force press deactivation pressure"));
    recogniser->setForceDrag(preferenceBool("enable force drag"), preferenceFixed("force drag activation pressure"),
                             preferenceFixed("force drag deactivation pressure"));
    recogniser->setAllowSwitchingGestures(preferenceBool("allowSwitchingGesturesForSameFingers"));
    recogniser->setJitterSmoothing(preferenceInt("jitterSmoothing") / 5.0);
    recogniser->setDetectionDelay(preferenceInt("detection delay"));
    recogniser->setWebBrowserMode(webBrowserMode);
    recogniser->setSwipeFactors(preferenceFixed("swipe threshold factor"),
                                preferenceFixed("three plus finger strength factor"));
}

HXPlatformSpecific* newPlatform()
{
    const TouchSourcePlatformFactory& factory = sources().platformFactory;
    return factory ? factory() : new HXPlatformSpecificQt;
}
}

QRecursiveMutex& touchSourceMutex()
{
    return sources().mutex;
}

// Only a first contact asks for control, so a refused source stays refused while it has contacts
// down, even if the holder lets go meanwhile, unless it is released or unlocked.
void updateTouchSource(int contactId, int touchSourceIndex, long interlockReleaseTime, HXStylus contact)
{
    Sources& state = sources();
    QMutexLocker lock(&state.mutex);
    TouchSource& source = sourceAt(touchSourceIndex);
    if (!source.ready()) {
        if (contact.state == HXStylusDown)
            qWarning().nospace() << "Error: Tried to send touches from an uninitialized touch source. Is your touch "
                                    "device configured to control the correct display? Source index: "
                                 << touchSourceIndex;
        return;
    }
    if (contact.screenPosition.isNull())
        contact.screenPosition = source.recogniser->toPixels(contact.position);
    source.touches[contactId] = contact;

    int lockState = lockStateOf(touchSourceIndex);
    if (source.touches.size() == 1 && contact.state == HXStylusDown) {
        lockState = requestTouchControl(touchSourceIndex, interlockReleaseTime);
        if (lockState == TouchSourceDisabled)
            qDebug() << "Touch source" << touchSourceIndex << "is disabled. Current source:" << state.current;
        else if (lockState == TouchSourceLocked)
            qDebug() << "Touch source" << touchSourceIndex << "is locked. Current source:" << state.current;
        // Browser mode follows from where the first contact lands and then holds for the contacts
        // that join it. The settings must be loaded before the recogniser sees that contact.
        source.webBrowserMode =
            ShellPreferences::instance().screenPositionInWebBrowser(touchesCentroid(source.touches));
        loadTouchSourceSettings(source, source.webBrowserMode);
    }

    source.recogniser->addTouch(contactId, contact);
    // The map passed on holds this contact with its new state.
    passOn(touchSourceIndex, source, readReport(*source.recogniser), lockState);

    // Lifted contacts are erased only now because the report above still had to show them. Down
    // becomes moved so that a landing is passed on once: when contact 2 lands after contact 1, the
    // map shows 1 as moved and 2 as down.
    for (auto touch = source.touches.begin(); touch != source.touches.end();) {
        if (touch->state == HXStylusUp) {
            touch = source.touches.erase(touch);
            continue;
        }
        if (touch->state == HXStylusDown)
            touch->state = HXStylusMoved;
        ++touch;
    }
    // This also clears a locked or disabled state, so the next first contact asks for control
    // afresh.
    if (source.touches.isEmpty()) {
        lockStateOf(touchSourceIndex) = TouchSourceFree;
        giveUpControlIfCurrent(touchSourceIndex);
    }
}

// Can be called again for a known source: with an unchanged rectangle the recogniser and contacts
// stay and only the settings are reloaded. The physical sizes are not compared, so an existing
// recogniser keeps those it was built with.
void initializeTouchSource(int touchSourceIndex, int monitorIndex, const QRect& screenRect, double physicalWidth,
                           double physicalHeight)
{
    Sources& state = sources();
    QMutexLocker lock(&state.mutex);
    TouchSource& source = sourceAt(touchSourceIndex);
    source.monitorIndex = monitorIndex;
    if (screenRect.isNull()) {
        source.active = false;
        return;
    }
    // The contacts have to be lifted while the old recogniser still exists to receive them. An
    // inactive source cannot be released that way, so its contacts and control are simply cleared
    // below.
    if (source.recogniser && source.recogniser->screenRect() != screenRect) {
        if (source.active)
            releaseTouchSource(touchSourceIndex);
        source.recogniser.reset();
        source.touches.clear();
        if (state.current == touchSourceIndex)
            state.current = -1;
    }
    if (!source.recogniser)
        source.recogniser = std::make_unique<HXGestureAnalyzer>(newPlatform(), &touchSourcePressCallback,
                                                                touchSourceIndex, screenRect, physicalWidth,
                                                                physicalHeight, touchSourceIndex);
    loadTouchSourceSettings(source, false);
    source.active = true;
}

void reloadAllTouchSourceSettings()
{
    Sources& state = sources();
    QMutexLocker lock(&state.mutex);
    for (auto& entry : state.table)
        loadTouchSourceSettings(entry.second, false);
}

// Ends the contacts as if they had been raised, with a report passed on for each. Control is given
// up even when no contact was down.
void releaseTouchSource(int touchSourceIndex)
{
    Sources& state = sources();
    QMutexLocker lock(&state.mutex);
    if (!isReady(findSource(touchSourceIndex))) {
        qWarning() << "Error: attempted to release touches of an uninitialized touch source. Is your touch device "
                      "configured to control the correct display? currentSource:"
                   << state.current;
        return;
    }
    TouchSource& source = sourceAt(touchSourceIndex);
    // The lock state is read from the shared map for each lift, which lets cancelTouchSource
    // silence the events by locking the source first.
    while (!source.touches.isEmpty()) {
        const auto first = source.touches.begin();
        HXStylus lifted = first.value();
        lifted.state = HXStylusUp;
        source.recogniser->addTouch(first.key(), lifted);
        passOn(touchSourceIndex, source, readReport(*source.recogniser), lockStateOf(touchSourceIndex));
        source.touches.erase(source.touches.begin());
    }
    lockStateOf(touchSourceIndex) = TouchSourceFree;
    giveUpControlIfCurrent(touchSourceIndex);
}

void releaseAllTouchSources()
{
    Sources& state = sources();
    QMutexLocker lock(&state.mutex);
    for (auto& entry : state.table)
        releaseTouchSource(entry.first);
    // Reaches the states that releaseTouchSource leaves alone: those of sources that are not ready
    // or no longer in the table.
    for (int& lockState : state.lockStates)
        lockState = TouchSourceFree;
    state.current = -1;
}

// Ends contacts without posting events for their lifts: the locked state makes passOn skip
// postTouchEvent, and the driver hears of them only with "post gestures concurrently". Releasing a
// ready source then frees it again. A source already locked or disabled keeps its state and
// contacts.
void cancelTouchSource(int touchSourceIndex)
{
    Sources& state = sources();
    QMutexLocker lock(&state.mutex);
    giveUpControlIfCurrent(touchSourceIndex);
    if (lockStateOf(touchSourceIndex) == TouchSourceFree) {
        lockStateOf(touchSourceIndex) = TouchSourceLocked;
        releaseTouchSource(touchSourceIndex);
    }
}

// Unlike releaseTouchSource, this lifts no contacts, reports nothing and does not start the
// interlock.
void removeTouchSource(int touchSourceIndex)
{
    Sources& state = sources();
    QMutexLocker lock(&state.mutex);
    const auto found = state.table.find(touchSourceIndex);
    if (found == state.table.end())
        return;
    found->second.recogniser.reset();
    if (state.current == touchSourceIndex)
        state.current = -1;
    state.table.erase(found);
}

void removeAllTouchSources()
{
    Sources& state = sources();
    QMutexLocker lock(&state.mutex);
    state.table.clear();
    state.current = -1;
}

// Free means that the source now holds control or already held it. A refusal is stored, and later
// calls return it unchanged until something frees the lock state.
int requestTouchControl(int touchSourceIndex, long interlockReleaseTime)
{
    Sources& state = sources();
    QMutexLocker lock(&state.mutex);
    int& lockState = lockStateOf(touchSourceIndex);
    if (lockState != TouchSourceFree)
        return lockState;
    if (!ShellController::instance().touchesEnabled()) {
        lockState = TouchSourceDisabled;
        return lockState;
    }
    if (state.current == -1) {
        // If source 1 was last and its interlock runs, source 1 may return at once, while source 2
        // is blocked, falls through with current still -1 and is locked below.
        const bool blocked = state.last != -1 && state.last != touchSourceIndex && interlockRunning();
        if (!blocked) {
            takeControl(touchSourceIndex, interlockReleaseTime, false);
            return TouchSourceFree;
        }
    }
    if (state.current != touchSourceIndex)
        lockState = TouchSourceLocked;
    return lockState;
}

// Works like requestTouchControl, except that a pen also takes control away from a finger source
// that holds it. Against another pen in control it is locked.
int requestTabletControl(int touchSourceIndex, long interlockReleaseTime)
{
    Sources& state = sources();
    QMutexLocker lock(&state.mutex);
    int& lockState = lockStateOf(touchSourceIndex);
    if (lockState != TouchSourceFree)
        return lockState;
    if (!ShellController::instance().stylusEnabled()) {
        lockState = TouchSourceDisabled;
        return lockState;
    }
    if (state.current == -1) {
        // A pen may follow a finger source at once; after a pen the interlock holds.
        const bool mayTake = state.last == -1 || state.last == touchSourceIndex || state.interlockReleaseTime == 0
            || !interlockRunning() || !state.lastHolderWasTablet;
        if (mayTake)
            takeControl(touchSourceIndex, interlockReleaseTime, true);
        else
            lockState = TouchSourceLocked;
        return lockState;
    }
    if (!state.tabletHoldsControl) {
        qDebug() << "Tablet device with index" << touchSourceIndex
                 << "taking control, removing touches of device with index" << state.current;
        // The release must come first: after takeControl, state.current would name the pen, and
        // the finger source's contacts would stay down.
        releaseTouchSource(state.current);
        takeControl(touchSourceIndex, interlockReleaseTime, true);
        return lockState;
    }
    if (state.current != touchSourceIndex)
        lockState = TouchSourceLocked;
    return lockState;
}

// A free lock state alone proves nothing, since a source that never asked or has let go is free
// too.
bool isTouchSourceInControl(int touchSourceIndex)
{
    Sources& state = sources();
    QMutexLocker lock(&state.mutex);
    return lockStateOf(touchSourceIndex) == TouchSourceFree && state.current == touchSourceIndex;
}

// Clears a refusal or ends a hold without lifting contacts; ending a hold starts the interlock.
void unlockTouchSource(int touchSourceIndex)
{
    Sources& state = sources();
    QMutexLocker lock(&state.mutex);
    lockStateOf(touchSourceIndex) = TouchSourceFree;
    giveUpControlIfCurrent(touchSourceIndex);
}

bool shouldPostGesturesToVORN(int touchSourceIndex)
{
    Sources& state = sources();
    QMutexLocker lock(&state.mutex);
    switch (lockStateOf(touchSourceIndex)) {
    case TouchSourceFree: return true;
    case TouchSourceLocked: return preferenceBool("post gestures concurrently");
    default: return false;
    }
}

Vector2D touchSourceScreenPosition(int touchSourceIndex, const Vector2D& position)
{
    Sources& state = sources();
    QMutexLocker lock(&state.mutex);
    const TouchSource* source = findSource(touchSourceIndex);
    if (!isReady(source)) {
        qWarning().nospace() << "Error: Tried to get information from an uninitialized touch source. Is your touch "
                                "device configured to control the correct display? Source index: "
                             << touchSourceIndex;
        return kZeroVector;
    }
    return source->recogniser->toPixels(position);
}

// Handed to each recogniser when it is built. Only the index comes back, so the source is looked
// up again, and the gesture is dropped if it is gone or inactive.
void touchSourcePressCallback(HXGestureType type, HXGestureState gestureState, qintptr touchSourceIndex,
                              HXGestureData data)
{
    Sources& state = sources();
    QMutexLocker lock(&state.mutex);
    const int index = int(touchSourceIndex);
    const TouchSource* source = findSource(index);
    if (!isReady(source)) {
        qWarning() << "Error: press gesture occured for uninitialized touch source at index:" << index;
        return;
    }
    passOn(index, *source, Report{type, gestureState, data}, lockStateOf(index));
}

// Unlike lockStateOf, value() adds no entry for an index never seen.
int touchSourceLockState(int touchSourceIndex)
{
    Sources& state = sources();
    QMutexLocker lock(&state.mutex);
    return state.lockStates.value(touchSourceIndex, TouchSourceFree);
}

int currentTouchSource()
{
    Sources& state = sources();
    QMutexLocker lock(&state.mutex);
    return state.current;
}

void setTouchSourcePlatformFactory(TouchSourcePlatformFactory factory)
{
    // Affects recognisers built from now on; existing ones keep their platform.
    Sources& state = sources();
    QMutexLocker lock(&state.mutex);
    state.platformFactory = std::move(factory);
}
