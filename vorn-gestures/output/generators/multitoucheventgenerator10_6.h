#pragma once

// The generators for macOS 10.6 and 10.7. 10.6 events carry a summary record, the contacts and a
// vendor record, with their fields as items after the block; rotation and zoom begin with a begin
// event and end with an end event, and scroll steps are plain wheel events. 10.7 adds velocity,
// scroll and swipe records, a kind byte in every header and its own rule for a change of type
// without a step of none in between: the old gesture ends first, the new one begins on the step
// after.

#include "vorn-gestures/output/generators/hidrecordlayout.h"
#include "vorn-gestures/output/generators/swipesmoothing.h"
#include "vorn-gestures/output/multitoucheventgenerator.h"

#include <QSet>

class QuartzEvent;

class MultitouchEventGenerator10_6 : public MultitouchEventGenerator
{
public:
    void postGestureEvent(const TouchMap* touches, int hidGestureType, double x, double y,
                          OSX_GestureData data) override;
    void postScrollEvent(int dx, int dy, int phase, bool momentum, bool suppressEnd, double vx, double vy, double x,
                         double y) override;
    void endActiveGestures(const TouchMap* touches, double x, double y) override;

    // The event of a step of that type; false when it cannot be made.
    static bool buildGestureEvent(const TouchMap& touches, int type, double x, double y, const OSX_GestureData& data,
                                  QuartzEvent* event);
};

class MultitouchEventGenerator10_7 : public MultitouchEventGenerator
{
public:
    void postGestureEvent(const TouchMap* touches, int hidGestureType, double x, double y,
                          OSX_GestureData data) override;
    void postScrollEvent(int dx, int dy, int phase, bool momentum, bool suppressEnd, double vx, double vy, double x,
                         double y) override;
    // Empties the active-type set and clears the conflict flag; posts nothing.
    void endActiveGestures(const TouchMap* touches, double x, double y) override;

    QList<QuartzEvent> buildGestureEvents(const TouchMap& touches, int type, double x, double y, OSX_GestureData data);

private:
    ContactRecordWriter theContacts;
    QSet<quint32> theActiveTypes; // nothing in this release adds to it
    bool theConflict = false;
};
