#pragma once

// UDP ports for tests whose receivers listen on every IPv4 address.

#include "testports.h"

#include <QHostAddress>
#include <QUdpSocket>

// A port that nothing is bound to now and no other test program takes, 0 when none could be had.
inline int freeUdpPort()
{
    return testports::ReservePort();
}

inline bool udpPortIsFree(int port)
{
    QUdpSocket probe;
    return probe.bind(QHostAddress(QHostAddress::AnyIPv4), quint16(port));
}
