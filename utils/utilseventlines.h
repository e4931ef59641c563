#pragma once

// The lines the event monitors print for one pointer-event record (without the line end).

#include "vornpointerevent.h"

#include <QByteArray>

#include <optional>

// digitizer_events: calibrated position, pressure where the device has it, contact, tip and,
// for pens, the range.
QByteArray TouchesLine(const _PointerEvent& record);
// events: "ev:" and the part of the record's type.
QByteArray EventsLine(const _PointerEvent& record);
// toolbar_events: the device, and for a toolbar record its fields.
QByteArray ToolbarEventsLine(const _PointerEvent& record);

// The type mask of the events command's word: hexadecimal digits after an optional "0x", 32
// bits widened to 64; none for a word that does not begin with a hexadecimal digit.
std::optional<quint64> EventMask(const QByteArray& word);
