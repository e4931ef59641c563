#pragma once

// The gesture engine of the event-posting thread: for each touch entry the output mode of its
// touch sequence (iOS Simulator, simple touch mode for painting applications, gestures with or
// without web-browser behaviour), the preparation of a gesture-mode update (no actions in API-only
// mode, momentum and panning stopped by a new finger, the split of a change of gesture), and one
// gesture step: names and phases, the action, its log, the Notification Center reverse lock, the
// dispatch, the withheld-gesture check and the trackpad event for the generator. The entry point,
// handleTouchEntry, is declared with the worker's hook.

#include "vorn-gestures/engine/actionselection.h"
#include "vorn-gestures/output/actionoptions.h"
#include "vorn-gestures/recognition/gesturerecords.h"
#include "vorn-gestures/shell/hxpreftype.h"

#include <QList>
#include <QString>
#include <QVariant>

void handleGestureEvent(const TouchMap& touches, HXGestureType type, HXGestureState state, int tabletMode,
                        bool webBrowserMode, const HXGestureData& data);
void handleRecognisedGesture(const TouchMap& touches, HXGestureType type, int tabletMode, bool suppressTaps,
                             bool webBrowserMode, const HXGestureData& data);
// Simple touch mode: the first contact drives the left button.
void paintingAppTouchStep(const TouchMap& touches, int tabletMode);

// The points of the dragging finger collected while no gesture is recognised; the click-and-drag
// action replays and empties them.
QList<Vector2D>& dragFingerTrail();

// What the last completed gesture step left, for the withheld-gesture release.
struct EngineStepState
{
    QString lastShownGesture;
    QString lastAction;
    int previousPhase = 0;
};
EngineStepState engineStepState();

// The engine's action selector (the event-posting thread's), and an action option through its
// web-browser overrides.
ActionSelector& engineActionSelector();
QVariant engineActionOption(const QString& gesture, const QString& option, HXPrefType type, bool webBrowserMode);
// The gesture's action options as the performers take them.
ActionOptions engineActionOptions(const QString& gesture, bool webBrowserMode);

// Back to the state at program load, for tests.
void resetGestureEngine();
