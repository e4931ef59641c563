#pragma once

// UDP ports for tests whose receivers listen on every IPv4 address.

#include <QHostAddress>
#include <QUdpSocket>

// A port that nothing is bound to now, 0 when none could be had.
inline int freeUdpPort()
{
    QUdpSocket probe;
    if (!probe.bind(QHostAddress(QHostAddress::AnyIPv4), 0))
        return 0;
    return probe.localPort();
}

inline bool udpPortIsFree(int port)
{
    QUdpSocket probe;
    return probe.bind(QHostAddress(QHostAddress::AnyIPv4), quint16(port));
}
