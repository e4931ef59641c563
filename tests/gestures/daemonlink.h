#pragma once

// The real daemon for the gestures tests: a root with the virtual device 7 of the catalogue's
// controller 2 (a single-touch screen), started on a free port, with this process's library
// pointed at it.

#include "daemonfixture.h"
#include "daemonprocess.h"
#include "hidreports.h"
#include "librarytarget.h"

#include "vornapi.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <memory>

namespace daemonlink {

constexpr unsigned char kVirtualDevice = 7;

// Lays the root, adds the device and its descriptor, and starts the daemon; null, with the
// reason in *error, when any step fails.
inline std::unique_ptr<DaemonProcess> startDaemon(QString* error)
{
    auto daemon = std::make_unique<DaemonProcess>("logerrors=y\n");
    if (!daemon->isValid() || daemon->run({"-dbinitonly"}) != 0) {
        *error = QStringLiteral("the daemon's root could not be laid: ") + daemon->error();
        return nullptr;
    }
    sqlOnFile(daemon->databaseFile(), {"insert into vorn_connection (id, id_vorn_controller, connection_key) "
                                       "values (7, 2, 'virtual.a')"});
    QFile descriptor(daemon->root() + "/Library/Application Support/VORN/virtual.hid");
    const QByteArray text = hidreports::DescriptorText(hidfixtures::SingleTouch().descriptor);
    if (!descriptor.open(QIODevice::WriteOnly) || descriptor.write(text) != text.size()) {
        *error = QStringLiteral("the virtual device's descriptor could not be written");
        return nullptr;
    }
    descriptor.close();
    if (!LibraryTarget::useInThisProcess(*daemon) || !daemon->start()) {
        *error = QStringLiteral("the daemon did not start");
        return nullptr;
    }
    return daemon;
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
