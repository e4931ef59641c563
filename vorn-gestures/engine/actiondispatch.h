#pragma once

// The dispatch of one gesture step's action: whether the cursor first jumps to the gesture, then
// exactly one performer or system primitive. Continuous actions hand back the HID gesture type
// and the data of the trackpad event that the gesture step posts. Also the withheld-gesture
// record. Event-posting thread, except where a lock is named.

#include "vorn-gestures/output/osxgesturedata.h"
#include "vorn-gestures/recognition/gesturerecords.h"
#include "vorn-gestures/recognition/osxgesturestate.h"

#include <QString>

#include <cfloat>

// The cursor point of an action that does not reposition the cursor.
inline constexpr Vector2D kNoCursorPoint{DBL_MAX, DBL_MAX, false};

void performGestureAction(quint32& hidGestureType, OSX_GestureData& eventData, Vector2D& cursorPoint,
                          const TouchMap& touches, const QString& action, const QString& gesture,
                          const HXGestureData& data, OSX_GestureState phase, OSX_GestureState previousPhase,
                          int tabletMode, bool webBrowserMode);
// The point the cursor goes to (posted at phase 1 for the moving actions), or kNoCursorPoint.
Vector2D repositionCursorForGesture(const TouchMap& touches, const QString& gesture, const QString& action,
                                    OSX_GestureState phase, int tabletMode, bool webBrowserMode,
                                    const HXGestureData& data);
void moveCursorToGesture(const TouchMap& touches, const QString& gesture, int tabletMode, const HXGestureData& data);

// The swipe axis and the last swipe direction that the dispatch keeps across steps.
int dispatchSwipeMotion();
int dispatchLastSwipeDirection();

// The step withheld by a swipe that waits for its window to come to the front. Guarded by its own
// mutex and copied whole.
struct WithheldGesture
{
    enum State { None = 0, Withheld = 1, Released = 2 };
    qint32 state = None;
    TouchMap touches;
    QString action;
    QString gesture;
    HXGestureData data;
    qint32 hidGestureType = 0;
    OSX_GestureData eventData;
};
WithheldGesture copyWithheldGesture();
void storeWithheldGesture(const WithheldGesture& record);
void clearWithheldGesture();
