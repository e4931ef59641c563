#pragma once

// Pointer-event records as the tests that post or receive them build and compare them.

#include "api/include/vornpointerevent.h"

#include <QByteArray>

#include <cstring>

namespace pointerrecords {

// A record of the type and device whose payload bytes all hold fill.
inline _PointerEvent record(quint64 type, quint8 device, quint8 fill = 0)
{
    _PointerEvent event;
    std::memset(&event, 0, sizeof event);
    event.type = type;
    event.hDevice = device;
    std::memset(event._pe.bytes, fill, sizeof event._pe.bytes);
    return event;
}

// A toolbar record of a contact of the device: toolbar id, its cell, and whether the contact
// starts (touching) or ends.
inline _PointerEvent toolbarRecord(quint8 device, int stylus, int id, int column, int row, bool touching)
{
    _PointerEvent event = record(_EventTypeToolbar, device);
    event.stylus = quint8(stylus);
    event._pe._toolbarEvent.id = qint16(id);
    event._pe._toolbarEvent.col = qint16(column);
    event._pe._toolbarEvent.row = qint16(row);
    event._pe._toolbarEvent.touching = touching ? 1 : 0;
    return event;
}

// The record's bytes, as it goes over the wire.
inline QByteArray bytesOf(const _PointerEvent& event)
{
    return QByteArray(reinterpret_cast<const char*>(&event), sizeof event);
}

}
