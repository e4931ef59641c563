// Packet decoding: packets per second from the raw packet to the contact reports handed to the
// device's connection, on one core, for a 10-contact parallel report and a 2-contact hybrid
// report (each frame of four contacts over two reports). The baseline, measured in the same
// run, is a decoder written by hand for the one fixed layout, which reads the same fields into
// the same events and hands them to the same receiver. Target: 500,000 packets/s (2 us each).
//
// The settings are read from the database once; the database is then shut, so that any lookup
// of a setting per packet would fail the run.

#include "hidfixtures.h"
#include "hidreports.h"

#include "vorn/dataevent.h"
#include "vorn/usb/decoderoutput.h"
#include "vorn/usb/hiddescriptorstore.h"
#include "vorn/usb/packetdecoder.h"

#include "evk/evkcommon/evkerror.h"
#include "evk/evkcommon/evksql.h"

#include "benchsetup.h"
#include "benchstats.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {
const int kPackets = 1000000;
const int kRounds = 3;
const double kTarget = 500000;
const QString kController = QStringLiteral("1");
const QString kLocation = QStringLiteral("bus:0001-port:0002");

class Counter : public DecoderOutput
{
public:
    void TouchReport(DataEvent& event) override
    {
        ++contacts;
        checksum += event.rawX + event.stylus;
    }
    void PostRawRecord(const _PointerEvent& record) override { checksum += record.length; }
    QString DeviceHandle(const QString&) override { return QStringLiteral("1"); }
    qint64 contacts = 0;
    qint64 checksum = 0;
};

// The fixed layout of the two fixture screens, read without any settings: what decoding costs
// at the least.
class HandDecoder
{
public:
    explicit HandDecoder(DecoderOutput& output)
        : theOutput(output)
    {
    }

    // Contacts of `contactLength` bytes from byte `first`: tip bit 0, id byte 1, x and y 16 bits
    // from byte 2.
    void Decode(DataEvent& event, int first, int contactLength, int count)
    {
        const auto* bytes = reinterpret_cast<const quint8*>(event.packet.constData());
        for (int k = 0; k < count; ++k) {
            const quint8* contact = bytes + first + k * contactLength;
            event.contactStatus = contact[0] & 0x03 ? DataEvent::kTip : 0;
            event.stylus = contact[1];
            event.rawX = contact[2] | contact[3] << 8;
            event.rawY = contact[4] | contact[5] << 8;
            theOutput.TouchReport(event);
        }
    }

    void Parallel(DataEvent& event) { Decode(event, 1, 6, static_cast<qint8>(event.packet.at(61))); }

    void Hybrid(DataEvent& event)
    {
        const int count = static_cast<qint8>(event.packet.at(1));
        Decode(event, 2, 6, count > 0 ? std::min(count, 2) : 2);
    }

private:
    DecoderOutput& theOutput;
};

double BestRate(const QList<QByteArray>& reports, const QString& bindKey, const std::function<void(DataEvent&)>& decode)
{
    const qint64 ns = ShortestRunNs(kRounds, [&] {
        for (int i = 0; i < kPackets; ++i) {
            const QByteArray& report = reports.at(i % reports.size());
            DataEvent event(kController, bindKey, kLocation, report.constData(), report.size(), 0, 0x81);
            decode(event);
        }
        return true;
    });
    return PerSecond(kPackets, ns);
}

bool Report(const char* what, double rate, double baseline, qint64 contacts, qint64 expected)
{
    PrintAgainstHandWritten(what, 28, "packets", rate, baseline, kTarget, contacts == expected ? "" : "   WRONG CONTACT COUNT");
    return rate >= kTarget && contacts == expected;
}

bool Setup(const QString& root)
{
    return StartBenchWithSettings(root, QStringLiteral("('hid.is_hid', '1', 1), ('hid.is_auto', '1', 1), "
                                                       "('hid.parallel_epilog', '1', 1)"));
}
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir root;
    if (!root.isValid() || !Setup(root.path()))
        return 2;

    const hidfixtures::Device parallel = hidfixtures::ParallelTen();
    const hidfixtures::Device hybrid = hidfixtures::HybridTwoOfFive();
    const QString parallelKey = QStringLiteral("eef:1.P1.");
    const QString hybridKey = QStringLiteral("eef:2.H1.");
    HidDescriptorStore store;
    store.SetHIDReportDescriptor(parallelKey, 0, parallel.descriptor, HIDParser2(0, parallel.descriptor));
    store.SetHIDReportDescriptor(hybridKey, 0, hybrid.descriptor, HIDParser2(0, hybrid.descriptor));

    // Ten moving contacts; and four contacts over two reports of two.
    QList<QByteArray> parallelReports, hybridReports;
    for (int frame = 0; frame < 16; ++frame) {
        QList<hidreports::Touch> ten;
        for (quint32 id = 1; id <= 10; ++id)
            ten.append(hidreports::Touch{id, int(100 * id + frame), int(200 * id + frame)});
        parallelReports.append(hidreports::InputReport(parallel.reports.first(), ten));
        const int inRange = HIDParser2(0, hybrid.descriptor).metrics.value(4).inRangePos;
        hybridReports.append(hidreports::InputReport(hybrid.reports.first(), {{1, 10 + frame, 11}, {2, 20, 21}}, 4, inRange));
        hybridReports.append(hidreports::InputReport(hybrid.reports.first(), {{3, 30 + frame, 31}, {4, 40, 41}}, 0, inRange));
    }

    EVKSql sql(EVKNODE(0, QString()));
    Counter counter, handCounter;
    PacketDecoder decoder(sql, store, counter);
    HandDecoder hand(handCounter);
    try {
        for (const QString& key : {parallelKey, hybridKey})
            decoder.Settings().GetControllerSettings(kController, key);
    } catch (const EVKError& error) {
        std::fprintf(stderr, "settings: %s\n", qPrintable(QString(error)));
        return 2;
    }
    EVKSql::TerminateDbms(true);

    bool ok = true;
    try {
        const double handParallel = BestRate(parallelReports, parallelKey, [&](DataEvent& e) { hand.Parallel(e); });
        const double parallelRate = BestRate(parallelReports, parallelKey, [&](DataEvent& e) { decoder.DataSink(e); });
        ok &= Report("10-contact parallel report", parallelRate, handParallel, counter.contacts,
                     qint64(kRounds) * kPackets * 10);
        counter.contacts = 0;
        const double handHybrid = BestRate(hybridReports, hybridKey, [&](DataEvent& e) { hand.Hybrid(e); });
        const double hybridRate = BestRate(hybridReports, hybridKey, [&](DataEvent& e) { decoder.DataSink(e); });
        ok &= Report("2-contact hybrid report", hybridRate, handHybrid, counter.contacts, qint64(kRounds) * kPackets * 2);
    } catch (const EVKError& error) {
        std::fprintf(stderr, "decoding touched the database: %s\n", qPrintable(QString(error)));
        return 1;
    }
    std::printf("(checksums %lld %lld)\n", static_cast<long long>(counter.checksum), static_cast<long long>(handCounter.checksum));
    return ok ? 0 : 1;
}
