/*
 * Builds and posts the gesture events of macOS 10.10 and later. postGestureEvent compares the
 * requested type with the previous one, settles the phase and the type to post, ends conflicting
 * gestures and passes the step to buildGestureEvents. That method collects sub-records and event
 * fields side by side, wraps the records in a block and a serialised base event, and then sets the
 * fields on the resulting event. What must outlast a step lies in two places: the PersistentState
 * from state(), shared by the objects of a class, and theActiveTypes, which belongs to one object.
 */
#include "vorn-gestures/output/generators/multitoucheventgenerator10_10.h"

#include "platform/quartzevent.h"
#include "vorn-gestures/output/generators/scrollwheelevents.h"
#include "vorn-gestures/recognition/geometry.h"
#include "vorn-gestures/recognition/touchmaps.h"

#include <cmath>

namespace {
constexpr int kBlockSize = 28;
constexpr quint32 kBlockMarker = 0x520;

quint32 phaseWord(qint32 phase)
{
    // The phase goes into the top byte: 4 becomes 0x04000000. buildGestureEvents shifts it back by
    // 24 to fill field 132 of the force event.
    return quint32(phase) << 24;
}

// The sub-record header: size, type, phase word, byte 12.
HidRecord subRecord(int size, int type, quint32 phase, quint8 byte12 = 1)
{
    // The header takes 16 bytes, so callers place their own words from offset 16 on and must pass
    // a size that covers them.
    HidRecord record(size);
    record.u32(0, quint32(size)).u32(4, quint32(type)).u32(8, phase).u8(12, byte12);
    return record;
}

QByteArray block(quint64 timestamp, const QList<HidRecord>& records)
{
    HidRecord head(kBlockSize);
    head.u64(0, timestamp).u32(8, kBlockMarker).u32(12, 1);
    // Offset 8 is the phase word written by subRecord, so the block repeats the phase of the first
    // record. The order in which records are appended therefore matters.
    head.u32(16, records.isEmpty() ? 0 : records.first().readU32(8)).u32(20, 0).u32(24, quint32(records.size()));
    return head.bytes();
}

QByteArray frame(quint64 timestamp, double x, double y, const QList<HidRecord>& records)
{
    return serialisedBaseEvent(kGestureEventType, timestamp, x, y) + gesturePayload(block(timestamp, records), records);
}

// The scale or rotation record of a step: began, ended or changed by the data's phase.
HidRecord amountRecord(int type, const OSX_GestureData& data, double value)
{
    // A phase other than 1 or 4 counts as changed. An ended record carries 0 instead of the last
    // amount.
    const quint32 phase = data.phase == 1 ? phaseWord(1) : data.phase == 4 ? phaseWord(4) : phaseWord(2);
    HidRecord record = subRecord(28, type, phase);
    record.i32(24, data.phase == 4 ? 0 : toFixed16(value));
    return record;
}

void appendSwipe(SwipeSmoother& smoother, QList<HidRecord>& records, EventFieldMap& fields, const OSX_GestureData& data,
                 bool dock)
{
    // Reserves the swipe's place in the list; the finished record replaces the empty one once the
    // smoother has delivered its values.
    const int index = records.size();
    records.append(HidRecord(40));
    const SwipeState swipe = smoother.smoothSwipeProgress(fields, data);
    HidRecord record = subRecord(40, dock ? kHidDockSwipe : kHidNavigationSwipe, quint32(swipe.endPhase) << 24);
    record.i32(16, toFixed16(float(swipe.positionX)))
        .i32(20, toFixed16(float(swipe.positionY)))
        .i32(24, toFixed16(0))
        .u32(28, quint32(data.swipeDirection))
        .u16(32, quint16(data.motion))
        .u16(34, dock ? 3 : 5)
        .i32(36, toFixed16(swipe.progress));
    records[index] = record;
    // Only an ending swipe is followed by a velocity record, with the same release velocity in x
    // and y.
    if (data.phase != 4)
        return;
    HidRecord velocity = subRecord(28, kHidVelocity, 0, dock ? 2 : 1);
    velocity.i32(16, toFixed16(swipe.releaseVelocity)).i32(20, toFixed16(swipe.releaseVelocity)).i32(24, toFixed16(0));
    records.append(velocity);
}

void appendScrollRecord(QList<HidRecord>& records, EventFieldMap& fields, const OSX_GestureData& data, int type)
{
    // A begin sends just a direction, -1 or 1 in x with 0 counting as 1, and an end sends zeros.
    // In between, the delta times 6 is cut to a whole number: 1.3 gives 7.8 and so 7, while 0.1
    // gives 0.6 and so 0.
    const float s = data.deltaX * 6;
    double x = 0, y = 0;
    quint32 phase = phaseWord(2);
    if (data.phase == 1) {
        phase = phaseWord(1);
        x = s < 0 ? -1.0 : 1.0;
    } else if (data.phase == 4) {
        phase = phaseWord(4);
    } else {
        x = double(qint32(s));
        y = double(qint32(data.deltaY * 6));
    }
    HidRecord record = subRecord(28, kHidScroll, phase);
    record.i32(16, toFixed16(x)).i32(20, toFixed16(y)).i32(24, 0);
    records.append(record);
    // The fields repeat the record's values, so both have to be changed together.
    fields.insert(118, EventFieldValue::real(x));
    fields.insert(119, EventFieldValue::real(y));
    fields.insert(120, EventFieldValue::real(0.0));
    fields.insert(135, EventFieldValue::signedInt(0));
    fields.insert(132, EventFieldValue::signedInt(type == kHidBeginGesture || type == kHidEndGesture ? 0 : data.phase));
}

bool isZoomOrRotation(int type)
{
    return type == kHidZoom || type == kHidRotation;
}
}

MultitouchEventGenerator10_10::PersistentState& MultitouchEventGenerator10_10::state()
{
    // Lives until the process ends and is shared by all objects of the class. Each subclass
    // overrides state() with a static of its own; without that it would use this one.
    static PersistentState persistent;
    return persistent;
}

MultitouchEventGenerator10_10::PersistentState& MultitouchEventGenerator10_11::state()
{
    static PersistentState persistent;
    return persistent;
}

MultitouchEventGenerator10_10::PersistentState& MultitouchEventGenerator10_12::state()
{
    static PersistentState persistent;
    return persistent;
}

void MultitouchEventGenerator10_10::postGestureEvent(const TouchMap* touchMap, int type, double x, double y,
                                                     OSX_GestureData data)
{
    const TouchMap touches = touchMap ? *touchMap : TouchMap();
    PersistentState& persistent = state();
    type = typeAfterLoneLift(touches, type);
    const int previous = persistent.previousGestureType;
    OSX_GestureData copy = data;
    int posted = type;
    if (isNewGestureType(type, previous)) {
        // A type that is still active resumes with phase 2 instead of beginning again. This can
        // happen with zoom and rotation, since switching between them does not end the other.
        copy.phase = theActiveTypes.contains(quint32(type)) ? 2 : 1;
    } else if (isGestureTypeEnded(type, previous)) {
        posted = previous;
        copy.phase = 4;
        // The end of a dock swipe takes its motion from the step before, not from the data that
        // came with the ending step.
        if (previous == kHidDockSwipe)
            copy.motion = persistent.previousGestureData.motion;
    } else if (type != kHidNoGesture) {
        copy.phase = 2;
    }
    // Runs before the new step is built, so the end events go out ahead of it. Zoom and rotation
    // may stay active together and are exempt.
    if (previous != kHidNoGesture && posted != kHidNoGesture && posted != previous
        && !(isZoomOrRotation(posted) && isZoomOrRotation(previous)))
        endActiveGestures(&touches, x, y);
    for (const QuartzEvent& event : buildGestureEvents(touches, posted, x, y, copy))
        postAtHidEventTap(event);
    // Stores the requested type, not the posted one: after an end the next step is compared with
    // what was asked for, so the same end is not posted twice.
    persistent.previousGestureType = type;
    persistent.previousGestureData = data;
}

QList<QuartzEvent> MultitouchEventGenerator10_10::buildGestureEvents(const TouchMap& touches, int type, double x,
                                                                     double y, OSX_GestureData data)
{
    PersistentState& persistent = state();
    QList<QuartzEvent> events;
    const quint64 timestamp = uptimeNanoseconds();
    const int last = persistent.lastBuiltType;
    // Decided before type is changed below, and the flag alone is enough: the step after a
    // scroll's end carries a scroll record too.
    const bool scrollDue = involvesGestureType(kHidScroll, type, last, data) || persistent.scrollJustEnded;
    if (persistent.scrollJustEnded && (type == kHidDigitizer || type == kHidNoGesture))
        type = kHidScroll;
    QList<HidRecord> records;
    EventFieldMap fields;
    if (scrollDue)
        appendScrollRecord(records, fields, data, type);
    bool dock = false;
    if (type == kHidNavigationSwipe) {
        appendSwipe(persistent.swipes, records, fields, data, false);
    } else if (type == kHidDockSwipe) {
        appendSwipe(persistent.swipes, records, fields, data, true);
        dock = true;
    }
    const qint32 phaseField = type == kHidBeginGesture || type == kHidEndGesture ? 0 : data.phase;
    if (involvesGestureType(kHidZoom, type, last, data)) {
        records.append(amountRecord(kHidScale, data, double(data.magnification)));
        fields.insert(132, EventFieldValue::signedInt(phaseField));
    }
    if (involvesGestureType(kHidRotation, type, last, data)) {
        // The rotation is converted from radians to degrees: 0.5 becomes about 28.65.
        records.append(amountRecord(kHidRotation, data, double(data.rotation) * 180.0 / M_PI));
        fields.insert(132, EventFieldValue::signedInt(phaseField));
    }
    if (type == kHidZoomToggle)
        records.append(subRecord(16, kHidZoomToggle, 0));
    // The force record goes into the combined event and also into an event of its own. If creating
    // the latter fails, the combined event still carries the record.
    if (allTouchesHavePressure(touches) && data.forceClick) {
        const HidRecord force = makeForceRecord(touches, data);
        records.append(force);
        QByteArray forceData = frame(timestamp, x, y, {force});
        appendIntegerField(forceData, 110, kHidForce);
        appendIntegerField(forceData, 111, 0);
        appendIntegerField(forceData, 112, 0);
        const float pressure = float(fromFixed16(force.readI32(20)));
        appendFloatField(forceData, 142, pressure);
        appendIntegerField(forceData, 143, force.readI32(24));
        appendFloatField(forceData, 147, pressure);
        appendFloatField(forceData, 148, float(fromFixed16(force.readI32(28))));
        appendIntegerField(forceData, 144, 5);
        QuartzEvent forceEvent;
        if (createEventFromData(forceData, &forceEvent)) {
            forceEvent.flags = kNonCoalescedFlag;
            forceEvent.setIntegerField(132, qint64(force.readU32(8) >> 24));
            forceEvent.setIntegerField(133, 0);
            events.append(forceEvent);
        }
    }
    insertGestureTypeFields(fields, type, data);
    // A step without records returns before the state is updated, so lastBuiltType keeps naming
    // the last step that produced an event.
    if (records.isEmpty())
        return events;
    QuartzEvent combined;
    // On failure a force event built above is still returned, but the active types and the
    // persistent state stay as they were.
    if (!createEventFromData(frame(timestamp, x, y, records), &combined))
        return events;
    // The bytes are serialised with the gesture type, so a dock swipe gets its event type only
    // here.
    if (dock)
        combined.type = kDockEventType;
    const int effective = effectiveGestureType(type, last, data);
    if (effective != kHidNoGesture && effective != kHidZoomToggle) {
        // This set decides between phase 1 and 2 in postGestureEvent and tells endActiveGestures
        // what to end.
        if (isEndingStep(type, data))
            theActiveTypes.remove(quint32(effective));
        else
            theActiveTypes.insert(quint32(effective));
    }
    // Has to come before the flag is reassigned below, since it needs the value this step was
    // built with.
    applyField133(fields, type, last, touches, persistent.scrollJustEnded);
    applyEventFields(combined, fields);
    events.prepend(combined);
    persistent.scrollJustEnded = type == kHidEndGesture && last == kHidScroll;
    persistent.lastBuiltType = type;
    return events;
}

HidRecord MultitouchEventGenerator10_10::makeForceRecord(const TouchMap& touches, const OSX_GestureData& data)
{
    PersistentState& persistent = state();
    const double pressure = averageTouchPressure(touches);
    const double threshold = double(data.forceClickPressure);
    quint32 phase = phaseWord(2);
    int stage = 0;
    double progress = 0;
    // Both the end and the begin clear the peak, so an earlier click cannot influence the next
    // one.
    if (data.forceClickState == 4 || allTouchesUp(touches)) {
        phase = phaseWord(4);
        persistent.forceStagePeak = 0;
    } else if (data.forceClickState == 1) {
        phase = phaseWord(1);
        persistent.forceStagePeak = 0;
    } else if (threshold <= 0) {
        stage = 1;
    } else if (threshold > pressure) {
        stage = 1;
        // Once stage 2 was reached, falling below the threshold reports full progress. With a
        // threshold of 0.5, pressures of 0.25, 0.75 and 0.25 give stages 1, 2 and 1, and the last
        // has progress 1.0 because the peak is 2.
        progress = persistent.forceStagePeak > 1 ? 1.0 : mapToRange(pressure, 0, threshold, 0, 0.8);
    } else {
        stage = 2;
        // A threshold of 1 or more leaves no range above it to map, so progress is 0.
        progress = threshold < 1 ? mapToRange(pressure, threshold, 1.0, 0, 0.8) : 0;
    }
    persistent.forceStagePeak = qMax(persistent.forceStagePeak, stage);
    HidRecord record = subRecord(32, kHidForce, phase);
    record.i32(16, 5).i32(20, 0).i32(24, stage).i32(28, toFixed16(progress));
    return record;
}

void MultitouchEventGenerator10_10::endActiveGestures(const TouchMap* touchMap, double x, double y)
{
    const TouchMap touches = touchMap ? *touchMap : TouchMap();
    // values() returns a separate list, so buildGestureEvents can remove types from the set while
    // the list is worked through.
    postEndedSteps(theActiveTypes.values(), [&](int type, const OSX_GestureData& ending) {
        return buildGestureEvents(touches, type, x, y, ending);
    });
    // Also drops types whose end event could not be created.
    theActiveTypes.clear();
}

void MultitouchEventGenerator10_10::postScrollEvent(int dx, int dy, int phase, bool momentum, bool suppressEnd,
                                                    double vx, double vy, double x, double y)
{
    postContinuousScrollEvent(dx, dy, phase, momentum, suppressEnd, vx, vy, x, y);
}
