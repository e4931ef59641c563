#pragma once

// The real daemon with virtual devices, for the tests of its clients: a laid root, the test's
// rows in its database, the descriptor every virtual device reads, and this process's library
// pointed at it.

#include "daemonfixture.h"
#include "daemonprocess.h"
#include "hidreports.h"
#include "librarytarget.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

// Lays the root, runs the statements on its database (the devices' vorn_connection rows and
// their settings), writes the descriptor as "virtual.hid" and starts the daemon for the library
// of this process. Null, with the reason in *error, when a step fails.
inline std::unique_ptr<DaemonProcess> startVirtualDaemon(const QStringList& statements, const QByteArray& descriptor,
                                                         QString* error)
{
    auto daemon = std::make_unique<DaemonProcess>("logerrors=y\n");
    if (!daemon->isValid() || daemon->run({"-dbinitonly"}) != 0) {
        *error = QStringLiteral("the daemon's root could not be laid: ") + daemon->error();
        return nullptr;
    }
    sqlOnFile(daemon->databaseFile(), statements);
    if (!writeText(daemon->root() + "/Library/Application Support/VORN/virtual.hid",
                   hidreports::DescriptorText(descriptor))) {
        *error = QStringLiteral("the virtual devices' descriptor could not be written");
        return nullptr;
    }
    if (!LibraryTarget::useInThisProcess(*daemon) || !daemon->start()) {
        *error = QStringLiteral("the daemon did not start");
        return nullptr;
    }
    return daemon;
}
