#pragma once

// Which action a gesture step performs, from its primary and secondary names: the user's
// choice, with the rules that make a touch screen behave like a trackpad. Control held when a
// two-finger drag or a pinch begins pans or zooms the screen for the whole gesture; within one
// gesture only the first reversible name and its reverse act (the reverse repeats the first's
// system action, so three fingers up and then down open and close Mission Control); a reverse
// lock set by "notification center" holds until its reverse gesture or Notification Center's
// closing; web-browser mode has fixed actions for some gestures.
//
// One selector serves the event-posting thread and lives in it; only the Notification Center
// callback comes from another thread, and it hands its work to the selector's thread.

#include "vorn-gestures/recognition/gesturerecords.h"
#include "vorn-gestures/recognition/osxgesturestate.h"
#include "vorn-gestures/shell/hxpreftype.h"

#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariant>

#include <optional>

class ActionSelector : public QObject
{
public:
    // The action of a step, or empty. usedSecondary: it came from the secondary name; reversal:
    // the step reverses the latched or locked gesture; notReversal: the step is explicitly not its
    // reversal (the action is then empty). latchedName receives the gesture the decision referred
    // to and is left alone otherwise.
    QString resolveGestureAction(const QString& primary, const QString& secondary, OSX_GestureState primaryPhase,
                                 OSX_GestureState secondaryPhase, bool webBrowserMode, bool& usedSecondary, bool& reversal,
                                 bool& notReversal, QString& latchedName);
    // The part of resolveGestureAction after the Control-key forcing.
    QString selectGestureAction(const QString& primary, const QString& secondary, bool webBrowserMode, bool& usedSecondary,
                                bool& reversal, bool& notReversal, QString& latchedName);
    QString latchedGestureAction(const QString& gesture, const QString& latched, bool& reversal, bool& notReversal);
    QString webBrowserGestureAction(const QString& gesture, const QString& secondary, bool& usedSecondary);

    // An action option, through the web-browser overrides in that mode; otherwise (and for an
    // option they lack) the stored option or its defaults.
    QVariant getEngineActionOption(const QString& gesture, const QString& option, HXPrefType type, bool webBrowserMode);
    QVariant webBrowserActionOption(const QString& gesture, const QString& option, HXPrefType type);

    // Filters of a step's action: a tap in a touch sequence that stopped scroll momentum or
    // panning, a touch over one of the driver's toolbars, a tap on the Keyboard Viewer. Each
    // changes action and description only when it applies.
    void suppressTapWhileScrolling(bool stoppedScrolling, const QString& gesture, QString& action, QString& description);
    void suppressOverToolbar(bool overToolbar, const TouchMap& touches, QString& action, QString& description);
    void keyboardViewerTapAction(int type, const HXGestureData& data, QString& action, QString& description);

    // The reverse lock of a gesture that performed action: only its reverse releases it (and
    // performs the action's system action again), while the gesture itself and its edge-swipe
    // base do nothing.
    void setReverseLock(const QString& gesture, const QString& action);
    bool isReverseLockActive() const { return theLock.active; }
    // Set when a reversal released the lock: actions are suppressed until the gesture ends.
    bool justReversed() const { return theLock.justReversed; }
    void clearJustReversed() { theLock.justReversed = false; }
    void clearReverseLock();
    void finishReverseLock();
    // For Notification Center's observer, on the main thread: the release is queued to the
    // selector's own thread, so that only that thread touches the lock.
    void clearReverseLockCallback();

private:
    struct ReverseLock
    {
        bool active = false;
        bool justReversed = false;
        QString gesture;
        QString reverse;
        QString action;
        QSet<QString> ignored;
    };

    const QMap<QString, QString>& webBrowserActions();

    ReverseLock theLock;
    QString theSequenceLatch; // the first reversible primary name since a step without one
    QString theForcing;       // "pan screen" or "zoom screen" while a forced gesture lasts
    QMap<QString, QString> theWebBrowserActions;
    std::optional<bool> theWebBrowserSmartZoomDisabled; // what the map was built with
};
