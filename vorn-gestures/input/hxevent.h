#pragma once

#include "vornpointerevent.h"

#include <QEvent>
#include <QMetaType>

// A driver record handed from the library's event thread to the gestures app's receiving thread.
class HXEvent : public QEvent
{
public:
    HXEvent(unsigned long context, const _PointerEvent& record);
    ~HXEvent() override;

    // The type registered for it (the first user type after QEvent::User when it is free).
    static QEvent::Type eventType();

    unsigned long context() const { return theContext; }
    const _PointerEvent& record() const { return theRecord; }

private:
    unsigned long theContext;
    _PointerEvent theRecord;
};

Q_DECLARE_METATYPE(_PointerEvent)
