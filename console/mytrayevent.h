#pragma once

#include "console/recordevent.h"

// The record of a tray-icon or dialog callback, posted to the GUI thread.
class MyTrayEvent : public RecordEvent
{
public:
    MyTrayEvent(unsigned long context, const _PointerEvent& record)
        : RecordEvent(eventType(), context, record)
    {
    }

    static QEvent::Type eventType();
};
