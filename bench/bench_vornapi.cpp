// libvornapi's delivery of records to a callback in another process (bench_vornapisink).
// Latency: 10,000 packets posted one after another with HXApiPostPacketBytes on a virtual
// device, each stamped with the steady clock, to the callback of a client registered for the
// device's raw records: the median and the 99th percentile. Flood: the records per second that
// callback receives while 50,000 touches are injected with HXApiInjectTouch. Baseline, in the
// same run: 164-byte records as base64 lines over a plain loopback TCP connection to the same
// client program. Targets: median under 0.3 ms, p99 under 1 ms, at least 250,000 records/s.

#include "daemonprocess.h"
#include "librarytarget.h"

#include "vornapi.h"

#include "benchstats.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

namespace {
const int kStamped = 10000;
const int kFlood = 50000;
const double kTargetMedianMs = 0.3;
const double kTargetP99Ms = 1.0;
const double kTargetRate = 250000;
const int kWaitMs = 120000;
// The baseline's stamped records go out this far apart, as the library's posts come one round
// trip apart: a burst would measure the queue, not the delivery.
const qint64 kBaselineGapNs = 100000;

struct Figures
{
    double medianMs = 0;
    double p99Ms = 0;
    double rate = 0;
    bool ok = false;
};

QString sinkProgram()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/helpers/bench_vornapisink");
}

// The next line of the sink that starts with kind, split at blanks.
QList<QByteArray> lineOf(QProcess& sink, const QByteArray& kind)
{
    for (;;) {
        if (!sink.canReadLine() && !sink.waitForReadyRead(kWaitMs))
            return {};
        const QByteArray line = sink.readLine().trimmed();
        if (line.startsWith(kind))
            return line.split(' ');
    }
}

Figures collect(QProcess& sink)
{
    Figures figures;
    const QList<QByteArray> latency = lineOf(sink, "latency");
    const QList<QByteArray> flood = lineOf(sink, "flood");
    if (latency.size() != 3 || flood.size() != 3)
        return figures;
    figures.medianMs = latency.at(1).toDouble() / 1e6;
    figures.p99Ms = latency.at(2).toDouble() / 1e6;
    figures.rate = flood.at(1).toDouble() / (std::max(flood.at(2).toDouble(), 1.0) / 1e9);
    figures.ok = true;
    return figures;
}

// The client process; one that has not ended by itself once the figures are in is killed.
class Sink : public QProcess
{
public:
    ~Sink() override
    {
        if (state() != NotRunning && !waitForFinished(10000)) {
            kill();
            waitForFinished(2000);
        }
    }
};

_PointerEvent recordOf(quint64 type)
{
    _PointerEvent record;
    std::memset(&record, 0, sizeof record);
    record.type = type;
    return record;
}

Figures measureBaseline()
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return Figures();
    Sink sink;
    sink.start(sinkProgram(), {QStringLiteral("tcp"), QString::number(server.serverPort()), QString::number(kStamped)});
    if (!server.waitForNewConnection(15000))
        return Figures();
    std::unique_ptr<QTcpSocket> socket(server.nextPendingConnection());
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    if (lineOf(sink, "ready").isEmpty())
        return Figures();
    auto send = [&socket](const _PointerEvent& record) {
        socket->write(QByteArray(reinterpret_cast<const char*>(&record), sizeof record).toBase64() + '\n');
    };
    for (int i = 0; i < kStamped; ++i) {
        _PointerEvent record = recordOf(_EventTypeRaw);
        for (const qint64 due = NowNs() + kBaselineGapNs; NowNs() < due;) {
        }
        const qint64 stamp = NowNs();
        std::memcpy(record._pe.bytes, &stamp, sizeof stamp);
        send(record);
        socket->flush();
    }
    const _PointerEvent flood = recordOf(_EventTypeDigitiserEvent);
    for (int i = 0; i < kFlood; ++i) {
        send(flood);
        if (i % 256 == 255)
            socket->flush();
    }
    while (socket->bytesToWrite() > 0 && socket->waitForBytesWritten(kWaitMs)) {
    }
    return collect(sink);
}

// The packet text of a stamp: its 8 bytes in hexadecimal, little-endian, blank-separated.
QByteArray packetText(qint64 stamp)
{
    QByteArray text;
    for (int i = 0; i < 8; ++i)
        text += QByteArray::number(quint8(quint64(stamp) >> (8 * i)), 16) + ' ';
    return text.trimmed();
}

Figures measureLibrary(const DaemonProcess& daemon, unsigned char device)
{
    Sink sink;
    sink.setProcessEnvironment(LibraryTarget::environment(daemon));
    sink.start(sinkProgram(), {QStringLiteral("lib"), QString::number(device), QString::number(kStamped)});
    if (lineOf(sink, "ready").isEmpty())
        return Figures();
    for (int i = 0; i < kStamped; ++i) {
        if (!HXApiPostPacketBytes(device, packetText(NowNs()).constData())) {
            sink.kill();
            return Figures();
        }
    }
    for (int i = 0; i < kFlood; ++i)
        HXApiInjectTouch(device, unsigned(1000 + i % 30000), 2000, 0, i + 1 < kFlood ? 1 : 0);
    return collect(sink);
}

// A virtual device in the daemon's database, made before the daemon starts; its handle.
int addVirtualDevice(const DaemonProcess& daemon)
{
    int handle = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
        db.setDatabaseName(daemon.databaseFile());
        QSqlQuery query(db);
        if (db.open() && query.exec(QStringLiteral("insert into vorn_connection (id_vorn_controller, connection_key) "
                                                   "values (2, 'virtual.bench')"))
            && query.exec(QStringLiteral("select max(id) from vorn_connection")) && query.next())
            handle = query.value(0).toInt();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
    return handle;
}


void print(const char* figure, double value, double baseline, const char* unit)
{
    std::printf("%-24s %12.3f %12.3f %8.2f  %s\n", figure, value, baseline, value / std::max(baseline, 1e-9), unit);
}
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    DefaultEnvironment("VORN_BUILD_DIR", VORN_BENCH_BUILD_DIR);
    DefaultEnvironment("VORN_SOURCE_DIR", VORN_BENCH_SOURCE_DIR);

    DaemonProcess daemon;
    if (!daemon.isValid() || daemon.run({QStringLiteral("-dbinitonly")}) != 0) {
        std::printf("cannot lay the daemon's root: %s\n", qPrintable(daemon.error()));
        return 2;
    }
    const int device = addVirtualDevice(daemon);
    if (device <= 0 || device > 255 || !LibraryTarget::useInThisProcess(daemon) || !daemon.start()) {
        std::printf("cannot start the daemon with a virtual device\n");
        return 2;
    }
    HXApiOpen();
    while (!HXApiIsDriverConnected())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));

    const Figures baseline = measureBaseline();
    const Figures library = measureLibrary(daemon, static_cast<unsigned char>(device));
    HXApiClose();
    daemon.stop();
    if (!baseline.ok || !library.ok) {
        std::printf("measurement failed\n");
        return 2;
    }
    std::printf("%-24s %12s %12s %8s\n", "figure", "libvornapi", "plain TCP", "ratio");
    print("latency median", library.medianMs, baseline.medianMs, "ms");
    print("latency 99th percentile", library.p99Ms, baseline.p99Ms, "ms");
    print("flood rate", library.rate, baseline.rate, "records/s");
    const bool met = library.medianMs < kTargetMedianMs && library.p99Ms < kTargetP99Ms && library.rate >= kTargetRate;
    if (!met)
        std::printf("target missed: median under %.1f ms, p99 under %.1f ms, %.0f records/s wanted\n", kTargetMedianMs,
                    kTargetP99Ms, kTargetRate);
    return met ? 0 : 1;
}
