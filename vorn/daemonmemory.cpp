#include "vorn/daemonmemory.h"

#include "evk/evkcommon/evklog.h"
#include "evk/evkcomms/serversocket.h"

#include <QFile>

#include <malloc.h>
#include <unistd.h>

namespace {
// The resident size in KiB; -1 when it cannot be read.
qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/statm"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = status.read(256).split(' ');
    bool ok = false;
    const qint64 pages = fields.value(1).toLongLong(&ok);
    return ok ? pages * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}
}

void DaemonMemory::ConfigureAllocator()
{
    // One arena per thread would keep each thread's free memory apart; a fixed trim threshold
    // also gives the threads' arenas back what they free at their top, which malloc_trim does
    // not.
    mallopt(M_ARENA_MAX, kArenas);
    mallopt(M_MMAP_THRESHOLD, kThresholdBytes);
    mallopt(M_TRIM_THRESHOLD, kThresholdBytes);
}

DaemonMemory::DaemonMemory(ServerSocket* server, QObject* parent)
    : QObject(parent)
{
    theQuiet.setSingleShot(true);
    theQuiet.setInterval(kQuietMs);
    connect(&theQuiet, &QTimer::timeout, this, &DaemonMemory::Release);
    if (server)
        connect(server, &ServerSocket::evkSigDisconnect, this, &DaemonMemory::PeerGone);
}

void DaemonMemory::PeerGone()
{
    theQuiet.start();
}

void DaemonMemory::Release()
{
    const qint64 before = residentKiB();
    malloc_trim(0);
    EVKLog(EVKLog::Dbg) << "Clients gone: memory handed back to the system, " << before << " KiB resident before, "
                        << residentKiB() << " KiB after";
}
