#pragma once

// Ports for the peers a test starts itself (daemons, stand-in drivers, TUIO receivers).
// A port taken from the kernel with bind(0) and let go can be handed to another test program
// running beside this one before our peer binds it; that program's client then talks to our
// daemon. So ports come from below the kernel's ephemeral range, where no socket gets one by
// chance, and each is held by a lock file for the life of this process, so that two test
// programs never share one.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QUdpSocket>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace testports {

// The first port of the kernel's ephemeral range.
inline int EphemeralStart()
{
    QFile range(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    if (!range.open(QIODevice::ReadOnly))
        return 32768;
    const int first = QByteArray(range.readAll()).simplified().split(' ').value(0).toInt();
    return first > 0 ? first : 32768;
}

// True when this process now holds the port's lock; the descriptor stays open until it ends.
inline bool HoldLock(int port)
{
    const QString folder = QDir::tempPath() + QStringLiteral("/vorn-test-ports");
    QDir().mkpath(folder);
    const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + QString::number(port));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    return true;
}

inline bool Bindable(int port)
{
    QTcpServer tcp;
    QUdpSocket udp;
    return tcp.listen(QHostAddress::LocalHost, quint16(port)) && udp.bind(QHostAddress(QHostAddress::AnyIPv4), quint16(port));
}

// A port free for TCP on the loopback and for UDP on every address, that no other test
// program of this machine will take; 0 when none could be had.
inline quint16 ReservePort()
{
    const int last = EphemeralStart() - 1;
    const int first = qMax(1024, last - 12000);
    const int count = last - first + 1;
    if (count <= 0)
        return 0;
    const int start = int(QRandomGenerator::global()->bounded(count));
    for (int i = 0; i < count; ++i) {
        const int port = first + (start + i) % count;
        if (HoldLock(port) && Bindable(port))
            return quint16(port);
    }
    return 0;
}

} // namespace testports
