#pragma once

// What a packet's event says about where it came from. Every contact decoded from the packet
// starts from it again, since the receiver of a contact may change the event's members.

#include "vorn/dataevent.h"

struct PacketIdentity
{
    QString controllerId;
    QString location;
    QString bindKey;
    QByteArray packet;
    qint32 interfaceNumber;
    qint32 endpoint;
    quint32 injectFlags;

    explicit PacketIdentity(const DataEvent& event)
        : controllerId(event.controllerId)
        , location(event.location)
        , bindKey(event.bindKey)
        , packet(event.packet)
        , interfaceNumber(event.interfaceNumber)
        , endpoint(event.endpoint)
        , injectFlags(event.injectFlags)
    {
    }

    void Restore(DataEvent& event) const
    {
        Keep(event.controllerId, controllerId);
        Keep(event.location, location);
        Keep(event.bindKey, bindKey);
        Keep(event.packet, packet);
        event.interfaceNumber = interfaceNumber;
        event.endpoint = endpoint;
        event.injectFlags = injectFlags;
    }

private:
    // Shared data stays shared: only a member the receiver replaced is assigned again.
    template <class T>
    static void Keep(T& member, const T& value)
    {
        if (member.constData() != value.constData() || member.size() != value.size())
            member = value;
    }
};
