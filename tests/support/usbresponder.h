#pragma once

// A device's own behaviour inside the scripted USB host (FakeUsbBackend::respond): it sees every
// control request and every interrupt-OUT transfer the code under test sends to the device, and
// answers a control request's data stage or queues interrupt-IN packets (up to 64 bytes each)
// that reach the device's readers as if the device had sent them. The host calls it with its
// own lock held, from the thread that submitted the transfer: an implementation keeps to its
// own state and never calls back into the host.

#include "fakeusbbackend.h"

#include <QByteArray>
#include <QList>

#include <optional>

class UsbResponder
{
public:
    // The interrupt-IN packets a request makes the device send, in order.
    struct Output
    {
        struct Packet
        {
            int endpoint;
            QByteArray bytes;
        };
        QList<Packet> packets;

        // Queues bytes on the endpoint, cut into packets of at most 64 bytes.
        void send(const QByteArray& bytes, int endpoint = 0x81)
        {
            for (int at = 0; at < bytes.size(); at += 64)
                packets.append({endpoint, bytes.mid(at, 64)});
        }
    };

    virtual ~UsbResponder() = default;

    // A control request: its answer, or none for the host's own answers (the descriptors and
    // what FakeUsbBackend::answer scripted).
    virtual std::optional<FakeUsbBackend::Answer> control(const FakeUsbBackend::Setup& setup, Output& output) = 0;
    // The bytes of an interrupt-OUT transfer to the endpoint (its address, without the IN bit).
    virtual void interruptOut(int endpoint, const QByteArray& bytes, Output& output) = 0;
};
