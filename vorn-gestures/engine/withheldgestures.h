#pragma once

// Trackpad events posted without the live touches of a step: the swipe that waits for its window
// to come to the front withholds its event and the activation's callback releases it (into the
// same gesture while it still runs, or at once with the stored touches), and a continuous action
// whose step has no touches (a tap-like gesture, reported after the lift) gets contacts made from
// the gesture record's start points. Event-posting thread.

#include "vorn-gestures/output/osxgesturedata.h"
#include "vorn-gestures/recognition/gesturerecords.h"

#include <QList>
#include <QString>

void withholdGesture(const TouchMap& touches, const QString& action, const QString& gesture, qint32 hidGestureType,
                     const HXGestureData& data, const OSX_GestureData& eventData);
// The activation callback of a withholding swipe.
void executeWithheldGesture();
void postSyntheticGestureTouches(const QString& gesture, qint32 hidGestureType, const HXGestureData& data,
                                 const OSX_GestureData& eventData);
// The touches once pressed with the type and once lifted with type 0, at their centroid.
void postTouchesDownAndUp(TouchMap touches, qint32 hidGestureType, const OSX_GestureData& eventData);
