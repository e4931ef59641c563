#pragma once

// The two record kinds of the event-posting queue.

#include "platform/maceventtype.h"
#include "vorn-gestures/recognition/gesturerecords.h"

// One recogniser update of one touch source.
struct QueuedTouchEvent
{
    TouchMap touches; // the source's contacts at this update
    HXGestureType gestureType = HXGestureNone;
    HXGestureData gestureData;
    HXGestureState gestureState = HXGestureStateNone;
    qint32 webBrowserFlag = 0; // 1: the contacts lay over a web browser's scroll area
};

// One record of the mouse queue: a mouse, tablet, scroll or cursor command, or a timed wait. A
// record of a type uses only the fields named for it.
struct QueuedMouseEvent : MacEventType
{
    // Besides the macOS event types of MacEventType (the mouse types, 12 flags changed, 22 scroll
    // wheel, 24 tablet proximity): the queue's own commands.
    enum : qint32 {
        HideCursor = 1000,
        ShowCursorOnMouseMovement = 1001,
        ShowCursor = 1002,
        Nothing = 1003,
        Wait = 1004,
        ScreenPanMove = 1005,
    };

    qint32 type = Nothing;
    qint32 modifierFlags = 0;   // 12
    bool plainEvent = false;    // mouse types: through the plain Quartz path
    Vector2D position;          // mouse types, 24: desktop pixels
    bool tablet = false;        // mouse types: tablet-point data; 24: always
    bool entering = false;      // 24
    double pressure = 0;        // mouse types: 0..1
    bool eraser = false;        // 24
    qint32 waitMs = 0;          // 1004
    qint64 waitGeneration = 0;  // 1004
    double waitStartMs = 0;     // 1004: when it reached the front; 0 not yet
    qint32 zoomProbeMode = 0;   // mouse types: 1 probe the landing first, 2 correct the cursor after
    qint32 panDx = 0;           // 1005, summed when merged
    qint32 panDy = 0;
    Vector2D panAnchor;         // 1005
    qint32 scrollDx = 0;        // 22
    qint32 scrollDy = 0;
    Vector2D scrollVelocity;    // 22
    qint32 scrollPhase = 0;     // 22: 1 began, 2 changed, 4 ended
    bool scrollMomentum = false;        // 22
    bool scrollMomentumFollows = false; // 22

    QueuedMouseEvent() = default;
    explicit QueuedMouseEvent(qint32 recordType)
        : type(recordType)
    {
    }

    // A mouse record.
    static QueuedMouseEvent mouse(qint32 type, bool tablet, bool plain, qint32 zoomProbeMode, double pressure,
                                  const Vector2D& position);
    static QueuedMouseEvent proximity(bool entering, bool eraser, const Vector2D& position);
    static QueuedMouseEvent flags(qint32 modifierFlags);
    static QueuedMouseEvent scroll(qint32 dx, qint32 dy, qint32 phase, bool momentum, bool momentumFollows, double vx,
                                   double vy);
    // A wait of the current sequence's generation, or of a new one; the caller holds the queue
    // mutex (the generation counter is the queue's).
    static QueuedMouseEvent wait(qint32 ms, bool sameGeneration);
    static QueuedMouseEvent pan(qint32 dx, qint32 dy, const Vector2D& anchor);

    bool isMouseType() const { return isMouse(type); }
    bool isDragType() const { return isDrag(type); }
    bool isCursorCommand() const { return type == HideCursor || type == ShowCursorOnMouseMovement || type == ShowCursor; }
};
