// Clients that do not keep up, against the real daemon: one that never reads costs the daemon a
// bounded amount of memory, and delays none of the records of the others; clients that come and
// go by the hundred while touches flow never stop it serving the rest.

#include "churnclients.h"
#include "daemonfixture.h"
#include "daemonprocess.h"
#include "probeclient.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <csignal>
#include <memory>
#include <thread>
#include <vector>

namespace {
using churn::kRecordsPerTouch;
using churn::kTouchRecords;
using churn::StatusKiB;
using churn::ThreadCount;
using churn::Touches;
using churn::ComeAndGo;
const int kTouchesPerBatch = 2000;
}

class TestClientLoad : public QObject
{
    Q_OBJECT
private slots:
    void aClientThatNeverReads();
    void clientsComingAndGoingWhileTouchesFlow();
    void aSlowExtensionLoadHoldsNoTouchBack();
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
#ifndef __SANITIZE_ADDRESS__
    // (AddressSanitizer keeps freed memory in quarantine: the figure would be its own.)
    const qint64 peak = StatusKiB(pid, "VmHWM");
    QVERIFY2(peak - idle < 64 * 1024, qPrintable(QStringLiteral("idle %1 KiB, peak %2 KiB").arg(idle).arg(peak)));
#endif

    ::kill(pid_t(stopped.processId()), SIGCONT);
    stopped.stop();
    QTRY_VERIFY_WITH_TIMEOUT(logHas(daemon.logFile(), "did not read its records:"), 15000);
    // And it still stops cleanly, whatever its client threads are sending at the time.
    QVERIFY(daemon.stop());
}

// Twenty clients at a time come, register, are pushed records and leave without answering, while
// another client injects touches: every injection is answered, a client that comes afterwards is
// served at once, and the daemon's threads go back to what they were.
void TestClientLoad::clientsComingAndGoingWhileTouchesFlow()
{
    DaemonProcess daemon("logerrors=y\n");
    QVERIFY2(daemon.isValid(), qPrintable(daemon.error()));
    QVERIFY(daemon.start());
    ProbeClient injector;
    QVERIFY(injector.start(daemon.port()));
    QVERIFY(injector.registerEvents(kTouchRecords));
    QVERIFY(injector.call("setsetting", {"name=interactive_touch", "value=0", "id=0", "is_int=y", "is_device=n"}).ok);
    const QString device = injector.call("adddevice", {"controller=2", "name=Churn"}).scalar("newhandle");
    QVERIFY(!device.isEmpty());
    QTRY_COMPARE(injector.call("getsetting", {"name=connection_key", "is_device=y", "id=" + device}).vector("value"),
                 QStringList{"virtual." + device});
    const qint64 pid = daemon.process().processId();
    const int idleThreads = ThreadCount(pid);

    const int kClients = 20;
    const QDeadlineTimer churnEnds(6000);
    std::atomic<int> served{0};
    std::atomic<int> refused{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([&, c] {
            for (qint64 n = 0; !churnEnds.hasExpired() && refused.load() == 0; ++n)
                (ComeAndGo(daemon.port(), 700000 + c * 100000 + n) ? served : refused)++;
        });
    }
    // The touches run on the daemon's primary thread, which also takes the clients on.
    QString unanswered;
    for (int first = 0; !churnEnds.hasExpired() && refused.load() == 0; first += 100) {
        const ProbeClient::Reply posted = injector.call("posted", Touches(device, first, 100), 10000);
        if (!posted.ok) {
            unanswered = posted.error;
            break;
        }
    }
    for (std::thread& client : clients)
        client.join();
    QVERIFY2(unanswered.isEmpty(), qPrintable("an injection was not answered: " + unanswered));
    QVERIFY2(refused.load() == 0, qPrintable(QStringLiteral("%1 clients served, then one was not").arg(served.load())));
    QVERIFY(served.load() > kClients);

    ProbeClient fresh;
    QVERIFY(fresh.start(daemon.port(), -1, 10000));
    const ProbeClient::Reply version = fresh.call("getdriverversion", {}, 10000);
    QVERIFY2(version.ok, qPrintable(version.error));
    // Every client that left is let go, and its thread with it.
    QTRY_VERIFY2_WITH_TIMEOUT(ThreadCount(pid) <= idleThreads + 4,
                              qPrintable(QStringLiteral("%1 threads, %2 before").arg(ThreadCount(pid)).arg(idleThreads)),
                              15000);
    QVERIFY(daemon.stop());
}

// The tray agent's first registration runs the extension's load command, which may take its time:
// meanwhile another client's touches are still taken and answered.
void TestClientLoad::aSlowExtensionLoadHoldsNoTouchBack()
{
    QTemporaryDir files;
    const QString started = files.filePath("started");
    const QString release = files.filePath("release");
    const QString script = files.filePath("kextload.sh");
    QFile file(script);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Waits for the test's word, 20 s at most.
    file.write(QString("#!/bin/sh\ntouch '%1'\ni=0\nwhile [ ! -e '%2' ] && [ $i -lt 200 ]; do sleep 0.1; i=$((i+1)); done\n")
                   .arg(started, release)
                   .toUtf8());
    file.close();
    QVERIFY(QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    DaemonProcess daemon(("logerrors=y\nkextload=" + script + "\n").toUtf8());
    QVERIFY2(daemon.isValid(), qPrintable(daemon.error()));
    QVERIFY(daemon.start());
    ProbeClient injector;
    QVERIFY(injector.start(daemon.port()));
    QVERIFY(injector.registerEvents(kTouchRecords));
    QVERIFY(injector.call("setsetting", {"name=interactive_touch", "value=0", "id=0", "is_int=y", "is_device=n"}).ok);
    const QString device = injector.call("adddevice", {"controller=2", "name=Beside"}).scalar("newhandle");
    QVERIFY(!device.isEmpty());
    QTRY_COMPARE(injector.call("getsetting", {"name=connection_key", "is_device=y", "id=" + device}).vector("value"),
                 QStringList{"virtual." + device});

    // The tray agent's call waits for the command; it runs on a thread of its own here.
    std::atomic<bool> trayAnswered{false};
    std::thread tray([&] {
        ProbeClient agent;
        if (!agent.start(daemon.port()) || !agent.call("registerprogram", {"program=VORN Daemon", "registerasrunning=y",
                                                                           "failifrunning=n", "signalrunningapps=n",
                                                                           "value=0"})
                                                 .ok)
            return;
        trayAnswered = agent.call("getdriverversion", {}, 25000).ok;
        agent.stop();
    });
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(started), 15000);
    const int from = injector.recordCount();
    const ProbeClient::Reply posted = injector.call("posted", Touches(device, 0, 10), 10000);
    const bool stillLoading = !QFile::exists(release);
    QFile(release).open(QIODevice::WriteOnly);
    tray.join();
    QVERIFY2(posted.ok, qPrintable(posted.error));
    QVERIFY(stillLoading);
    QVERIFY(injector.waitForRecords(from + 10 * kRecordsPerTouch, 10000));
    QVERIFY(trayAnswered.load());
    QVERIFY(daemon.stop());
}

QTEST_GUILESS_MAIN(TestClientLoad)
#include "tst_clientload.moc"
