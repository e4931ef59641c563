#include "vorn-gestures/input/gesturerecord.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {
// A pixel coordinate truncated toward zero to 32 bits, of which the low 16 are kept; no number
// is 0, and one beyond 32 bits is held at its edge.
qint16 pixelCoordinate(double value)
{
    if (!std::isfinite(value))
        return 0;
    const double limited = std::clamp<double>(value, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
    return qint16(quint16(quint32(qint32(limited))));
}
}

_PointerEvent makeGestureRecord(unsigned char device, int type, int state, const HXGestureData& data)
{
    _PointerEvent record;
    std::memset(&record, 0, sizeof record);
    record.hDevice = device;
    record.type = _EventTypeGesture;
    auto& gesture = record._pe._gestureEvent;
    gesture.kind = quint8(type);
    gesture.code1 = quint8(state);
    gesture.direction = quint8(data.swipeDirection);
    gesture.code2 = quint8(data.swipeEdge);
    gesture.values[0] = float(data.scaleDelta);
    gesture.values[1] = float(data.rotationDelta);
    gesture.values[2] = float(data.rotationTotal);
    gesture.values[3] = float(data.velocity.x);
    gesture.values[4] = float(data.velocity.y);
    const Vector2D* pixels[6] = {&data.startPixel1, &data.startPixel2, &data.startPixel3,
                                 &data.pixel1, &data.pixel2, &data.pixel3};
    for (int i = 0; i < 6; ++i) {
        gesture.points[i].x = pixelCoordinate(pixels[i]->x);
        gesture.points[i].y = pixelCoordinate(pixels[i]->y);
    }
    return record;
}
