#pragma once

// The real daemon for the gestures tests: a root with the virtual device 7 of the catalogue's
// controller 2 (a single-touch screen), started on a free port, with this process's library
// pointed at it.

#include "virtualdaemon.h"

#include "vornapi.h"

#include <QElapsedTimer>
#include <QThread>

#include <memory>

namespace daemonlink {

constexpr unsigned char kVirtualDevice = 7;

// Lays the root, adds the device and its descriptor, and starts the daemon; null, with the
// reason in *error, when any step fails.
inline std::unique_ptr<DaemonProcess> startDaemon(QString* error)
{
    return startVirtualDaemon({"insert into vorn_connection (id, id_vorn_controller, connection_key) "
                               "values (7, 2, 'virtual.a')"},
                              hidfixtures::SingleTouch().descriptor, error);
}

inline bool waitUntilConnected(int timeoutMs = 15000)
{
    QElapsedTimer timer;
    timer.start();
    while (!HXApiIsDriverConnected()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QThread::msleep(10);
    }
    return true;
}

} // namespace daemonlink
