#pragma once

#include "vornpointerevent.h"

#include <QEvent>

namespace vorntuio {

// A driver record handed from the library's event thread to a receiving thread (the TUIO app's
// driver thread, the gestures app's receiving thread).
class HXEvent : public QEvent
{
public:
    HXEvent(unsigned long context, const _PointerEvent& record);

    // QEvent::User + 1 unless another part of the process registered it first.
    static QEvent::Type eventType();

    unsigned long context() const { return theContext; }
    const _PointerEvent& record() const { return theRecord; }

private:
    unsigned long theContext;
    _PointerEvent theRecord;
};

} // namespace vorntuio
