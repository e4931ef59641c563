#pragma once

// A driver record handed from the client library's event thread to an object of the GUI thread:
// the callback's context and a copy of the 164-byte record, which the callback's own record
// does not outlive.

#include "vornpointerevent.h"

#include <QEvent>

class RecordEvent : public QEvent
{
public:
    RecordEvent(QEvent::Type type, unsigned long context, const _PointerEvent& record)
        : QEvent(type)
        , theContext(context)
        , theRecord(record)
    {
    }

    unsigned long context() const { return theContext; }
    _PointerEvent& record() { return theRecord; }

private:
    unsigned long theContext;
    _PointerEvent theRecord;
};
