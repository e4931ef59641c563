// Event delivery of the daemon: records posted in the daemon (ClientEvents::PostEvent, as the
// touch pipeline posts them) to 1, 4 and 16 registered clients, each a process of its own
// (bench_eventsink). For each count: the rate at which every client receives a burst of
// 50,000 records (the slowest client's figure), and the median post-to-receive latency of
// 400 records posted 5 ms apart, a touch controller's report rate (the median of the clients'
// medians). The baseline, measured in
// the same run, is the same records written as base64 lines to plain loopback TCP connections.
// Then the same for a client beside a registered client that has stopped reading (SIGSTOP) and
// so takes the whole flood into its queue: its latency against that of a client beside one that
// reads. Targets: 100,000 records/s to each of 4 clients, a median latency under 0.2 ms, and the
// stopped neighbour raising the latency by at most 20 %.

#include "api/include/vornpointerevent.h"
#include "vorn/clientevents.h"
#include "vorn/vornmessagedispatcher.h"

#include "evk/evkcommon/evkidentity.h"
#include "evk/evkcommon/evkstart.h"

#include "benchsetup.h"
#include "benchstats.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <thread>
#include <vector>

namespace {
const int kBurst = 50000;
const int kPaced = 400;
const int kPacedGapUs = 5000;
const int kClientCounts[] = {1, 4, 16};
const double kTargetRate = 100000;
const double kTargetLatencyMs = 0.2;
const double kStoppedNeighbourLimit = 1.2;

QString theSink;
quint16 theDaemonPort = 0;

_PointerEvent stamped(char phase)
{
    _PointerEvent event;
    std::memset(&event, 0, sizeof event);
    event.type = _EventTypeGesture;
    event._pe.bytes[0] = quint8(phase);
    const qint64 now = NowNs();
    std::memcpy(event._pe.bytes + 8, &now, sizeof now);
    return event;
}

struct Figures
{
    double rate = 0;      // records/s of the slowest client
    double latencyMs = 0; // median delivery
    bool ok = false;
};

struct Sinks
{
    std::vector<std::unique_ptr<QProcess>> processes;
    std::set<QProcess*> stopped; // sinks that read nothing, continued before they are killed

    bool stop(QProcess& process)
    {
        stopped.insert(&process);
        return ::kill(pid_t(process.processId()), SIGSTOP) == 0;
    }

    bool start(const QString& mode, quint16 port, int count)
    {
        for (int i = 0; i < count; ++i) {
            processes.emplace_back(new QProcess);
            processes.back()->start(theSink, {mode, QString::number(port), QString::number(kBurst), QString::number(kPaced)});
        }
        for (auto& process : processes) {
            if (!process->waitForReadyRead(15000) || !process->readLine().startsWith("ready"))
                return false;
        }
        return true;
    }

    // The value of the next line of that kind of every sink that reads; false when one does not
    // come.
    bool collect(const QByteArray& kind, std::vector<double>& values)
    {
        for (auto& process : processes) {
            if (stopped.count(process.get()))
                continue;
            QByteArray line;
            while (!line.startsWith(kind)) {
                if (!process->canReadLine() && !process->waitForReadyRead(60000))
                    return false;
                line = process->readLine();
            }
            values.push_back(line.trimmed().split(' ').value(1).toDouble());
        }
        return true;
    }

    Figures finish(std::vector<double>& bursts)
    {
        Figures figures;
        std::vector<double> medians;
        figures.ok = collect("done", medians);
        figures.rate = kBurst / (*std::max_element(bursts.begin(), bursts.end()) / 1e9);
        if (figures.ok) {
            // The median of the clients' medians: the median delivery, as near as the sinks tell.
            figures.latencyMs = Percentile(medians, 50) / 1e6;
        }
        for (auto& process : processes) {
            if (stopped.count(process.get()))
                ::kill(pid_t(process->processId()), SIGCONT);
            process->closeWriteChannel();
            process->kill();
            process->waitForFinished(2000);
        }
        return figures;
    }
};

// The burst, then, once every sink has it all, the paced records.
bool pace(Sinks& sinks, std::vector<double>& bursts, const std::function<void(const _PointerEvent&)>& post,
          const std::function<void()>& flush)
{
    for (int i = 0; i < kBurst; ++i)
        post(stamped(1));
    flush();
    if (!sinks.collect("burst", bursts))
        return false;
    for (int i = 0; i < kPaced; ++i) {
        std::this_thread::sleep_for(std::chrono::microseconds(kPacedGapUs));
        post(stamped(2));
    }
    flush();
    return true;
}

// With stoppedNeighbours, that many more registered clients that stop reading once registered.
Figures measureFramework(int clients, int stoppedNeighbours = 0)
{
    Sinks sinks;
    if (!sinks.start(QStringLiteral("evk"), theDaemonPort, clients + stoppedNeighbours))
        return Figures();
    for (int i = 0; i < stoppedNeighbours; ++i) {
        if (!sinks.stop(*sinks.processes[size_t(clients + i)]))
            return Figures();
    }
    std::vector<double> bursts;
    if (!pace(sinks, bursts, [](const _PointerEvent& event) { ClientEvents::PostEvent(event); }, [] {}))
        return Figures();
    return sinks.finish(bursts);
}

Figures measureBaseline(int clients)
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return Figures();
    Sinks sinks;
    std::vector<std::unique_ptr<QTcpSocket>> sockets;
    for (int i = 0; i < clients; ++i) {
        sinks.processes.emplace_back(new QProcess);
        sinks.processes.back()->start(theSink, {QStringLiteral("raw"), QString::number(server.serverPort()), QString::number(kBurst),
                                                QString::number(kPaced)});
        if (!server.waitForNewConnection(15000))
            return Figures();
        sockets.emplace_back(server.nextPendingConnection());
    }
    for (auto& process : sinks.processes) {
        if (!process->waitForReadyRead(15000))
            return Figures();
        process->readLine();
    }
    // Lines go out in batches, as the event threads send what queued meanwhile.
    QByteArray batch;
    auto flush = [&] {
        for (auto& socket : sockets) {
            socket->write(batch);
            socket->flush();
        }
        batch.clear();
    };
    int queued = 0;
    std::vector<double> bursts;
    const bool paced = pace(
        sinks, bursts,
        [&](const _PointerEvent& event) {
            batch += QByteArray(reinterpret_cast<const char*>(&event), sizeof event).toBase64() + '\n';
            if (++queued % 256 == 0 || event._pe.bytes[0] == 2)
                flush();
        },
        [&] {
            flush();
            for (auto& socket : sockets) {
                while (socket->bytesToWrite() > 0 && socket->waitForBytesWritten(30000)) {
                }
            }
        });
    if (!paced)
        return Figures();
    return sinks.finish(bursts);
}

int theExitCode = 0;

// One client beside a neighbour that reads, then beside one that has stopped.
void runStoppedNeighbour()
{
    const Figures reading = measureFramework(2);
    const Figures beside = measureFramework(1, 1);
    if (!reading.ok || !beside.ok) {
        std::printf("stopped neighbour: measurement failed\n");
        theExitCode = 2;
        return;
    }
    const double ratio = beside.latencyMs / std::max(reading.latencyMs, 1e-6);
    std::printf("%-26s %14s %14s %7s\n", "beside a neighbour that", "stops: ms", "reads: ms", "ratio");
    std::printf("%-26s %14.3f %14.3f %7.2f\n", "latency of the reader", beside.latencyMs, reading.latencyMs, ratio);
    std::fflush(stdout);
    if (ratio > kStoppedNeighbourLimit) {
        std::printf("           target missed: at most %.0f %% more wanted\n", (kStoppedNeighbourLimit - 1) * 100);
        theExitCode = 1;
    }
}

void runBench()
{
    std::printf("%-10s %16s %16s %7s %14s %14s %7s\n", "clients", "rate rec/s", "baseline", "ratio", "latency ms",
                "baseline", "ratio");
    for (int clients : kClientCounts) {
        const Figures baseline = measureBaseline(clients);
        const Figures framework = measureFramework(clients);
        if (!baseline.ok || !framework.ok) {
            std::printf("%-10d measurement failed\n", clients);
            theExitCode = 2;
            continue;
        }
        std::printf("%-10d %16.0f %16.0f %7.2f %14.3f %14.3f %7.2f\n", clients, framework.rate, baseline.rate,
                    framework.rate / baseline.rate, framework.latencyMs, baseline.latencyMs,
                    framework.latencyMs / std::max(baseline.latencyMs, 1e-6));
        std::fflush(stdout);
        if (clients == 4 && (framework.rate < kTargetRate || framework.latencyMs >= kTargetLatencyMs)) {
            std::printf("           target missed: %.0f records/s and %.1f ms wanted\n", kTargetRate, kTargetLatencyMs);
            theExitCode = 1;
        }
    }
}

int serve()
{
    std::thread bench([] {
        runBench();
        runStoppedNeighbour();
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
    });
    QCoreApplication::exec();
    bench.join();
    return theExitCode;
}

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}
}

int main(int argc, char** argv)
{
    QTemporaryDir root;
    if (!root.isValid())
        return 2;
    theSink = QFileInfo(QString::fromLocal8Bit(argv[0])).absolutePath() + QStringLiteral("/helpers/bench_eventsink");
    theDaemonPort = freePort();
    QDir().mkpath(root.path() + QStringLiteral("/Library/Preferences/vorn"));
    QFile ini(root.path() + QStringLiteral("/Library/Preferences/vorn/vorn.ini"));
    if (!ini.open(QIODevice::WriteOnly))
        return 2;
    ini.write("[vorn]\nlisteningport=" + QByteArray::number(theDaemonPort) + "\n");
    ini.close();

    StartBenchFramework(root.path(), QStringLiteral("463"));
    VORNMessageDispatcher::Register();
    EVKSetServiceDescription(QStringLiteral("VORN benchmark"));
    const int result = EVKExec(argc, argv, false, false, true, eEVKAppWindowless, false, false, false, serve);
    return result;
}
