#include "vorn-gestures/output/generators/multitoucheventgenerator10_8.h"

#include "platform/quartzevent.h"
#include "vorn-gestures/output/generators/scrollwheelevents.h"
#include "vorn-gestures/recognition/touchmaps.h"

namespace {
bool isBracketedType(int type)
{
    return type == kHidRotation || type == kHidScroll || type == kHidZoom;
}
}

MultitouchEventGenerator10_8::PersistentState& MultitouchEventGenerator10_8::state()
{
    static PersistentState persistent;
    return persistent;
}

MultitouchEventGenerator10_8::PersistentState& MultitouchEventGenerator10_9::state()
{
    static PersistentState persistent;
    return persistent;
}

void MultitouchEventGenerator10_8::postGestureEvent(const TouchMap* touchMap, int type, double x, double y,
                                                    OSX_GestureData data)
{
    const TouchMap touches = touchMap ? *touchMap : TouchMap();
    PersistentState& persistent = state();
    type = typeAfterLoneLift(touches, type);
    OSX_GestureData copy = data;
    const int previous = persistent.previousGestureType;
    const int posted = resolveGestureTransition(type, previous, copy, persistent.previousGestureData);
    if (previous != kHidNoGesture && posted != kHidNoGesture && posted != previous)
        endActiveGestures(&touches, x, y);
    for (const QuartzEvent& event : buildGestureEvents(touches, posted, x, y, copy))
        postAtHidEventTap(event);
    persistent.previousGestureType = type;
    persistent.previousGestureData = data;
}

int MultitouchEventGenerator10_8::resolveGestureTransition(int type, int previous, OSX_GestureData& copy,
                                                           const OSX_GestureData& previousData)
{
    if (isNewGestureType(type, previous)) {
        const bool active = theActiveTypes.contains(quint32(type));
        copy.phase = active ? 2 : 1;
        if (isBracketedType(type) && !active) {
            copy = OSX_GestureData();
            copy.gestureType = quint32(type);
            return kHidBeginGesture;
        }
        return type;
    }
    if (isGestureTypeEnded(type, previous)) {
        copy.phase = 4;
        if (isBracketedType(previous)) {
            copy = OSX_GestureData();
            return kHidEndGesture;
        }
        if (previous == kHidDockSwipe)
            copy.motion = previousData.motion;
        return previous;
    }
    if (type != kHidNoGesture)
        copy.phase = 2;
    return type;
}

QList<QuartzEvent> MultitouchEventGenerator10_8::buildGestureEvents(const TouchMap& touches, int type, double x,
                                                                    double y, OSX_GestureData data)
{
    PersistentState& persistent = state();
    QList<QuartzEvent> events;
    const quint64 timestamp = uptimeNanoseconds();
    const int last = persistent.lastBuiltType;
    const bool wantsScroll = involvesGestureType(kHidScroll, type, last, data);
    if (persistent.scrollJustEnded && (type == kHidDigitizer || type == kHidNoGesture))
        type = kHidScroll;
    EventFieldMap fields;
    QList<HidRecord> gestureRecords;
    if (wantsScroll || persistent.scrollJustEnded)
        gestureRecords.append(makeScrollRecord(fields, data, timestamp, type, last, persistent.scrollJustEnded));
    const bool dock = type == kHidDockSwipe;
    if (type == kHidNavigationSwipe || dock)
        appendSwipeRecords(gestureRecords, fields, data, timestamp, dock);
    insertGestureTypeFields(fields, type, data);
    const QList<HidRecord> records =
        layeredEventRecords(layout(), theContacts, touches, timestamp, type, last, data, gestureRecords);
    const QByteArray bytes = serialisedBaseEvent(kGestureEventType, timestamp, x, y)
                           + gesturePayload(block(timestamp, records), records);
    QuartzEvent event;
    if (!createEventFromData(bytes, &event))
        return events;
    if (dock)
        event.type = kDockEventType;
    const int effective = effectiveGestureType(type, last, data);
    if (effective != kHidNoGesture && !isBracketedType(effective) && effective != kHidZoomToggle) {
        if (isEndingStep(type, data))
            theActiveTypes.remove(quint32(effective));
        else
            theActiveTypes.insert(quint32(effective));
    }
    applyField133(fields, type, last, touches, persistent.scrollJustEnded);
    applyEventFields(event, fields);
    events.append(event);
    persistent.scrollJustEnded = last == kHidScroll && type == kHidEndGesture;
    persistent.lastBuiltType = type;
    return events;
}

HidRecord MultitouchEventGenerator10_8::makeScrollRecord(EventFieldMap& fields, OSX_GestureData& data,
                                                         quint64 timestamp, int type, int last, bool justEnded)
{
    const float c = data.deltaX * 6;
    quint32 options = 0x02000000;
    double x = 0, y = 0;
    if (type == kHidBeginGesture || last == kHidBeginGesture) {
        options = 0x01000000;
        x = c < 0 ? -1.0 : 1.0;
        data.phase = 1;
    } else if (type == kHidEndGesture || justEnded) {
        options = 0x04000000;
        data.phase = 4;
        if (type == kHidEndGesture)
            data.gestureType = kHidScroll;
    } else {
        x = double(qint32(c));
        y = double(qint32(data.deltaY * 6));
    }
    fields.insert(118, EventFieldValue::real(x));
    fields.insert(119, EventFieldValue::real(y));
    fields.insert(120, EventFieldValue::real(0.0));
    fields.insert(135, EventFieldValue::signedInt(0));
    const bool beginOrEnd = type == kHidBeginGesture || type == kHidEndGesture;
    fields.insert(132, EventFieldValue::signedInt(beginOrEnd && !scrollPhaseFieldOfBeginEnd() ? 0 : data.phase));
    return layoutXYRecord(layout(), kHidScroll, options, 1, x, y, timestamp);
}

void MultitouchEventGenerator10_8::appendSwipeRecords(QList<HidRecord>& records, EventFieldMap& fields,
                                                      const OSX_GestureData& data, quint64 timestamp, bool dock)
{
    const SwipeState swipe = state().swipes.smoothSwipeProgress(fields, data);
    records.append(swipeRecord(dock, swipe, data, timestamp));
    if (data.phase == 4)
        records.append(layoutXYRecord(layout(), kHidVelocity, 0, dock ? 2 : 1, double(swipe.releaseVelocity),
                                      double(swipe.releaseVelocity), timestamp));
}

void MultitouchEventGenerator10_8::endActiveGestures(const TouchMap* touchMap, double x, double y)
{
    const TouchMap touches = touchMap ? *touchMap : TouchMap();
    postEndedSteps(theActiveTypes.values(), [&](int type, const OSX_GestureData& ending) {
        return buildGestureEvents(touches, type, x, y, ending);
    });
    theActiveTypes.clear();
}

void MultitouchEventGenerator10_8::postScrollEvent(int dx, int dy, int phase, bool momentum, bool suppressEnd,
                                                   double vx, double vy, double x, double y)
{
    postContinuousScrollEvent(dx, dy, phase, momentum, suppressEnd, vx, vy, x, y);
}

// ---- the 10.8 layout ----

HidRecord MultitouchEventGenerator10_8::swipeRecord(bool dock, const SwipeState& swipe, const OSX_GestureData& data,
                                                    quint64 timestamp)
{
    HidRecord record = layoutHeader(layout(), 56, dock ? kHidDockSwipe : kHidNavigationSwipe,
                                    quint32(swipe.endPhase) << 24, 1, timestamp);
    record.u32(32, quint32(data.swipeDirection)).u16(36, quint16(data.motion)).u16(38, 3);
    record.i32(40, toFixed16(swipe.progress))
        .i32(44, toFixed16(float(swipe.positionX)))
        .i32(48, toFixed16(float(swipe.positionY)));
    return record;
}

QByteArray MultitouchEventGenerator10_8::block(quint64 timestamp, const QList<HidRecord>& records)
{
    HidRecord head(16);
    head.u64(0, timestamp).u32(8, records.first().readU32(16)).u32(12, quint32(records.size()));
    return head.bytes();
}

// ---- the 10.9 layout ----

HidRecord MultitouchEventGenerator10_9::swipeRecord(bool dock, const SwipeState& swipe, const OSX_GestureData& data,
                                                    quint64 timestamp)
{
    HidRecord record = layoutHeader(layout(), 40, dock ? kHidDockSwipe : kHidNavigationSwipe,
                                    quint32(swipe.endPhase) << 24, 1, timestamp);
    record.i32(16, toFixed16(float(swipe.positionX))).i32(20, toFixed16(float(swipe.positionY))).i32(24, toFixed16(0));
    record.u32(28, quint32(data.swipeDirection)).u16(32, quint16(data.motion)).u16(34, 3);
    record.i32(36, toFixed16(swipe.progress));
    return record;
}

QByteArray MultitouchEventGenerator10_9::block(quint64 timestamp, const QList<HidRecord>& records)
{
    HidRecord head(36);
    head.u64(0, timestamp).u64(8, timestamp).u32(16, 0x520).u32(20, 1);
    head.u32(24, records.first().readU32(8)).u32(28, 0).u32(32, quint32(records.size()));
    return head.bytes();
}
