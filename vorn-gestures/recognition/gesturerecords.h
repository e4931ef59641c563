#pragma once

// The value records that carry contacts and recognised gestures between the touch sources, the
// recogniser and the action engine. All are copied, never shared.

#include "api/include/vornpointerevent.h"
#include "vorn-gestures/recognition/vector2d.h"

#include <QMap>
#include <QString>

// HXStylus::kind
enum : qint32 {
    HXStylusKindFinger = 1, // every input path gives this
    HXStylusKindTablet = 2, // mouse events posted as tablet points whatever the preferences say
};

// HXStylus::state
enum : qint32 {
    HXStylusDown = 1,  // the contact's first report
    HXStylusUp = 2,    // its last report: it has been lifted
    HXStylusMoved = 3, // any report between
};

// One report of one contact.
struct HXStylus
{
    qint32 kind = 0;
    qint32 state = 0;
    Vector2D position;       // normalised to the contact's monitor, 0..1, origin top left
    Vector2D screenPosition; // desktop pixels; the null vector for TUIO contacts until placed
    double pressure = -1.0;  // 0..1, or -1 when the contact reports none
    bool deviceFlag = false; // made on one of the driver's on-screen toolbars
};

// Contact id to the contact's latest report, in ascending id order.
using TouchMap = QMap<int, HXStylus>;

enum HXGestureType : qint32 {
    HXGestureNone = 0,
    HXGesturePinchAndSpread = 1,
    HXGestureRotate = 2,
    HXGestureTwoFingerDrag = 3,
    HXGestureThreeFingerDrag = 4,
    HXGestureFourFingerDrag = 5,
    HXGestureDrag = 6,
    HXGestureTap = 7,
    HXGestureTwoFingerTap = 8,
    HXGesturePress = 9,
    HXGesturePressAndTap = 10,
    HXGestureSqueezeAndSplay = 11,
    HXGestureDoubleTap = 12,
    HXGestureTwoFingerDoubleTap = 13,
    HXGestureThreeFingerTap = 14,
    HXGestureThreeFingerDoubleTap = 15,
    HXGestureForcePress = 16,
    HXGestureForceDrag = 17,
};
constexpr int kGestureTypeCount = 17; // the codes 1..17

enum HXGestureState : qint32 {
    HXGestureStateNone = 0,       // nothing to report
    HXGestureStateBegan = 1,      // first update of a continuous gesture
    HXGestureStateChanged = 2,    // later updates of it
    HXGestureStateEnded = 3,      // it stopped; the last record of that gesture
    HXGestureStateRecognized = 4, // a tap-like gesture, reported once
};

// The measurements of one recogniser update. Points of absent fingers stay zero vectors; the
// first, second and third finger are the leftmost, the rightmost and the middle one.
struct HXGestureData
{
    double scaleDelta = 0;    // pinch: the fingers' movement apart (+) or together (-); squeeze: area rate
    double rotationDelta = 0; // degrees since the previous update, anti-clockwise positive
    double rotationTotal = 0; // degrees since the fingers' start positions
    qint32 swipeDirection = _SwipeDirectionNone; // as the gesture record carries it
    qint32 swipeEdge = 0;      // edge the swipe started from: 0 none, 1 left, 2 right, 3 top, 4 bottom
    Vector2D startPoint1, startPixel1;
    Vector2D startPoint2, startPixel2;
    Vector2D startPoint3, startPixel3;
    Vector2D point1, pixel1;
    Vector2D point2, pixel2;
    Vector2D point3, pixel3;
    Vector2D velocity;     // millimetres per millisecond
    Vector2D displacement; // millimetres from the start positions
    double elapsed = 0;    // milliseconds since the touch-down of the current touch
    // The recogniser's updates this record stands for: more than one once the event-posting
    // queue merged them, so that what adds up per update (a scroll's steps) is not lost.
    qint32 steps = 1;
};

// The name the recogniser logs for a type: "Pinch and Spread" ... "Force Drag"; an empty text
// for none, and an error text for a code outside 1..17.
QString gestureTypeName(qint32 type);

// Types 7, 8, 10, 12, 13, 14 and 15: reported once, with state 4.
bool isTapLikeGesture(qint32 type);
