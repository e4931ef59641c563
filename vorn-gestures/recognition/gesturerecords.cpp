/*
 * Translates gesture type codes into log names and picks out the types that are reported once.
 */
#include "vorn-gestures/recognition/gesturerecords.h"

QString gestureTypeName(qint32 type)
{
    // Indexed by the type code, so the order must follow HXGestureType, with the empty text for
    // code 0. A new type needs its name at the same place.
    static const char* const names[kGestureTypeCount + 1] = {
        "",
        "Pinch and Spread",
        "Rotate",
        "Two Finger Drag",
        "Three Finger Drag",
        "Four Finger Drag",
        "Drag",
        "Tap",
        "Two Finger Tap",
        "Press",
        "Press and Tap",
        "Squeeze and Splay",
        "Double Tap",
        "Two Finger Double Tap",
        "Three Finger Tap",
        "Three Finger Double Tap",
        "Force Press",
        "Force Drag",
    };
    // The parameter is a plain number, so it is checked before it indexes the table.
    if (type < 0 || type > kGestureTypeCount)
        return QStringLiteral("unknown?? (this message indicates an error has occured)");
    return QString::fromLatin1(names[type]);
}

bool isTapLikeGesture(qint32 type)
{
    switch (type) {
    case HXGestureTap:
    case HXGestureTwoFingerTap:
    case HXGesturePressAndTap:
    case HXGestureDoubleTap:
    case HXGestureTwoFingerDoubleTap:
    case HXGestureThreeFingerTap:
    case HXGestureThreeFingerDoubleTap:
        return true;
    default:
        return false;
    }
}
