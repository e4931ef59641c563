/*
 * Drives each touch entry through one of three outputs: the iOS Simulator, a plain button drag, or
 * gesture recognition. For gestures, handleGestureEvent prepares the update and runs
 * handleRecognisedGesture once, or twice when one gesture turns directly into another. That step
 * compares its names with the previous step's to get phases, asks the ActionSelector for an
 * action, dispatches it and posts a trackpad event if needed. The state kept between steps sits in
 * one unlocked Engine object, so these functions must run on one thread and in touch order.
 */
#include "vorn-gestures/engine/gestureengine.h"

#include "vorn-gestures/engine/actiondispatch.h"
#include "vorn-gestures/engine/gesturenames.h"
#include "vorn-gestures/engine/gesturevocabulary.h"
#include "vorn-gestures/engine/iossimulatormode.h"
#include "vorn-gestures/engine/withheldgestures.h"
#include "vorn-gestures/output/eventposting.h"
#include "vorn-gestures/output/eventpostingqueue.h"
#include "vorn-gestures/output/gesturehandling.h"
#include "vorn-gestures/output/macprimitives.h"
#include "vorn-gestures/output/mousesequences.h"
#include "vorn-gestures/output/savedcursor.h"
#include "vorn-gestures/output/screenzoom.h"
#include "vorn-gestures/output/scrollmomentum.h"
#include "vorn-gestures/recognition/gesturerecordops.h"
#include "vorn-gestures/recognition/touchmaps.h"
#include "vorn-gestures/shell/shelldesktop.h"
#include "vorn-gestures/shell/shellpreferences.h"
#include "vorn-gestures/shell/shellsystemsettings.h"

#include <QtDebug>

#include <memory>

namespace {
struct Engine
{
    bool iosSimulatorMode = false;
    bool paintingMode = false;
    bool webBrowserMode = false;
    // Taken from the first contact where a mode is chosen, and kept for later steps: it rules out
    // the simulator and feeds the toolbar filter.
    bool lastContactDeviceFlag = false;
    int previousGestureType = 0;
    // Set when a new finger stops momentum or panning, and cleared by the next single touch down,
    // so the touch that stopped the scrolling does not also tap.
    bool suppressTaps = false;
    QList<Vector2D> dragFingerTrail;
    QString previousPrimary;
    QString previousSecondary;
    // Holds the primary name's phase, even when the action came from the secondary name.
    int previousPhase = 0;
    QString lastShownGesture;
    QString lastAction;
    GestureNameResolver names;
};

Engine& engine()
{
    static Engine state;
    return state;
}

bool gesturePreference(const char* name)
{
    return ShellPreferences::instance().getGesturePreference(name, HXPrefTypeBool).toBool();
}

// The lock is held across the enqueue because the queue is shared with whatever drains it.
void queueCursorRecord(qint32 type)
{
    QMutexLocker lock(&eventQueueMutex());
    enqueueMouseEvent(true, QueuedMouseEvent(type));
}

// Prints a line only when a name differs from the previous step's, so a drag of many steps is
// logged once and not for every movement.
void logStep(const QString& shown, const QString& previousShown, const QString& inoperative,
             const QString& previousInoperative, const QString& description, bool reversal, bool notReversal,
             const QString& latched)
{
    ShellPreferences& names = ShellPreferences::instance();
    if (!shown.isEmpty() && shown != previousShown) {
        QString line = QStringLiteral("Effective gesture: ") + names.gestureDisplayName(shown)
                     + QStringLiteral("   Performing action: ") + description;
        if (reversal)
            line += QStringLiteral(" (Reversal of: ") + names.gestureDisplayName(latched) + QStringLiteral(" )");
        else if (notReversal)
            line += QStringLiteral(" (Not the reverse of: ") + names.gestureDisplayName(latched) + QStringLiteral(" )");
        qDebug().noquote() << line;
        if (reversal && engineActionSelector().justReversed())
            qDebug("(Will now suppress further gesture actions until the current gesture ends.)");
    }
    if (!inoperative.isEmpty() && inoperative != previousInoperative)
        qDebug().noquote() << QStringLiteral("Inoperative gesture: ") + names.gestureDisplayName(inoperative);
}
}

ActionSelector& engineActionSelector()
{
    static ActionSelector selector;
    return selector;
}

QVariant engineActionOption(const QString& gesture, const QString& option, HXPrefType type, bool webBrowserMode)
{
    return engineActionSelector().getEngineActionOption(gesture, option, type, webBrowserMode);
}

ActionOptions engineActionOptions(const QString& gesture, bool webBrowserMode)
{
    // The gesture name is captured by value, so the function can outlive the caller's string. Each
    // option is looked up when asked for, not when the function is made.
    return [gesture, webBrowserMode](const QString& option, HXPrefType type) {
        return engineActionOption(gesture, option, type, webBrowserMode);
    };
}

QList<Vector2D>& dragFingerTrail()
{
    return engine().dragFingerTrail;
}

EngineStepState engineStepState()
{
    const Engine& state = engine();
    return {state.lastShownGesture, state.lastAction, state.previousPhase};
}

// Fields are reset one by one, so a new field of Engine needs its own line here. The withheld
// record lives outside Engine and is cleared separately.
void resetGestureEngine()
{
    Engine& state = engine();
    state.iosSimulatorMode = state.paintingMode = state.webBrowserMode = false;
    state.lastContactDeviceFlag = false;
    state.previousGestureType = 0;
    state.suppressTaps = false;
    state.dragFingerTrail.clear();
    state.previousPrimary.clear();
    state.previousSecondary.clear();
    state.previousPhase = 0;
    state.lastShownGesture.clear();
    state.lastAction.clear();
    state.names = GestureNameResolver();
    clearWithheldGesture();
}

void handleTouchEntry(const TouchMap& touches, HXGestureType type, HXGestureState gestureState, qint32 webBrowserFlag,
                      const HXGestureData& data)
{
    Engine& state = engine();
    const bool passToSimulator = gesturePreference("pass touches to ios simulator");
    const bool hideCursor = gesturePreference("hide cursor during touches");
    // A first contact of kind 2 gives mode 2 whatever the preference says; the preference matters
    // only for the other contacts and gives 1 or 0.
    const int tabletMode = firstContactIsKind2(touches) ? 2 : gesturePreference("touches simulate tablet") ? 1 : 0;
    if (hideCursor && touches.size() == 1 && anyTouchDown(touches))
        queueCursorRecord(QueuedMouseEvent::HideCursor);
    const bool singleUp = touches.size() == 1 && touches.first().state == HXStylusUp;
    const bool singleDown = touches.size() == 1 && touches.first().state == HXStylusDown;
    // The three cases after which no mode may carry over. A recognized state or an empty map also
    // chooses a mode just below, so for such an entry the mode lasts for this one call.
    const bool endOfSequence = gestureState == HXGestureStateRecognized || singleUp || touches.isEmpty();
    // A second finger makes the map larger than one and does not choose again, so the mode picked
    // at the first finger holds until the sequence ends.
    if (singleDown || gestureState == HXGestureStateRecognized || touches.isEmpty()) {
        if (!touches.isEmpty())
            state.lastContactDeviceFlag = touches.first().deviceFlag;
        // An empty map has no position: the simulator test is made for a touch at (0, 0).
        const QPoint at = touches.isEmpty() ? QPoint() : touches.first().screenPosition.toPoint();
        // The tests are ordered: a simulator under the touch wins over a painting application, and
        // that wins over the web-browser flag.
        if (!state.lastContactDeviceFlag && passToSimulator && isIOSSimulatorAt(at.x(), at.y())) {
            qDebug("Using iOS Simulator mode");
            state.iosSimulatorMode = true;
        } else if (ShellPreferences::instance().isPaintingAppFrontmost()) {
            qDebug("In painting app, using simple touch mode");
            state.paintingMode = true;
        } else if (webBrowserFlag == 1) {
            qDebug("In web browser, using web browser mode");
            state.webBrowserMode = true;
        }
        ShellSystemSettings::instance().overrideSwipeBetweenPages();
        // A step withheld in an earlier sequence must not be released into this one.
        clearWithheldGesture();
    }
    if (state.iosSimulatorMode) {
        if (!touches.isEmpty())
            simulateTouchesInIOSSimulator(touches, type, gestureState);
    } else if (state.paintingMode) {
        paintingAppTouchStep(touches, tabletMode);
    } else {
        handleGestureEvent(touches, type, gestureState, tabletMode, state.webBrowserMode, data);
    }
    // Done after the dispatch, so that the last touch up is still handled in the mode its sequence
    // began with. The swipe override made at the start is undone here.
    if (endOfSequence) {
        state.iosSimulatorMode = state.paintingMode = state.webBrowserMode = false;
        ShellSystemSettings::instance().restoreSwipeBetweenPages();
    }
    if (hideCursor && allTouchesUp(touches))
        queueCursorRecord(QueuedMouseEvent::ShowCursorOnMouseMovement);
}

// State and position come from the first contact, while the pressure is averaged over the whole
// map. Down, moved and up become phases 1, 2 and 4; a contact in another state queues nothing.
void paintingAppTouchStep(const TouchMap& touches, int tabletMode)
{
    if (touches.isEmpty())
        return;
    const HXStylus& first = touches.first();
    int phase = 0;
    switch (first.state) {
    case HXStylusDown: phase = 1; break;
    case HXStylusMoved: phase = 2; break;
    case HXStylusUp: phase = 4; break;
    default: return;
    }
    queueDragStep(0, phase, tabletMode, false, averageTouchPressure(touches), first.screenPosition,
                  first.screenPosition);
}

// The order of the preparations matters: several of them test for scrolling or panning, which
// later ones stop.
void handleGestureEvent(const TouchMap& touches, HXGestureType type, HXGestureState gestureState, int tabletMode,
                        bool web, const HXGestureData& data)
{
    Engine& state = engine();
    // With the type set to none, the step below sees the gesture's name disappear and can end it,
    // which returning early would not do.
    if (ShellPreferences::instance().isAPIOnly() || gestureState == HXGestureStateEnded)
        type = HXGestureNone;
    // Cleared before the momentum test below, which may set it again at once: a single finger that
    // lands on a moving page stays suppressed for its own sequence.
    if (state.suppressTaps && isSingleTouchDown(touches))
        state.suppressTaps = false;
    // Must come before the stops below. After them isScrolling could already be false, and the
    // position would be saved in the middle of a scroll or pan.
    if (isSingleTouchDown(touches) && !isScrolling() && !hasScreenPanDelta()) {
        const Vector2D mouse = currentMousePosition();
        saveMousePositionForReset(mouse.x, mouse.y);
    }
    if (anyTouchDown(touches)) {
        if (isScrolling()) {
            stopScrollMomentum();
            state.suppressTaps = true;
        }
        if (hasScreenPanDelta()) {
            endScreenPan(touchesCentroid(touches));
            state.suppressTaps = true;
        }
        // The trail belongs to the latest finger down, so points gathered before it are dropped.
        state.dragFingerTrail.clear();
    } else if (type == HXGestureNone) {
        Vector2D start, current;
        dragFingerPosition(start, current, data, touches.size());
        // Skips only a repeat of the last point: A, A, B, A is stored as A, B, A.
        if (state.dragFingerTrail.isEmpty() || state.dragFingerTrail.last() != current)
            state.dragFingerTrail.append(current);
    }
    const int previous = state.previousGestureType;
    // One step is enough when the gesture continues, begins from none or ends to none. A
    // web-browser drag after a two-finger drag also counts as continuing, and
    // handleRecognisedGesture then keeps its phase at changed.
    if ((type == HXGestureDrag && web && previous == HXGestureTwoFingerDrag) || type == HXGestureNone
        || type == previous || previous == HXGestureNone) {
        handleRecognisedGesture(touches, type, tabletMode, state.suppressTaps, web, data);
    } else {
        // A direct change, such as two-finger drag to tap, takes two steps. The first has no
        // gesture and no pressed touches, so the old name ends; then scrolling is stopped; the
        // second begins the new gesture without the released touches. In a single step the old
        // gesture would not get an end of its own.
        handleRecognisedGesture(touchesWithoutPressed(touches), HXGestureNone, tabletMode, state.suppressTaps, web,
                                HXGestureData());
        stopScrollingImmediately();
        handleRecognisedGesture(touchesWithoutReleased(touches), type, tabletMode, state.suppressTaps, web, data);
    }
    // Stores the type as adjusted above, so after API-only mode or an ended state the next gesture
    // starts from none and is not split.
    state.previousGestureType = type;
}

void handleRecognisedGesture(const TouchMap& touches, HXGestureType type, int tabletMode, bool suppressTaps, bool web,
                             const HXGestureData& data)
{
    Engine& state = engine();
    ActionSelector& selector = engineActionSelector();
    QString secondary;
    const QString primary = state.names.effectiveGestureName(type, secondary, touches.size(), data);
    QString nameA, nameB;
    OSX_GestureState phaseA = OSX_GestureState(0), phaseB = OSX_GestureState(0);
    // Phases are not passed in but follow from comparing this step's names with the last ones,
    // which is why the previous names must be stored on every step.
    gesturePhaseFromNames(nameA, phaseA, primary, state.previousPrimary);
    gesturePhaseFromNames(nameB, phaseB, secondary, state.previousSecondary);
    // The name changes from "two finger drag" to "drag" when a finger lifts, which would look like
    // a new gesture. Treating it as changed lets the scroll go on without a restart.
    if (phaseA == OSX_GestureStateBegan && web && primary == QLatin1String("drag")
        && state.previousPrimary == QLatin1String("two finger drag"))
        phaseA = OSX_GestureStateChanged;
    bool usedSecondary = false, reversal = false, notReversal = false;
    QString latched;
    QString action = selector.resolveGestureAction(nameA, nameB, phaseA, phaseB, web, usedSecondary, reversal,
                                                   notReversal, latched);
    // Past the beginning, only continuous actions survive, so a one-shot action fires once however
    // many steps its gesture has. The phase tested belongs to the name that supplied the action.
    if ((usedSecondary ? phaseB : phaseA) != OSX_GestureStateBegan)
        action = continuousActionOrEmpty(action);
    // Made before the filters, which overwrite it with the reason when they drop or replace the
    // action.
    QString description = ShellPreferences::instance().actionDisplayName(action);
    selector.suppressTapWhileScrolling(suppressTaps, nameA, action, description);
    selector.suppressOverToolbar(state.lastContactDeviceFlag, touches, action, description);
    selector.keyboardViewerTapAction(type, data, action, description);

    const QString shown = usedSecondary ? secondary : primary;
    const QString previousShown = usedSecondary ? state.previousSecondary : state.previousPrimary;
    const QString inoperative = usedSecondary ? primary : secondary;
    const QString previousInoperative = usedSecondary ? state.previousPrimary : state.previousSecondary;
    logStep(shown, previousShown, inoperative, previousInoperative, description, reversal, notReversal, latched);

    if (!nameA.isEmpty() && action == QLatin1String("notification center")
        && engineActionOption(nameA, QStringLiteral("reverse with reverse gesture"), HXPrefTypeBool, web).toBool()
        && !selector.isReverseLockActive() && !reverseGesture(nameA).isEmpty()
        && !systemGestureActionName(action).isEmpty()) {
        // Locked before Notification Center is invoked, so its callback cannot queue a release
        // ahead of the lock. The reference captured there stays valid because the selector is a
        // function-local static.
        selector.setReverseLock(nameA, action);
        ShellDesktop::instance().InvokeNotificationCenter([&selector] { selector.clearReverseLockCallback(); });
    }
    // Comes after the selection and the log, so the ending step is itself still suppressed and the
    // next gesture acts normally.
    if (phaseA == OSX_GestureStateEnded && selector.justReversed())
        selector.clearJustReversed();
    if (allTouchesUp(touches) && (action.isEmpty() || action == QLatin1String("no action")) && !isScrolling())
        finishOneShotAction();

    quint32 hidType = 0;
    OSX_GestureData eventData;
    Vector2D eventPoint = kNoCursorPoint;
    // The type, event data and point are filled in by reference; an action that sets none of them
    // leaves type 0 and no cursor point. previousPhase is still the last step's here.
    performGestureAction(hidType, eventData, eventPoint, touches, action, nameA, data, phaseA,
                         OSX_GestureState(state.previousPhase), tabletMode, web);

    // Copied after the dispatch, so that a record stored or released during it is taken into
    // account.
    const WithheldGesture record = copyWithheldGesture();
    if (record.state != WithheldGesture::None) {
        // While the same action and gesture go on, a withheld record holds the type at 0, and a
        // released one supplies its stored type and data once and is cleared. A different action
        // drops the record, but an empty one, as in a step with nothing to perform, leaves it
        // waiting.
        if (action == record.action && shown == record.gesture) {
            if (record.state == WithheldGesture::Released) {
                qDebug("Executing withheld gesture during active gesture");
                hidType = quint32(record.hidGestureType);
                eventData = record.eventData;
                clearWithheldGesture();
            } else {
                hidType = 0;
            }
        } else if (action != record.action && !action.isEmpty()) {
            qDebug().noquote() << QStringLiteral("Withheld gesture is now invalid. Action:") << action << shown;
            clearWithheldGesture();
        }
    }

    MultitouchEventGenerator* generator = multitouchEventGenerator();
    // Steps that change nothing are not posted: changed after changed with type 0 and no force
    // click is skipped, while changed to ended is posted even with type 0, so that the end is
    // seen.
    if (generator && (phaseA != state.previousPhase || hidType != 0 || eventData.forceClick)) {
        if (!touches.isEmpty())
            generator->postGestureEvent(&touches, int(hidType), eventPoint.x, eventPoint.y, eventData);
        else if (isContinuousAction(action))
            postSyntheticGestureTouches(nameA, qint32(hidType), data, eventData);
    }
    // After the post above, so the final event goes out before the gestures are closed.
    if (generator && touches.size() == 1 && touches.first().state == HXStylusUp)
        generator->endActiveGestures(&touches, eventPoint.x, eventPoint.y);

    // Stored last, since the phases, log, dispatch and posting test above all need the old values.
    // In a split change the second call compares against what the first one left here.
    state.previousPrimary = primary;
    state.previousSecondary = secondary;
    state.previousPhase = phaseA;
    state.lastShownGesture = shown;
    state.lastAction = action;
}
