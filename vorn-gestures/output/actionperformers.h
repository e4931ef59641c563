#pragma once

// The action performers that the dispatch calls, one call per gesture step on the event-posting
// thread. Pointer actions queue mouse records; the trackpad actions choose the HID gesture type of
// the step and fill its event data, which the gesture step hands to the generator; the others
// post a key, a look-up or drive the screen zoom and pan. Options are read through the
// web-browser overrides in web-browser mode. Phases: 1 began, 2 changed, 4 ended.

#include "vorn-gestures/output/osxgesturedata.h"
#include "vorn-gestures/recognition/gesturerecords.h"
#include "vorn-gestures/recognition/osxgesturestate.h"

#include <QList>
#include <QString>

// The button of the gesture's "click using" option: 0 left (also for any other text), 1 right,
// 2 middle.
int clickUsingButton(const QString& gesture, bool webMode);
void performClick(const QString& gesture, int tabletMode, bool webMode, const HXGestureData& data);
void performDoubleClick(const QString& gesture, int tabletMode, bool webMode, const HXGestureData& data);
// Replays and empties movementBeforeDetection at the began step when the gesture's option asks.
void performClickAndDrag(OSX_GestureData& eventData, QList<Vector2D>& movementBeforeDetection,
                         const TouchMap& touches, const QString& gesture, OSX_GestureState state, int tabletMode,
                         const HXGestureData& data, bool webMode);
void performMoveMouseCursor(const QString& gesture, OSX_GestureState state, int tabletMode, bool webMode,
                            const HXGestureData& data);

// The factor of the gesture's "speed" option between minFactor (speed 1) and maxFactor (speed 100),
// 1 at the gesture's default speed.
double speedFactor(const QString& gesture, bool webMode, double minFactor, double maxFactor);
void performScroll(quint32& type, OSX_GestureData& eventData, const Vector2D& position, const QString& gesture,
                   OSX_GestureState state, bool webMode, const HXGestureData& data);
void performRotate(quint32& type, OSX_GestureData& eventData, const QString& gesture, OSX_GestureState state,
                   int tabletMode, bool webMode, const HXGestureData& data);
void performZoom(quint32& type, OSX_GestureData& eventData, const QString& gesture, OSX_GestureState state,
                 int tabletMode, bool webMode, const HXGestureData& data);
void performSwipeBetweenSpaces(quint32& type, OSX_GestureData& eventData, int& motion, const QString& gesture,
                               OSX_GestureState state, OSX_GestureState previousState, const HXGestureData& data,
                               int lastSwipeDirection, bool webMode, int gestureType);
void performNavigateBetweenPages(quint32& type, OSX_GestureData& eventData, const TouchMap& touches, int& motion,
                                 const QString& gesture, const HXGestureData& data, OSX_GestureState state,
                                 OSX_GestureState previousState, int lastSwipeDirection, bool webMode);
void performDesktopLaunchpad(quint32& type, OSX_GestureData& eventData, OSX_GestureState state,
                             const HXGestureData& data);

void performKeystroke(const QString& gesture, int tabletMode, bool webMode);
void performLookUpInDictionary(const TouchMap& touches, const QString& gesture, int tabletMode,
                               const HXGestureData& data);
void performZoomScreen(const TouchMap& touches, const QString& gesture, OSX_GestureState state, bool webMode,
                       const HXGestureData& data);
void performPanScreen(const TouchMap& touches, const QString& gesture, OSX_GestureState state);
