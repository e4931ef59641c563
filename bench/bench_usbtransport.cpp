// The USB transport on the scripted host: interrupt packets per second from their transfer's
// completion to the records the touch pipeline hands to delivery, and the latency of one packet
// along that road. The baseline, measured in the same run, is the same packets posted straight
// to the data source as DataEvents, which skips the transport: the event thread, its completion
// handling and the hand-over to the primary thread. Targets: 100,000 packets/s, and a median
// added latency (the transport's road less the baseline's) under 100 us.
//
// One parallel ten-contact screen with eight transfers in flight; strokes of 100 reports.

#include "fakeusbbackend.h"
#include "hidfixtures.h"
#include "hidreports.h"

#include "vorn/connection.h"
#include "vorn/dataevent.h"
#include "vorn/datasourceoutput.h"
#include "vorn/pipeline/pipelineoutput.h"
#include "vorn/usb/vorn_libusb.h"

#include "benchsetup.h"
#include "benchstats.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {
const int kPackets = 200000;
const int kLatencySamples = 5000;
const int kStroke = 100;
const int kRounds = 3;
const double kTargetRate = 100000;
const double kTargetAddedLatencyUs = 100;
const QString kBindKey = QStringLiteral("1a2b:10..bus:0001-port:0001.");

class Counter : public PipelineOutput
{
public:
    // Counts the digitiser records, one for each contact report; the others add to the sum.
    void PostEvent(const _PointerEvent& record) override
    {
        if (record.type == _EventTypeDigitiserEvent)
            ++records;
        checksum += record.stylus + record.type;
    }
    void PostConfiguration(quint16) override {}
    void PostDeviceStatusMessage(const QString&, int) override {}
    bool IsMousePortInterfaceEnabled() override { return true; }
    bool IsCalibrateRunning() override { return false; }
    bool AnyConnected() override { return true; }

    qint64 records = 0;
    qint64 checksum = 0;
};

// Strokes of one contact: a touch-down, moves and a lift.
QList<QByteArray> Strokes()
{
    const hidfixtures::ContactLayout layout = hidfixtures::ParallelTen().reports.first();
    QList<QByteArray> packets;
    for (int i = 0; i < kStroke; ++i) {
        const bool lift = i == kStroke - 1;
        packets.append(hidreports::InputReport(layout, {{1, 400 + 30 * i, 500 + 20 * i, !lift}}));
    }
    return packets;
}

bool Setup(const QString& root)
{
    return StartBenchWithSettings(
        root, QStringLiteral("('usb.enum_time_secs', '3600', 0), ('disable_initial_claim_device', '1', 0), "
                             "('monitorsetupmetrics', '0:0:1079:1919:0:0:1079:1919:', 0), ('monitorsetupcount', '1', 0), "
                             "('controller_matching', '1a2b;10', 1), ('bindmode', '5', 1), ('usb_interfaces', '0', 1), "
                             "('libusb.concurrent_interrupts', '8', 1), ('hid.is_hid', '1', 1), ('hid.is_auto', '1', 1), "
                             "('hid.parallel_epilog', '1', 1), ('enabled', '1', 1), ('calibration_points', '2', 1), "
                             "('calx0', '0', 1), ('caly0', '0', 1), ('calx1', '4095', 1), ('caly1', '4095', 1)"));
}

// Runs the primary thread's loop until the records reach the count or the time is out.
bool DeliverUntil(const Counter& counter, qint64 records, int timeoutMs = 60000)
{
    QElapsedTimer timer;
    timer.start();
    while (counter.records < records) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (timer.elapsed() > timeoutMs)
            return false;
    }
    return true;
}

struct Road
{
    const char* name;
    std::function<void(const QByteArray&)> send;
};

// Packets per second over the road, the best of the rounds; 0 when the records do not come.
double Rate(const Road& road, const QList<QByteArray>& strokes, Counter& counter)
{
    const qint64 ns = ShortestRunNs(kRounds, [&] {
        const qint64 target = counter.records + kPackets;
        for (int i = 0; i < kPackets; ++i)
            road.send(strokes.at(i % kStroke));
        return DeliverUntil(counter, target);
    });
    return ns < 0 ? 0 : PerSecond(kPackets, ns);
}

// The median time from sending one packet to its digitiser record, in microseconds.
double MedianLatencyUs(const Road& road, const QList<QByteArray>& strokes, Counter& counter)
{
    std::vector<double> samples;
    for (int i = 0; i < kLatencySamples; ++i) {
        const QByteArray& packet = strokes.at(i % kStroke);
        const qint64 before = counter.records;
        QElapsedTimer timer;
        timer.start();
        road.send(packet);
        if (!DeliverUntil(counter, before + 1, 5000))
            return -1;
        samples.push_back(timer.nsecsElapsed() / 1e3);
    }
    return Percentile(samples, 50);
}
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir root;
    if (!root.isValid() || !Setup(root.path()))
        return 2;

    Counter counter;
    PipelineOutput::SetInstance(&counter);
    FakeUsbBackend usb;
    UsbBackend::setInstance(&usb);
    FakeUsbBackend::Device screen;
    screen.vendorId = 0x1a2b;
    screen.productId = 0x10;
    screen.interfaces[0].reportDescriptor = hidfixtures::ParallelTen().descriptor;
    const int id = usb.plug(screen);
    VORN_libusb::SetReaderStartPauseMs(0);
    auto transport = std::make_unique<VORN_libusb>(std::make_unique<DataSourceOutput>());
    QElapsedTimer wait;
    wait.start();
    while (!Connection::Registered(kBindKey) || usb.inFlight(id) < 8) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (wait.elapsed() > 10000) {
            std::fprintf(stderr, "the scripted screen was not set up\n");
            return 2;
        }
    }
    const Connection* device = Connection::Registered(kBindKey);

    const QList<QByteArray> strokes = Strokes();
    const Road viaUsb{"via the USB transport", [&](const QByteArray& packet) { usb.sendPacket(id, 0x81, packet); }};
    const Road direct{"posted to the data source", [&](const QByteArray& packet) {
                          QCoreApplication::postEvent(transport.get(),
                                                      new DataEvent(device->ControllerId(), kBindKey,
                                                                    QStringLiteral("bus:0001-port:0001"), packet.constData(),
                                                                    packet.size(), 0, 0x81));
                      }};

    // One stroke first, so that the settings are loaded; every report gives one digitiser record.
    for (const QByteArray& packet : strokes)
        direct.send(packet);
    if (!DeliverUntil(counter, kStroke, 10000)) {
        std::fprintf(stderr, "no records from the pipeline\n");
        return 2;
    }

    const double baseRate = Rate(direct, strokes, counter);
    const double usbRate = Rate(viaUsb, strokes, counter);
    const double baseLatency = MedianLatencyUs(direct, strokes, counter);
    const double usbLatency = MedianLatencyUs(viaUsb, strokes, counter);
    const double added = usbLatency - baseLatency;
    const bool ok = usbRate >= kTargetRate && usbLatency >= 0 && baseLatency >= 0 && added < kTargetAddedLatencyUs;

    std::printf("%-42s %10.0f packets/s   posted to the data source %10.0f packets/s   ratio %.2f   target %.0f\n",
                "completion to records, via the transport", usbRate, baseRate, baseRate / std::max(usbRate, 1.0), kTargetRate);
    std::printf("%-42s %10.1f us median   posted to the data source %10.1f us   added %.1f us   target < %.0f\n",
                "latency of one packet", usbLatency, baseLatency, added, kTargetAddedLatencyUs);
    std::printf("(checksum %lld)\n", static_cast<long long>(counter.checksum));
    transport.reset();
    UsbBackend::setInstance(nullptr);
    PipelineOutput::SetInstance(nullptr);
    return ok ? 0 : 1;
}
