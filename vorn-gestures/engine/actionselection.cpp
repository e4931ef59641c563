/*
 * Turns a step's gesture names into an action name, then lets filters replace or empty it.
 * resolveGestureAction tries the Control-key forcing first and hands the rest to
 * selectGestureAction, which asks the reverse lock, then the sequence latch, then the web-browser
 * table, and last the stored preferences. Latch, lock and forced action live in the selector
 * between steps, so the outcome depends on the order in which steps arrive. An empty primary name
 * ends the latch, while the lock outlives it until a reversal or a queued release.
 */
#include "vorn-gestures/engine/actionselection.h"

#include "vorn-gestures/engine/gesturevocabulary.h"
#include "vorn-gestures/shell/shelldesktop.h"
#include "vorn-gestures/shell/shellkeyboards.h"
#include "vorn-gestures/shell/shellpreferences.h"

#include "evk/evkcommon/tsanannotations.h"

#include <QMetaObject>

namespace {
const char kDisableSmartZoom[] = "gesture web browser disable smart zoom";

// Either name is the gesture, at the phase.
bool eitherAt(const QString& primary, OSX_GestureState primaryPhase, const QString& secondary,
              OSX_GestureState secondaryPhase, OSX_GestureState phase, const char* gesture)
{
    // Each name is tested with its own phase, so a secondary that begins while the primary is
    // already changing still counts as beginning.
    return (primaryPhase == phase && primary == QLatin1String(gesture))
           || (secondaryPhase == phase && secondary == QLatin1String(gesture));
}

struct OptionOverride
{
    const char* gesture;
    const char* option;
    QVariant value;
};

// The table is built on the first call and then shared; webBrowserActionOption takes the first
// entry whose gesture and option both match.
const QList<OptionOverride>& webBrowserOptions()
{
    static const QList<OptionOverride> overrides = {
        {"tap", "click nearest", true},
        {"tap", "click using", QStringLiteral("click using left button")},
        {"press", "click using", QStringLiteral("click using left button")},
        {"drag", "scroll direction natural", true},
    };
    return overrides;
}
}

// A forced step returns before the three flags and latchedName are written, so the caller must
// initialise them, as handleRecognisedGesture does.
QString ActionSelector::resolveGestureAction(const QString& primary, const QString& secondary, OSX_GestureState primaryPhase,
                                             OSX_GestureState secondaryPhase, bool webBrowserMode, bool& usedSecondary,
                                             bool& reversal, bool& notReversal, QString& latchedName)
{
    const auto at = [&](OSX_GestureState phase, const char* gesture) {
        return eitherAt(primary, primaryPhase, secondary, secondaryPhase, phase, gesture);
    };
    // Control is looked at only in the beginning step; pressing or releasing it later neither
    // starts nor stops the forcing. If both gestures begin in one step, the second test wins and
    // the action is "zoom screen".
    if (at(OSX_GestureStateBegan, "two finger drag") && ShellDesktop::instance().isControlKeyDown())
        theForcing = QStringLiteral("pan screen");
    if (at(OSX_GestureStateBegan, "pinch and spread") && ShellDesktop::instance().isControlKeyDown())
        theForcing = QStringLiteral("zoom screen");
    if (!theForcing.isEmpty()) {
        // Copied before the clearing below, which would otherwise leave the ending step without
        // its action.
        const QString action = theForcing;
        // The ending step still performs the forced action.
        if ((theForcing == QLatin1String("pan screen") && at(OSX_GestureStateEnded, "two finger drag"))
            || (theForcing == QLatin1String("zoom screen") && at(OSX_GestureStateEnded, "pinch and spread")))
            theForcing.clear();
        return action;
    }
    return selectGestureAction(primary, secondary, webBrowserMode, usedSecondary, reversal, notReversal, latchedName);
}

QString ActionSelector::selectGestureAction(const QString& primary, const QString& secondary, bool webBrowserMode,
                                            bool& usedSecondary, bool& reversal, bool& notReversal, QString& latchedName)
{
    // Reset on each call, so a flag left from an earlier step cannot be taken for this step's
    // result.
    usedSecondary = reversal = notReversal = false;
    // A step without a primary name yields nothing even if a secondary exists, and it frees the
    // latch for the next reversible gesture.
    if (primary.isEmpty()) {
        theSequenceLatch.clear();
        return QString();
    }
    // A name without a reverse leaves the latch empty, so such gestures go on to the web-browser
    // table or the preferences. Once set, the latch is not replaced by later names.
    if (theSequenceLatch.isEmpty() && !reverseGesture(primary).isEmpty())
        theSequenceLatch = primary;
    if (theLock.active) {
        latchedName = theLock.gesture;
        // Either name may release the lock. The test for an empty reverse keeps an empty secondary
        // from matching a gesture that has none.
        if (!theLock.reverse.isEmpty() && (primary == theLock.reverse || secondary == theLock.reverse)) {
            reversal = true;
            usedSecondary = secondary == theLock.reverse;
            // finishReverseLock empties theLock.action, so the action is copied first.
            const QString action = theLock.action;
            finishReverseLock();
            return action;
        }
        // Names that are neither the reverse, the locked gesture nor ignored fall through to the
        // latch rules below.
        if (primary == theLock.gesture || theLock.ignored.contains(primary)) {
            notReversal = true;
            return QString();
        }
    } else if (theLock.justReversed) {
        notReversal = true;
        return QString();
    }
    if (!theSequenceLatch.isEmpty()) {
        latchedName = theSequenceLatch;
        return latchedGestureAction(primary, theSequenceLatch, reversal, notReversal);
    }
    if (webBrowserMode)
        return webBrowserGestureAction(primary, secondary, usedSecondary);
    return ShellPreferences::instance().getGestureActionPreference(primary);
}

// With G latched and R its reverse, G yields its own preference, R yields the system action of G's
// preference rather than R's own, and a third name yields nothing. The reversal flag can be set
// with an empty action, when G's action has no system action name.
QString ActionSelector::latchedGestureAction(const QString& gesture, const QString& latched, bool& reversal, bool& notReversal)
{
    if (gesture == latched)
        return ShellPreferences::instance().getGestureActionPreference(latched);
    if (gesture == reverseGesture(latched)) {
        reversal = true;
        return systemGestureActionName(ShellPreferences::instance().getGestureActionPreference(latched));
    }
    notReversal = true;
    return QString();
}

const QMap<QString, QString>& ActionSelector::webBrowserActions()
{
    const bool smartZoomDisabled =
        ShellPreferences::instance().getBooleanPreference(QString::fromLatin1(kDisableSmartZoom), false);
    // The empty optional differs from both true and false, so the first call builds the map; later
    // calls rebuild it only when the preference has changed.
    if (theWebBrowserSmartZoomDisabled != smartZoomDisabled) {
        theWebBrowserActions = {
            {QStringLiteral("tap"), QStringLiteral("click")},
            {QStringLiteral("press"), QStringLiteral("click and drag")},
            {QStringLiteral("drag"), QStringLiteral("scroll")},
            {QStringLiteral("pinch and spread"), QStringLiteral("zoom")},
            {QStringLiteral("double tap"), smartZoomDisabled ? QStringLiteral("no action") : QStringLiteral("smart zoom")},
        };
        theWebBrowserSmartZoomDisabled = smartZoomDisabled;
    }
    return theWebBrowserActions;
}

// The primary name wins when both are in the table. A match by the secondary sets usedSecondary,
// by which the caller picks the phase and the name to log; without a match the primary's
// preference applies.
QString ActionSelector::webBrowserGestureAction(const QString& gesture, const QString& secondary, bool& usedSecondary)
{
    const QMap<QString, QString>& actions = webBrowserActions();
    if (actions.contains(gesture))
        return actions.value(gesture);
    if (actions.contains(secondary)) {
        usedSecondary = true;
        return actions.value(secondary);
    }
    return ShellPreferences::instance().getGestureActionPreference(gesture);
}

QVariant ActionSelector::getEngineActionOption(const QString& gesture, const QString& option, HXPrefType type,
                                               bool webBrowserMode)
{
    if (webBrowserMode)
        return webBrowserActionOption(gesture, option, type);
    return ShellPreferences::instance().getActionOptionPreference(gesture, option, type, QVariant());
}

QVariant ActionSelector::webBrowserActionOption(const QString& gesture, const QString& option, HXPrefType type)
{
    for (const OptionOverride& entry : webBrowserOptions()) {
        if (gesture == QLatin1String(entry.gesture) && option == QLatin1String(entry.option))
            return preferenceValueAs(entry.value, type);
    }
    return ShellPreferences::instance().getActionOptionPreference(gesture, option, type, QVariant());
}

void ActionSelector::suppressTapWhileScrolling(bool stoppedScrolling, const QString& gesture, QString& action,
                                               QString& description)
{
    if (stoppedScrolling && isTapGesture(gesture)) {
        description = QStringLiteral("None (suppressed by scrolling or panning)");
        action.clear();
    }
}

void ActionSelector::suppressOverToolbar(bool overToolbar, const TouchMap& touches, QString& action, QString& description)
{
    if (!overToolbar)
        return;
    // A lone touch loses whatever action it had, while several touches lose only a click action
    // and may still scroll or zoom.
    if (touches.size() == 1) {
        description = QStringLiteral("None (single touch occurred over a VORN toolbar)");
        action.clear();
    } else if (isClickAction(action)) {
        description = QStringLiteral("None (mouse event occurred over a VORN toolbar)");
        action.clear();
    }
}

// Called after the other two filters, so a result of 1 sets "click" even if one of them has
// emptied the action. Other results leave the action alone unless they denote a modifier key.
void ActionSelector::keyboardViewerTapAction(int type, const HXGestureData& data, QString& action, QString& description)
{
    if (type != HXGestureTap)
        return;
    const KeyboardViewerTapResult result =
        ShellKeyboards::instance().handleKeyboardViewerTap(data.startPixel1.toPoint());
    if (result == 1) {
        description = QStringLiteral("Click in Keyboard Viewer");
        action = QStringLiteral("click");
    } else if (isKeyboardViewerModifierKey(result)) {
        description = QStringLiteral("Click Keyboard Viewer modifier key");
        action.clear();
    }
}

void ActionSelector::setReverseLock(const QString& gesture, const QString& action)
{
    clearReverseLock();
    theLock.active = true;
    theLock.gesture = gesture;
    theLock.reverse = reverseGesture(gesture);
    theLock.action = systemGestureActionName(action);
    theLock.ignored = edgeSwipeBaseGestures(gesture);
}

// justReversed is left as it is: a queued release may arrive after a reversal and must not end the
// suppression early. The gesture name also stays, but is not read while active is false.
void ActionSelector::clearReverseLock()
{
    theLock.active = false;
    theLock.reverse.clear();
    theLock.action.clear();
    theLock.ignored.clear();
}

void ActionSelector::finishReverseLock()
{
    clearReverseLock();
    theLock.justReversed = true;
}

void ActionSelector::clearReverseLockCallback()
{
    // The queued call goes through Qt's event queue, which ThreadSanitizer cannot see.
    [[maybe_unused]] static const char handOver = 0;
    // Only the address of handOver matters, as the tag that pairs this mark with the one in the
    // lambda. It must come before the call is queued, since the lambda may run at once on the
    // other thread.
    EVK_HAPPENS_BEFORE(&handOver);
    QMetaObject::invokeMethod(
        this,
        [this] {
            EVK_HAPPENS_AFTER(&handOver);
            clearReverseLock();
        },
        Qt::QueuedConnection);
}
