/*
 * Holds the generators for macOS 10.6 and 10.7, which send the contacts themselves along with the
 * gesture. Both compare the requested type with the last one and put begin and end events around
 * certain gestures, then serialise a base event, a 24-byte block and the records. The 10.6 class
 * makes one event per step and writes the gesture's fields into the bytes before the event is
 * created. The 10.7 class adds gesture, velocity and hand records, sets its fields on the created
 * event and goes quiet when two gestures collide. The state structs are static and thus shared
 * between objects, while conflict, active types and contact positions belong to one object.
 */
#include "vorn-gestures/output/generators/multitoucheventgenerator10_6.h"

#include "platform/quartzevent.h"
#include "vorn-gestures/output/generators/scrollwheelevents.h"
#include "vorn-gestures/recognition/touchmaps.h"

#include <cstdio>

namespace {
constexpr int kScrollWheelEventType = 22;

struct State10_6
{
    int lastType = 0;
};

struct State10_7
{
    int lastRequestedType = 0;
    OSX_GestureData previousData;
    int lastBuiltType = 0;
    bool postScrollEnd = false;
    SwipeSmoother swipes;
};

State10_6& state10_6()
{
    static State10_6 state;
    return state;
}

State10_7& state10_7()
{
    static State10_7 state;
    return state;
}

bool isBracketed10_6(int type)
{
    // For these types the first step goes out as a begin event and the none step after them as an
    // end event. The 10.7 variant adds scroll.
    return type == kHidRotation || type == kHidZoom;
}

bool isBracketed10_7(int type)
{
    return type == kHidRotation || type == kHidScroll || type == kHidZoom;
}

// The 24-byte block of 10.6 and 10.7: timestamp, 0, the first record's options, the record count.
QByteArray block24(quint64 timestamp, const QList<HidRecord>& records)
{
    HidRecord head(24);
    // The list must not be empty, as first() is called unchecked; the callers put a summary or
    // hand record in front. Offset 16 holds the options only in timestamped layouts, which both
    // 10.6 and 10.7 are.
    head.u64(0, timestamp).u32(16, records.first().readU32(16)).u32(20, quint32(records.size()));
    return head.bytes();
}

HidRecord summary10_6(const ContactSummary& summary, int count, quint64 timestamp)
{
    HidRecord record = layoutHeader(kRecordLayout10_6, 96, kHidDigitizer, summary.optionsOr, 0, timestamp);
    // The words lie where layoutHandRecord would put them with a payload at 20: 20 + 16 = 36 and
    // 20 + 28 = 48. The hand mask and gesture value are not written, and the options do not get
    // the extra 2.
    record.i32(20, count == 0 ? 0 : summary.sumX / count).i32(24, count == 0 ? 0 : summary.sumY / count);
    record.u32(36, 35).u32(48, summary.eventMaskOr);
    return record;
}
}

void MultitouchEventGenerator10_6::postGestureEvent(const TouchMap* touchMap, int type, double x, double y,
                                                    OSX_GestureData data)
{
    const TouchMap touches = touchMap ? *touchMap : TouchMap();
    State10_6& state = state10_6();
    int posted = type;
    OSX_GestureData postedData = data;
    // Zoom, zoom, none is posted as begin, zoom, end. The first step's magnification is dropped,
    // because the begin event gets fresh data that names only the gesture type.
    if (type != state.lastType) {
        if (isBracketed10_6(type)) {
            postedData = OSX_GestureData();
            postedData.gestureType = quint32(type);
            posted = kHidBeginGesture;
        } else if (type == kHidNoGesture && isBracketed10_6(state.lastType)) {
            postedData = OSX_GestureData();
            posted = kHidEndGesture;
        }
    }
    QuartzEvent event;
    if (buildGestureEvent(touches, posted, x, y, postedData, &event))
        postAtHidEventTap(event);
    else
        std::fputs("Warning: Failed to create Mac OS X multi-touch event\n", stderr);
    // Updated even if the event could not be created, so a failed begin is not tried again.
    state.lastType = type;
}

bool MultitouchEventGenerator10_6::buildGestureEvent(const TouchMap& touches, int type, double x, double y,
                                                     const OSX_GestureData& data, QuartzEvent* event)
{
    const quint64 timestamp = uptimeNanoseconds();
    QList<HidRecord> contacts;
    ContactSummary summary;
    ContactRecordWriter writer; // 10.6 has no velocity records: nothing to remember
    // Must run before the summary record is made, because it fills the sums.
    writer.append(kRecordLayout10_6, contacts, summary, touches, timestamp, false);
    QList<HidRecord> records{summary10_6(summary, touches.size(), timestamp)};
    records += contacts;
    records.append(layoutVendorRecord(kRecordLayout10_6, defaultMultitouchDeviceID()));
    // 10.6 always sets the location.
    QByteArray bytes = serialisedBaseEvent(kGestureEventType, timestamp, x, y, true);
    bytes += gesturePayload(block24(timestamp, records), records);
    // A step without a gesture is labelled as a digitizer event, as it still reports the contacts.
    appendIntegerField(bytes, 110, type == kHidNoGesture ? kHidDigitizer : type);
    appendIntegerField(bytes, 111, 0);
    appendIntegerField(bytes, 112, 0);
    if (type == kHidRotation)
        appendFloatField(bytes, 114, data.rotation);
    else if (type == kHidZoom)
        appendFloatField(bytes, 113, data.magnification);
    else if (type == kHidNavigationSwipe)
        appendIntegerField(bytes, 115, data.swipeDirection);
    else if (type == kHidBeginGesture || type == kHidEndGesture)
        appendIntegerField(bytes, 117, qint32(data.gestureType));
    return createEventFromData(bytes, event);
}

void MultitouchEventGenerator10_6::postScrollEvent(int dx, int dy, int, bool, bool, double, double, double, double)
{
    // A zero delta posts nothing. The phase, momentum, velocity and position arguments are ignored
    // here.
    if (dx == 0 && dy == 0)
        return;
    QuartzEvent event(kScrollWheelEventType);
    event.setIntegerField(QuartzEvent::ScrollWheelEventDeltaAxis1, dy);
    event.setIntegerField(QuartzEvent::ScrollWheelEventDeltaAxis2, dx);
    postAtHidEventTap(event);
}

// Does nothing, since 10.6 keeps no set of active gestures; an end event comes from
// postGestureEvent when the type changes to none.
void MultitouchEventGenerator10_6::endActiveGestures(const TouchMap*, double, double)
{
}

void MultitouchEventGenerator10_7::postGestureEvent(const TouchMap* touchMap, int type, double x, double y,
                                                    OSX_GestureData data)
{
    const TouchMap touches = touchMap ? *touchMap : TouchMap();
    State10_7& state = state10_7();
    type = typeAfterLoneLift(touches, type);
    const int last = state.lastRequestedType;
    int posted = type;
    OSX_GestureData postedData = data;
    // While the conflict lasts, each step goes out without a gesture and with empty data, so only
    // the contacts are reported. endActiveGestures lifts it.
    if (theConflict) {
        posted = kHidNoGesture;
        postedData = OSX_GestureData();
    } else {
        // A direct change from one gesture to another is a conflict. Setting type to none lets the
        // tests below treat the step as the end of the old gesture, and the new one is not begun.
        if (last != kHidNoGesture && type != kHidNoGesture && type != last) {
            theConflict = true;
            type = kHidNoGesture;
            posted = kHidNoGesture;
        }
        if (isNewGestureType(type, last)) {
            postedData.phase = 1;
            // A bracketed gesture swaps its data for fresh data, which also discards the phase
            // just set; buildGestureEvents works out the scroll phase itself.
            if (isBracketed10_7(type)) {
                postedData = OSX_GestureData();
                postedData.gestureType = quint32(type);
                posted = kHidBeginGesture;
            }
        } else if (isGestureTypeEnded(type, last)) {
            postedData.phase = 4;
            posted = last;
            if (isBracketed10_7(last)) {
                postedData = OSX_GestureData();
                posted = kHidEndGesture;
            } else if (last == kHidDockSwipe) {
                postedData.motion = state.previousData.motion;
            }
        } else if (type != kHidNoGesture) {
            postedData.phase = 2;
        }
    }
    // The end event of a bracketed gesture differs from last, so this call also lifts a conflict
    // set in the same step. A swipe ends under its own type and leaves the conflict in place.
    if (last != kHidNoGesture && posted != kHidNoGesture && last != posted)
        endActiveGestures(&touches, x, y);
    for (const QuartzEvent& event : buildGestureEvents(touches, posted, x, y, postedData))
        postAtHidEventTap(event);
    // Keeps the gesture type even when a begin event was posted for it, so the next step of the
    // same type counts as a continuation.
    state.lastRequestedType = type;
    state.previousData = data;
}

QList<QuartzEvent> MultitouchEventGenerator10_7::buildGestureEvents(const TouchMap& touches, int type, double x,
                                                                    double y, OSX_GestureData data)
{
    State10_7& state = state10_7();
    QList<QuartzEvent> events;
    const quint64 timestamp = uptimeNanoseconds();
    const int last = state.lastBuiltType;
    // The step after a scroll's end is turned into one more scroll step, which the branch below
    // fills with zeros.
    if (state.postScrollEnd && (type == kHidDigitizer || type == kHidNoGesture))
        type = kHidScroll;
    EventFieldMap fields;
    QList<HidRecord> others;
    // The changes to data here act on a copy but reach further down, to the type fields, the hand
    // mask and the velocity choice. The options are the phase shifted by 28 bits: 1 gives
    // 0x10000000, 2 gives 0x20000000 and 4 gives 0x40000000.
    if (involvesGestureType(kHidScroll, type, last, data) || state.postScrollEnd) {
        double sx = double(qint32(data.deltaX * 6));
        double sy = double(qint32(data.deltaY * 6));
        quint32 options = 0x20000000;
        // Covers the begin event and the step after it, so both send only a direction: -1 or 1 in
        // x, and 0 in y.
        if (type == kHidBeginGesture || last == kHidBeginGesture) {
            sx = data.deltaX * 6 < 0 ? -1.0 : 1.0;
            sy = 0;
            options = 0x10000000;
            data.phase = 1;
        } else if (type == kHidEndGesture || state.postScrollEnd) {
            sx = sy = 0;
            options = 0x40000000;
            data.phase = 4;
            if (type == kHidEndGesture)
                data.gestureType = kHidScroll;
        }
        HidRecord scroll = layoutHeader(kRecordLayout10_7, 40, kHidScroll, options, 1, timestamp);
        scroll.i32(24, toFixed16(sx)).i32(28, toFixed16(sy));
        others.append(scroll);
        fields.insert(118, EventFieldValue::real(sx));
        fields.insert(119, EventFieldValue::real(sy));
        fields.insert(120, EventFieldValue::real(0.0));
        fields.insert(135, EventFieldValue::signedInt(0));
        fields.insert(132, EventFieldValue::signedInt(data.phase));
    }
    if (type == kHidNavigationSwipe)
        appendNavigationSwipeRecords10_7(state.swipes, others, fields, data, timestamp);
    else if (type == kHidDockSwipe)
        appendDockSwipeRecords10_7(state.swipes, others, fields, data, timestamp);
    insertGestureTypeFields(fields, type, data);
    // Call this once per step: theContacts replaces its stored positions, and a second call would
    // report velocities of 0.
    const QList<HidRecord> records =
        layeredEventRecords(kRecordLayout10_7, theContacts, touches, timestamp, type, last, data, others);
    const QByteArray bytes = serialisedBaseEvent(kGestureEventType, timestamp, x, y)
                           + gesturePayload(block24(timestamp, records), records);
    QuartzEvent event;
    // On failure the last built type and the scroll flag stay unchanged, although the contact
    // positions have already moved on.
    if (!createEventFromData(bytes, &event))
        return events;
    if (type == kHidDockSwipe)
        event.type = kDockEventType;
    applyField133(fields, type, last, touches, state.postScrollEnd);
    applyEventFields(event, fields);
    events.append(event);
    // Set only by an end event that directly follows a scroll step, and cleared again by the next
    // event that is created.
    state.postScrollEnd = type == kHidEndGesture && last == kHidScroll;
    state.lastBuiltType = type;
    return events;
}

void MultitouchEventGenerator10_7::postScrollEvent(int dx, int dy, int phase, bool momentum, bool suppressEnd,
                                                   double vx, double vy, double x, double y)
{
    postContinuousScrollEvent(dx, dy, phase, momentum, suppressEnd, vx, vy, x, y);
}

// Posts no events, unlike the 10.10 generator; it only forgets the active types and lifts the
// conflict, so that gestures are reported again.
void MultitouchEventGenerator10_7::endActiveGestures(const TouchMap*, double, double)
{
    theActiveTypes.clear();
    theConflict = false;
}
