#pragma once

// Where decoding hands its results: the contacts to the device's connection, short packets to
// the clients that asked for raw data. The data source is the daemon's output; tests and
// benchmarks record or count.

#include "api/include/vornpointerevent.h"

#include <QString>

class DataEvent;

class DecoderOutput
{
public:
    virtual ~DecoderOutput() = default;

    // One contact report or synthetic lift, in the order they are produced. The receiver may
    // change the event's members.
    virtual void TouchReport(DataEvent& event) = 0;
    // A raw-data record (a packet of at most 64 bytes) for the registered clients.
    virtual void PostRawRecord(const _PointerEvent& record) = 0;
    // The device handle of the bind key; empty when no connection has it.
    virtual QString DeviceHandle(const QString& bindKey) = 0;
};
