#pragma once

// A private D-Bus session bus for a test (logind, AT-SPI or onboard stand-ins): dbus-daemon
// --session on its own socket, its address read from --print-address, ended by its pid.

#include "childprocess.h"

#include <QByteArray>
#include <QString>

class DbusSession
{
public:
    DbusSession() = default;

    // Starts the bus and waits for its address; false with the reason in error().
    bool start();
    void stop() { theProcess.stop(); theAddress.clear(); }
    // For DBUS_SESSION_BUS_ADDRESS and QDBusConnection::connectToBus; empty until started.
    QByteArray address() const { return theAddress; }
    pid_t pid() const { return theProcess.pid(); }
    QString error() const { return theError; }

private:
    ChildProcess theProcess;
    QByteArray theAddress;
    QString theError;
};
