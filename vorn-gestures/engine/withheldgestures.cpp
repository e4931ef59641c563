#include "vorn-gestures/engine/withheldgestures.h"

#include "vorn-gestures/engine/actiondispatch.h"
#include "vorn-gestures/engine/gestureengine.h"
#include "vorn-gestures/output/eventposting.h"
#include "vorn-gestures/recognition/gesturerecordops.h"

#include <QtDebug>

void withholdGesture(const TouchMap& touches, const QString& action, const QString& gesture, qint32 hidGestureType,
                     const HXGestureData& data, const OSX_GestureData& eventData)
{
    WithheldGesture record;
    record.state = WithheldGesture::Withheld;
    record.touches = touches;
    record.action = action;
    record.gesture = gesture;
    record.data = data;
    record.hidGestureType = hidGestureType;
    record.eventData = eventData;
    storeWithheldGesture(record);
}

void executeWithheldGesture()
{
    WithheldGesture record = copyWithheldGesture();
    const EngineStepState engine = engineStepState();
    if (record.action == engine.lastAction && engine.lastShownGesture == record.gesture && engine.previousPhase == 2) {
        record = copyWithheldGesture();
        record.state = WithheldGesture::Released;
        storeWithheldGesture(record);
        return;
    }
    if (!engine.lastAction.isEmpty()) {
        qDebug("Withheld gesture is now invalid during execution");
        return;
    }
    qDebug("Executing withheld gesture without active gesture");
    postTouchesDownAndUp(record.touches, record.hidGestureType, record.eventData);
    clearWithheldGesture();
}

void postSyntheticGestureTouches(const QString& gesture, qint32 hidGestureType, const HXGestureData& data,
                                 const OSX_GestureData& eventData)
{
    TouchMap touches;
    const QList<TapContactPoint> points = tapContactPoints(gesture, data);
    for (int id = 0; id < points.size(); ++id) {
        HXStylus contact;
        contact.position = points[id].position;
        contact.screenPosition = points[id].screenPosition;
        touches.insert(id, contact);
    }
    postTouchesDownAndUp(touches, hidGestureType, eventData);
}

void postTouchesDownAndUp(TouchMap touches, qint32 hidGestureType, const OSX_GestureData& eventData)
{
    MultitouchEventGenerator* generator = multitouchEventGenerator();
    if (touches.isEmpty()) {
        qDebug("Error: trying to post OS X touch event without any usable touch data");
        return;
    }
    Vector2D sum = kZeroVector;
    for (HXStylus& contact : touches) {
        contact.state = HXStylusDown;
        sum += contact.screenPosition;
    }
    const Vector2D centroid = sum * (1.0 / touches.size());
    if (!generator)
        return;
    generator->postGestureEvent(&touches, hidGestureType, centroid.x, centroid.y, eventData);
    for (HXStylus& contact : touches)
        contact.state = HXStylusUp;
    generator->postGestureEvent(&touches, 0, centroid.x, centroid.y, eventData);
}
