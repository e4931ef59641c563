// Clients that do not keep up, against the real daemon: one that never reads costs the daemon a
// bounded amount of memory, and delays none of the records of the others.

#include "daemonfixture.h"
#include "daemonprocess.h"
#include "probeclient.h"

#include <QFile>
#include <QtTest>

#include <csignal>
#include <memory>

namespace {
const quint64 kTouchRecords = _EventTypeXY | _EventTypeXYNoMask | _EventTypeDigitiserEvent;
const int kRecordsPerTouch = 3; // one of each type above
const int kTouchesPerBatch = 2000;

// A figure of /proc/<pid>/status ("VmRSS", "VmHWM"), in KiB; -1 when it cannot be read.
qint64 StatusKiB(qint64 pid, const char* name)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(name) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// One "posted" request of injected touches, each a move to another place of the device.
QStringList Touches(const QString& device, int first, int count)
{
    QStringList items;
    for (int i = 0; i < count; ++i) {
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
}

class TestClientLoad : public QObject
{
    Q_OBJECT
private slots:
    void aClientThatNeverReads();
};

// 200,000 records go to a client that reads them while another registered client, stopped,
// reads nothing: the reader gets every one, in order, the daemon grows by less than 64 MiB, and
// the stopped client's loss is logged once it goes.
void TestClientLoad::aClientThatNeverReads()
{
    DaemonProcess daemon("logerrors=y\n");
    QVERIFY2(daemon.isValid(), qPrintable(daemon.error()));
    QVERIFY(daemon.start());
    ProbeClient reader;
    ProbeClient stopped;
    QVERIFY(reader.start(daemon.port()));
    QVERIFY(stopped.start(daemon.port()));
    QVERIFY(reader.registerEvents(kTouchRecords));
    QVERIFY(stopped.registerEvents(kTouchRecords));
    // Interactive touch would turn the resting finger into a right click.
    QVERIFY(reader.call("setsetting", {"name=interactive_touch", "value=0", "id=0", "is_int=y", "is_device=n"}).ok);
    const QString device = reader.call("adddevice", {"controller=2", "name=Flood"}).scalar("newhandle");
    QVERIFY(!device.isEmpty());
    QTRY_COMPARE(reader.call("getsetting", {"name=connection_key", "is_device=y", "id=" + device}).vector("value"),
                 QStringList{"virtual." + device});

    const qint64 pid = daemon.process().processId();
    const qint64 idle = StatusKiB(pid, "VmRSS");
    QVERIFY(idle > 0);
    QCOMPARE(::kill(pid_t(stopped.processId()), SIGSTOP), 0);

    const int touches = (200000 + kRecordsPerTouch - 1) / kRecordsPerTouch;
    const int from = reader.recordCount();
    for (int first = 0; first < touches; first += kTouchesPerBatch) {
        const ProbeClient::Reply posted = reader.call("posted", Touches(device, first, qMin(kTouchesPerBatch, touches - first)));
        QVERIFY2(posted.ok, qPrintable(posted.error));
    }
    QVERIFY2(reader.waitForRecords(from + touches * kRecordsPerTouch, 25000),
             qPrintable(QStringLiteral("%1 of %2").arg(reader.recordCount() - from).arg(touches * kRecordsPerTouch)));
    // In the order they were made, in however many messages they came.
    const QList<_PointerEvent> records = reader.records().mid(from);
    int n = 0;
    for (const _PointerEvent& record : records) {
        if (record.type != _EventTypeXY)
            continue;
        QCOMPARE(record._pe._xyEvent.rx, 100 + n % 30000);
        ++n;
    }
    QCOMPARE(n, touches);
    const qint64 peak = StatusKiB(pid, "VmHWM");
    QVERIFY2(peak - idle < 64 * 1024, qPrintable(QStringLiteral("idle %1 KiB, peak %2 KiB").arg(idle).arg(peak)));

    ::kill(pid_t(stopped.processId()), SIGCONT);
    stopped.stop();
    QTRY_VERIFY_WITH_TIMEOUT(logHas(daemon.logFile(), "did not read its records:"), 15000);
    // And it still stops cleanly, whatever its client threads are sending at the time.
    QVERIFY(daemon.stop());
}

QTEST_GUILESS_MAIN(TestClientLoad)
#include "tst_clientload.moc"
