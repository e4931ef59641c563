/*
 * Reads a process's memory and thread figures from /proc, builds batches of injected touches, and
 * plays a client that connects, registers and leaves. ComeAndGo() holds its whole exchange over
 * one RawPeer in a fixed order: identify, send the register command, then read until the first
 * pointer event.
 */
#include "churnclients.h"

#include "rawpeer.h"

#include "api/include/vornpointerevent.h"
#include "evk/evkcommon/evkmessagetype.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

#include <vector>

namespace churn {

const quint64 kTouchRecords = _EventTypeXY | _EventTypeXYNoMask | _EventTypeDigitiserEvent;
const int kRecordsPerTouch = 3;

qint64 StatusKiB(qint64 pid, const char* name)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The colon stops a name from matching a longer one. A line "VmRSS:  1234 kB" leaves "1234 kB"
    // after trimming, which gives 1234.
    const QByteArray prefix = QByteArray(name) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

int ThreadCount(qint64 pid)
{
    // Linux keeps one folder per thread here; a process that is gone gives an empty list, so 0.
    return int(QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

QStringList Touches(const QString& device, int first, int count)
{
    QStringList items;
    for (int i = 0; i < count; ++i) {
        // n runs on from first while the item index i restarts at 0 with each request. x cycles
        // through 100 to 30099 and y rises by one per cycle: n = 30001 gives x 101 and y 101.
        const int n = first + i;
        items << QStringLiteral("args:%1=mode=injecttouch%2id=%3%2x=%4%2y=%5%2st=1%2inject_flags=12%2touching=1")
                     .arg(i)
                     .arg(QChar(0x05))
                     .arg(device)
                     .arg(100 + n % 30000)
                     .arg(100 + n / 30000);
    }
    return items;
}

bool ComeAndGo(quint16 port, qint64 pid)
{
    RawPeer peer(port);
    if (!peer.connected() || !peer.identify(pid, QStringLiteral("churn-computer"), 2))
        return false;
    std::vector<QString> args{QStringLiteral("mode=registerevent"), QStringLiteral("types=%1").arg(kTouchRecords),
                              QStringLiteral("handle=1"), QStringLiteral("context=0")};
    const QByteArray payload = RawPeer::payloadOf(args);
    HeaderMessage header;
    header.theSequence = 1;
    header.theCounter = 1;
    header.theMessageType = quint16(eMsgAPIOperation);
    header.theBlockCount = 1;
    header.thePayloadSize = payload.size();
    peer.send(header.Encode() + "P" + payload);
#ifdef __SANITIZE_ADDRESS__
    // The sanitized daemon runs several times slower; the bound is on being served, not on speed.
    const QDeadlineTimer deadline(5000);
#else
    const QDeadlineTimer deadline(1000);
#endif
    WireRecord record;
    // Other records are read past. Each read gets only the time left, and at least 1 ms, so the
    // loop keeps to one overall deadline.
    while (!deadline.hasExpired() && peer.read(record, int(qMax<qint64>(1, deadline.remainingTime())))) {
        if (record.kind == ControlRecord::kHeader && record.header.theMessageType == quint16(eMsgPointerEvent))
            break;
    }
    // Also true when the deadline passed without a pointer event: false is kept for a client that
    // was not taken on.
    return true;
}

} // namespace churn
