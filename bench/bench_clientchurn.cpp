// The real daemon's memory after a churn of clients: 20 clients at a time come, register for the
// touch records, are pushed records and leave without answering, 400 of them in all, while
// another client injects touches. Figures, from /proc/<pid>/status: the resident size when the
// daemon is idle before the churn (the baseline, measured in the same run), the peak, and the
// resident size once the clients have gone and the daemon has been idle a while, with its ratio
// to the baseline. Target: back within 1.5 times the baseline.

#include "churnclients.h"
#include "daemonprocess.h"
#include "probeclient.h"

#include "benchstats.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace {
const int kAtOnce = 20;
const int kClients = 400;
const int kChurnMs = 60000;
// Longer than the daemon's quiet time before it hands memory back, and than the dropped peers'
// state is kept.
const int kSettleMs = 20000;
const int kStableMs = 3000;
const int kSettleLimitMs = 60000;
const double kTargetRatio = 1.5;

struct Figures
{
    qint64 baselineKiB = -1;
    qint64 peakKiB = -1;
    qint64 afterChurnKiB = -1;
    qint64 idleKiB = -1;
    int served = 0;
    bool ok = false;
};

bool prepare(DaemonProcess& daemon, ProbeClient& injector, QString& device)
{
    if (!daemon.isValid() || !daemon.start() || !injector.start(daemon.port())
        || !injector.registerEvents(churn::kTouchRecords))
        return false;
    if (!injector.call("setsetting", {"name=interactive_touch", "value=0", "id=0", "is_int=y", "is_device=n"}).ok)
        return false;
    device = injector.call("adddevice", {"controller=2", "name=Churn"}).scalar("newhandle");
    const QDeadlineTimer ready(10000);
    while (!device.isEmpty() && !ready.hasExpired()) {
        if (injector.call("getsetting", {"name=connection_key", "is_device=y", "id=" + device}).vector("value")
            == QStringList{"virtual." + device})
            return true;
        QThread::msleep(50);
    }
    return false;
}

// kClients clients, kAtOnce at a time, while the injector posts touches; how many were served,
// -1 when one was not or an injection went unanswered.
int churnWhileTouchesFlow(quint16 port, ProbeClient& injector, const QString& device)
{
    std::atomic<int> next{0};
    std::atomic<int> served{0};
    std::atomic<bool> failed{false};
    const QDeadlineTimer deadline(kChurnMs);
    std::vector<std::thread> clients;
    for (int c = 0; c < kAtOnce; ++c) {
        clients.emplace_back([&] {
            for (int n = next++; n < kClients && !failed.load() && !deadline.hasExpired(); n = next++) {
                if (churn::ComeAndGo(port, 900000 + n))
                    ++served;
                else
                    failed = true;
            }
        });
    }
    for (int first = 0; next.load() < kClients && !failed.load() && !deadline.hasExpired(); first += 100) {
        if (!injector.call("posted", churn::Touches(device, first, 100), 10000).ok)
            failed = true;
    }
    for (std::thread& client : clients)
        client.join();
    return failed.load() ? -1 : served.load();
}

// The resident size once it has stopped falling for kStableMs, at least kSettleMs after the
// churn.
qint64 settledKiB(qint64 pid)
{
    QElapsedTimer since;
    since.start();
    qint64 last = churn::StatusKiB(pid, "VmRSS");
    qint64 stableSince = 0;
    while (since.elapsed() < kSettleLimitMs) {
        QThread::msleep(250);
        const qint64 now = churn::StatusKiB(pid, "VmRSS");
        if (now < last)
            stableSince = since.elapsed();
        last = now;
        if (since.elapsed() >= kSettleMs && since.elapsed() - stableSince >= kStableMs)
            break;
    }
    return last;
}

Figures measure()
{
    Figures figures;
    DaemonProcess daemon("logerrors=y\n");
    ProbeClient injector;
    QString device;
    if (!prepare(daemon, injector, device)) {
        std::printf("cannot start the daemon with a virtual device\n");
        return figures;
    }
    const qint64 pid = daemon.process().processId();
    figures.baselineKiB = settledKiB(pid);
    figures.served = churnWhileTouchesFlow(daemon.port(), injector, device);
    figures.afterChurnKiB = churn::StatusKiB(pid, "VmRSS");
    figures.peakKiB = churn::StatusKiB(pid, "VmHWM");
    // The injector stays, as the tray agent would: the daemon is idle, not empty.
    figures.idleKiB = settledKiB(pid);
    figures.ok = figures.served > 0 && figures.baselineKiB > 0 && figures.idleKiB > 0;
    injector.stop();
    daemon.stop();
    return figures;
}
}

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    DefaultEnvironment("VORN_BUILD_DIR", VORN_BENCH_BUILD_DIR);
    DefaultEnvironment("VORN_SOURCE_DIR", VORN_BENCH_SOURCE_DIR);
    const Figures figures = measure();
    if (!figures.ok) {
        std::printf("measurement failed (%d clients served)\n", figures.served);
        return 1;
    }
    const double ratio = double(figures.idleKiB) / double(figures.baselineKiB);
    std::printf("%d clients, %d at a time, while touches flow\n", figures.served, kAtOnce);
    std::printf("%-28s %10s %8s\n", "figure", "MiB", "ratio");
    const auto line = [&](const char* what, qint64 kib) {
        std::printf("%-28s %10.1f %8.2f\n", what, kib / 1024.0, double(kib) / double(figures.baselineKiB));
    };
    line("idle before (baseline)", figures.baselineKiB);
    line("peak", figures.peakKiB);
    line("right after the churn", figures.afterChurnKiB);
    line("idle after the churn", figures.idleKiB);
    if (ratio > kTargetRatio) {
        std::printf("target missed: idle after the churn within %.1f times the baseline wanted\n", kTargetRatio);
        return 1;
    }
    return 0;
}
