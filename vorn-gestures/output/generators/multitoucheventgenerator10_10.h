#pragma once

// The generator for macOS 10.10 and later: gesture events carry only gesture sub-records (scroll,
// swipes, velocity, scale, rotation, zoom toggle, force) behind a 28-byte block; a force click
// adds a force event of its own. 10.11 and 10.12 behave the same, each class with its own state.

#include "vorn-gestures/output/generators/swipesmoothing.h"
#include "vorn-gestures/output/multitoucheventgenerator.h"

#include <QSet>

class QuartzEvent;

class MultitouchEventGenerator10_10 : public MultitouchEventGenerator
{
public:
    // What a generator class keeps for the life of the process.
    struct PersistentState
    {
        int previousGestureType = 0;
        OSX_GestureData previousGestureData;
        int lastBuiltType = 0;
        bool scrollJustEnded = false;
        int forceStagePeak = 0;
        SwipeSmoother swipes;
    };

    void postGestureEvent(const TouchMap* touches, int hidGestureType, double x, double y,
                          OSX_GestureData data) override;
    void postScrollEvent(int dx, int dy, int phase, bool momentum, bool suppressEnd, double vx, double vy, double x,
                         double y) override;
    void endActiveGestures(const TouchMap* touches, double x, double y) override;

    // The events of one step: the combined gesture event first, then the force event.
    QList<QuartzEvent> buildGestureEvents(const TouchMap& touches, int type, double x, double y, OSX_GestureData data);
    QSet<quint32> activeGestureTypes() const { return theActiveTypes; }

protected:
    virtual PersistentState& state();

private:
    HidRecord makeForceRecord(const TouchMap& touches, const OSX_GestureData& data);

    QSet<quint32> theActiveTypes;
};

class MultitouchEventGenerator10_11 : public MultitouchEventGenerator10_10
{
protected:
    PersistentState& state() override;
};

class MultitouchEventGenerator10_12 : public MultitouchEventGenerator10_10
{
protected:
    PersistentState& state() override;
};
