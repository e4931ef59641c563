#pragma once

// The smoothing of a swipe's progress that every generator from macOS 10.7 on carries: the
// accumulated progress, a position, and at the end a release velocity from the older history
// slots and an end phase. Each generator class keeps its own state for the life of the process.

#include "vorn-gestures/output/generators/gestureeventframe.h"

struct SwipeState
{
    float progress = 0;
    float releaseVelocity = 0; // velocity × 110, only on an ended step
    double positionX = 0;
    double positionY = 0;
    quint16 endPhase = 0;      // 1 began, 2 changed, 4 ended, 8 cancelled, 0 other phases
};

class SwipeSmoother
{
public:
    // One step: writes the swipe's fields (115, 123, 134, 124, 125, 126, 131, 136, 132, 129, 130
    // and at the end of a dock-value swipe 133) into the map.
    SwipeState smoothSwipeProgress(EventFieldMap& fields, const OSX_GestureData& data);

private:
    float theProgress = 0;
    float theHistory[7] = {};
    qint32 theSampleCount = 0;
};

// The swipe records of the 10.7 layout (24-byte header with the timestamp), with the velocity
// record of an ended step.
void appendDockSwipeRecords10_7(SwipeSmoother& smoother, QList<HidRecord>& records, EventFieldMap& fields,
                                const OSX_GestureData& data, quint64 timestamp);
void appendNavigationSwipeRecords10_7(SwipeSmoother& smoother, QList<HidRecord>& records, EventFieldMap& fields,
                                      const OSX_GestureData& data, quint64 timestamp);
