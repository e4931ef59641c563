#pragma once

// Points libvornapi at a test daemon. The library reads the daemon's own vorn.ini: its data
// store is the daemon's once VORN_ROOT is the daemon's root, and the ini gets the server port
// the library connects to ("[server] port").

#include "daemonprocess.h"

#include <QFile>
#include <QProcessEnvironment>

class LibraryTarget
{
public:
    // Adds the daemon's port as the library's server port; false when the ini cannot be written.
    static bool prepare(const DaemonProcess& daemon)
    {
        QFile ini(daemon.iniFile());
        const QByteArray text = "\n[server]\nport=" + QByteArray::number(daemon.port()) + "\n";
        return ini.open(QIODevice::Append) && ini.write(text) == text.size();
    }

    // prepare, and the daemon's root for the library of this process (before HXApiOpen).
    static bool useInThisProcess(const DaemonProcess& daemon)
    {
        if (!prepare(daemon))
            return false;
        qputenv("VORN_ROOT", QFile::encodeName(daemon.root()));
        return true;
    }

    // The environment of a child process whose library talks to the daemon (prepare first).
    static QProcessEnvironment environment(const DaemonProcess& daemon)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("VORN_ROOT"), daemon.root());
        return environment;
    }
};
