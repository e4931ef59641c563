#pragma once

// The action performers that the dispatch calls, one call per gesture step on the event-posting
// thread. Pointer actions queue mouse records; the trackpad actions choose the HID gesture type of
// the step and fill its event data, which the gesture step hands to the generator; the others
// post a key, a look-up or drive the screen zoom and pan. The dispatch hands each call the
// options of the step's action. Phases: 1 began, 2 changed, 4 ended.

#include "vorn-gestures/output/actionoptions.h"
#include "vorn-gestures/output/osxgesturedata.h"
#include "vorn-gestures/recognition/gesturerecords.h"
#include "vorn-gestures/recognition/osxgesturestate.h"

#include <QList>
#include <QString>

// The button of the gesture's "click using" option: 0 left (also for any other text), 1 right,
// 2 middle.
int clickUsingButton(const ActionOptions& options);
void performClick(const QString& gesture, int tabletMode, const ActionOptions& options, const HXGestureData& data);
void performDoubleClick(const QString& gesture, int tabletMode, const ActionOptions& options,
                        const HXGestureData& data);
// Replays and empties movementBeforeDetection at the began step when the gesture's option asks.
void performClickAndDrag(OSX_GestureData& eventData, QList<Vector2D>& movementBeforeDetection,
                         const TouchMap& touches, OSX_GestureState state, int tabletMode,
                         const HXGestureData& data, const ActionOptions& options);
void performMoveMouseCursor(const QString& gesture, OSX_GestureState state, int tabletMode,
                            const ActionOptions& options, const HXGestureData& data);

// The factor of the gesture's "speed" option between minFactor (speed 1) and maxFactor (speed 100),
// 1 at the gesture's default speed.
double speedFactor(const QString& gesture, const ActionOptions& options, double minFactor, double maxFactor);
void performScroll(quint32& type, OSX_GestureData& eventData, const Vector2D& position, const QString& gesture,
                   OSX_GestureState state, const ActionOptions& options, const HXGestureData& data);
void performRotate(quint32& type, OSX_GestureData& eventData, const QString& gesture, OSX_GestureState state,
                   int tabletMode, const ActionOptions& options, const HXGestureData& data);
void performZoom(quint32& type, OSX_GestureData& eventData, const QString& gesture, OSX_GestureState state,
                 int tabletMode, const ActionOptions& options, const HXGestureData& data);
void performSwipeBetweenSpaces(quint32& type, OSX_GestureData& eventData, int& motion, const QString& gesture,
                               OSX_GestureState state, OSX_GestureState previousState, const HXGestureData& data,
                               int lastSwipeDirection, const ActionOptions& options, int gestureType);
void performDesktopLaunchpad(quint32& type, OSX_GestureData& eventData, OSX_GestureState state,
                             const HXGestureData& data);

void performKeystroke(int tabletMode, const ActionOptions& options);
void performLookUpInDictionary(const TouchMap& touches, const QString& gesture, int tabletMode,
                               const HXGestureData& data);
void performZoomScreen(const TouchMap& touches, const QString& gesture, OSX_GestureState state,
                       const ActionOptions& options, const HXGestureData& data);
void performPanScreen(const TouchMap& touches, const QString& gesture, OSX_GestureState state);
