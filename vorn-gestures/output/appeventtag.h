#pragma once

// The tag that every mouse event the gestures app posts through Quartz carries in its source
// user-data field: bits 33 to 63 the app's prefix; bit 32 set only on screen-pan events, whose bits
// 16 to 31 and 0 to 15 hold the pan grid x and y as signed 16-bit values; on other events bits 0
// to 31 hold a probe number.

#include <QtGlobal>

// The app's 31-bit prefix ("VORN").
constexpr quint64 kAppTagPrefix = 0x564F524E;

enum AppEventProbe : quint32 {
    kOrdinaryEvent = 0,
    kZoomScaleProbe1 = 1,
    kZoomScaleProbe2 = 2,
    kLandingProbe = 3,
};

// The tag of an event with that probe number (0: an ordinary event).
constexpr quint64 appEventTag(quint32 probe = kOrdinaryEvent)
{
    return (kAppTagPrefix << 33) | probe;
}

// The tag of a screen-pan event posted for that grid point.
constexpr quint64 panEventTag(int gridX, int gridY)
{
    return (kAppTagPrefix << 33) | (quint64(1) << 32) | (quint64(quint16(gridX)) << 16) | quint16(gridY);
}

// The value carries the app's prefix.
constexpr bool isAppEventTag(quint64 value)
{
    return (value >> 33) == kAppTagPrefix;
}

// The value shifted right by 32 is the app's prefix with the pan bit.
constexpr bool isPanMoveTag(quint64 value)
{
    return (value >> 32) == ((kAppTagPrefix << 1) | 1);
}

// The grid point of a pan tag.
inline void decodePanMoveTag(quint64 value, int* gridX, int* gridY)
{
    *gridX = qint16(quint16(value >> 16));
    *gridY = qint16(quint16(value));
}
