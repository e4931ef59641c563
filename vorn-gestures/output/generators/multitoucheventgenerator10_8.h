#pragma once

// The generator for macOS 10.8, and the algorithm it shares with 10.9: every gesture event
// carries a hand record, one record per contact (with a velocity record for a moving one), the
// gesture's own records and a vendor record with the multitouch device id. Rotation, scroll and
// zoom begin with a begin event (61) and end with an end event (62); other types join the set of
// active gestures while they last. The two releases differ only in their record layouts, which
// are the virtual writers below.

#include "vorn-gestures/output/generators/hidrecordlayout.h"
#include "vorn-gestures/output/generators/swipesmoothing.h"
#include "vorn-gestures/output/multitoucheventgenerator.h"

#include <QMap>
#include <QSet>

class QuartzEvent;

class MultitouchEventGenerator10_8 : public MultitouchEventGenerator
{
public:
    struct PersistentState
    {
        int previousGestureType = 0;
        OSX_GestureData previousGestureData;
        int lastBuiltType = 0;
        bool scrollJustEnded = false;
        SwipeSmoother swipes;
    };

    void postGestureEvent(const TouchMap* touches, int hidGestureType, double x, double y,
                          OSX_GestureData data) override;
    void postScrollEvent(int dx, int dy, int phase, bool momentum, bool suppressEnd, double vx, double vy, double x,
                         double y) override;
    void endActiveGestures(const TouchMap* touches, double x, double y) override;

    // The output type and the working copy of a request.
    int resolveGestureTransition(int type, int previous, OSX_GestureData& copy, const OSX_GestureData& previousData);
    QList<QuartzEvent> buildGestureEvents(const TouchMap& touches, int type, double x, double y, OSX_GestureData data);
    QSet<quint32> activeGestureTypes() const { return theActiveTypes; }

protected:
    virtual PersistentState& state();

    // The record layout of the release, its swipe record and its block.
    virtual const RecordLayout& layout() const { return kRecordLayout10_8; }
    virtual HidRecord swipeRecord(bool dock, const SwipeState& swipe, const OSX_GestureData& data, quint64 timestamp);
    virtual QByteArray block(quint64 timestamp, const QList<HidRecord>& records);
    // Field 132 of a scroll record of a begin or end event: the data's phase in 10.8.
    virtual bool scrollPhaseFieldOfBeginEnd() const { return true; }

private:
    HidRecord makeScrollRecord(EventFieldMap& fields, OSX_GestureData& data, quint64 timestamp, int type, int last,
                               bool justEnded);
    void appendSwipeRecords(QList<HidRecord>& records, EventFieldMap& fields, const OSX_GestureData& data,
                            quint64 timestamp, bool dock);

    ContactRecordWriter theContacts;
    QSet<quint32> theActiveTypes;
};

// The 10.9 layout: records without timestamps, shorter records, the swipe's position first and a
// 36-byte block; field 132 of a begin or end event's scroll record is 0.
class MultitouchEventGenerator10_9 : public MultitouchEventGenerator10_8
{
protected:
    PersistentState& state() override;
    const RecordLayout& layout() const override { return kRecordLayout10_9; }
    HidRecord swipeRecord(bool dock, const SwipeState& swipe, const OSX_GestureData& data, quint64 timestamp) override;
    QByteArray block(quint64 timestamp, const QList<HidRecord>& records) override;
    bool scrollPhaseFieldOfBeginEnd() const override { return false; }
};
