/*
 * Merges recogniser records and works out the desktop pixels at which a gesture acts. The position
 * functions go by the gesture's name and, where several fingers are possible, by an option read
 * through fingerToUse, whose number selects one of the record's finger slots. tapContactPoints
 * also serves gestureScreenPosition as the test for a tap: an empty list sends it to the touches
 * instead. Nothing is stored here between calls.
 */
#include "vorn-gestures/recognition/gesturerecordops.h"

#include "vorn-gestures/recognition/touchmaps.h"
#include "vorn-gestures/shell/shellpreferences.h"

#include <QtDebug>

namespace {
// 0, 1 or 2 for the leftmost, rightmost and centre finger; -1 for any other option value.
int fingerToUse(const QString& gesture)
{
    const QString choice =
        ShellPreferences::instance()
            .getActionOptionPreference(gesture, QStringLiteral("finger to use"), HXPrefTypeString, QVariant())
            .toString();
    if (choice == QLatin1String("use leftmost finger"))
        return 0;
    if (choice == QLatin1String("use rightmost finger"))
        return 1;
    if (choice == QLatin1String("use center finger"))
        return 2;
    // Kept apart from 0 because the callers differ: tapFingerPosition falls back to the first
    // finger, dragFingerPosition changes nothing.
    return -1;
}
}

HXGestureData mergeGestureData(const HXGestureData& newer, const HXGestureData& older)
{
    // Points, totals, swipe and elapsed time already describe the latest moment, so the newer copy
    // supplies them; swapping the arguments would bring back old positions.
    HXGestureData merged = newer;
    merged.scaleDelta = newer.scaleDelta + older.scaleDelta;
    merged.rotationDelta = newer.rotationDelta + older.rotationDelta;
    // Repeated merging favours later updates: speeds 1, 2 and 4 give 1.5, then 2.75, not the plain
    // mean.
    merged.velocity.x = (newer.velocity.x + older.velocity.x) / 2;
    merged.velocity.y = (newer.velocity.y + older.velocity.y) / 2;
    merged.steps = newer.steps + older.steps;
    return merged;
}

Vector2D tapFingerPosition(const QString& gesture, const HXGestureData& data)
{
    if (gesture == QLatin1String("two finger tap") || gesture == QLatin1String("two finger double tap")
        || gesture == QLatin1String("three finger tap") || gesture == QLatin1String("three finger double tap")) {
        switch (fingerToUse(gesture)) {
        case 1:
            return data.startPixel2;
        case 2:
            return data.startPixel3;
        default:
            return data.startPixel1;
        }
    }
    if (gesture == QLatin1String("press and tap")) {
        // Stored as text, taken as a boolean.
        const QVariant tapping = ShellPreferences::instance().getActionOptionPreference(
            gesture, QStringLiteral("use tapping finger"), HXPrefTypeString, QVariant());
        // Qt takes an empty text, "0" and "false" as false and other text as true. The second slot
        // holds the tapping finger, as scorePressAndTap stores it.
        return tapping.toBool() ? data.startPixel2 : data.startPixel1;
    }
    return data.startPixel1;
}

// Callers must set both outputs beforehand, since some paths return without writing them.
void dragFingerPosition(Vector2D& start, Vector2D& current, const HXGestureData& data, int fingerCount)
{
    if (fingerCount == 1) {
        start = data.startPixel1;
        current = data.pixel1;
        return;
    }
    if (fingerCount != 2 && fingerCount != 3)
        return;
    const QString gesture = fingerCount == 2 ? QStringLiteral("two finger drag") : QStringLiteral("three finger drag");
    switch (fingerToUse(gesture)) {
    case 0:
        start = data.startPixel1;
        current = data.pixel1;
        break;
    case 1:
        start = data.startPixel2;
        current = data.pixel2;
        break;
    case 2:
        start = data.startPixel3;
        current = data.pixel3;
        break;
    default:
        break;
    }
}

QList<TapContactPoint> tapContactPoints(const QString& gesture, const HXGestureData& data)
{
    // Stays 0 for names that are not taps, which gives an empty list. Values up to 3 keep the loop
    // inside the table below.
    int fingers = 0;
    if (gesture == QLatin1String("tap") || gesture == QLatin1String("double tap"))
        fingers = 1;
    else if (gesture == QLatin1String("two finger tap") || gesture == QLatin1String("press and tap")
             || gesture == QLatin1String("two finger double tap"))
        fingers = 2;
    else if (gesture == QLatin1String("three finger tap") || gesture == QLatin1String("three finger double tap"))
        fingers = 3;
    const TapContactPoint all[] = {{data.startPoint1, data.startPixel1},
                                   {data.startPoint2, data.startPixel2},
                                   {data.startPoint3, data.startPixel3}};
    QList<TapContactPoint> points;
    for (int finger = 0; finger < fingers; ++finger)
        points.append(all[finger]);
    return points;
}

Vector2D gestureScreenPosition(const TouchMap& touches, const QString& gesture, const HXGestureData& data)
{
    const QList<TapContactPoint> taps = tapContactPoints(gesture, data);
    if (!taps.isEmpty()) {
        Vector2D sum = kZeroVector;
        for (const TapContactPoint& tap : taps)
            sum += tap.screenPosition;
        // Taps at (100, 200) and (300, 200) give (200, 200). The list is not empty here, so the
        // division is defined.
        return sum * (1.0 / taps.size());
    }
    if (!touches.isEmpty())
        return touchesCentroid(touches);
    qWarning("Error: tried to get screen position of gesture with no touches");
    return kZeroVector;
}
