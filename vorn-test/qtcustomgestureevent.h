#pragma once

#include "vornpointerevent.h"

#include <QEvent>

namespace vorntest {

// The gesture member of a pointer-event record: its 48 bytes from offset 88.
using GestureData = decltype(_PointerEvent::_pe._gestureEvent);
static_assert(sizeof(GestureData) == 48, "the gesture member is 48 bytes");

// A driver gesture record posted to the paint widget from any thread.
class QtCustomGestureEvent : public QEvent
{
public:
    // 1101 unless another part of the process registered it first.
    static QEvent::Type eventType();

    QtCustomGestureEvent(const GestureData& gesture, quint8 device);

    GestureData gesture;
    quint8 device;
};

} // namespace vorntest
