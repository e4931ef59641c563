// The touch pipeline: contact reports per second on one core from a decoded report to the
// records handed to delivery, for one device with a 4-point calibration and the de-glitch,
// low-pass and edge filters on, with interactive touch and the sample-rate limiter in their
// default state. Strokes of 100 reports (a touch-down, 98 moves, a lift) follow each other.
// The baseline, measured in the same run, is a pipeline written by hand that maps each report
// linearly and hands the same XY and digitiser records to the same receiver. Target: 250,000
// reports/s (4 us each).
//
// The settings are read from the database before the run; the database is then shut, so that
// any look-up of a setting per report would fail the run. Measured twice: with a client
// connected (records only) and without (the pointer events posted as well).

#include "vorn/connection.h"
#include "vorn/dataevent.h"
#include "vorn/pipeline/pipelineoutput.h"

#include "evk/evkcommon/evkerror.h"
#include "evk/evkcommon/evksql.h"

#include "benchsetup.h"
#include "benchstats.h"

#include <QCoreApplication>
#include <QPoint>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <functional>

namespace {
const int kReports = 1000000;
const int kStroke = 100;
const int kRounds = 3;
const double kTarget = 250000;
const QString kController = QStringLiteral("1");
const QString kBindKey = QStringLiteral("eef:1.BENCH.");

class Counter : public PipelineOutput
{
public:
    void PostEvent(const _PointerEvent& record) override
    {
        ++records;
        checksum += record.stylus + record._pe.bytes[8];
    }
    void PostConfiguration(quint16) override { ++records; }
    void PostDeviceStatusMessage(const QString&, int) override { ++records; }
    bool IsMousePortInterfaceEnabled() override { return true; }
    bool IsCalibrateRunning() override { return false; }
    bool AnyConnected() override { return connected; }

    bool connected = true;
    qint64 records = 0;
    qint64 checksum = 0;
};

// What a report costs at the least: a linear map and the records every report gives.
class HandPipeline
{
public:
    explicit HandPipeline(PipelineOutput& output)
        : theOutput(output)
    {
    }
    void Report(DataEvent& event)
    {
        const qint32 cx = qint32(qint64(event.rawX - 400) * 65535 / 3300);
        const qint32 cy = qint32(qint64(event.rawY - 400) * 65535 / 3300);
        _PointerEvent record;
        std::memset(&record, 0, sizeof record);
        record.stylus = quint8(event.stylus);
        record.deviceReport = 1;
        record.type = _EventTypeXY;
        record._pe._xyEvent = {event.rawX, event.rawY, cx, cy, cx * 1919 / 65535, cy * 1079 / 65535, cx, cy};
        theOutput.PostEvent(record);
        std::memset(&record._pe, 0, sizeof record._pe);
        record.type = _EventTypeDigitiserEvent;
        record._pe._digitiserEvent.contactStatus = event.contactStatus & (_DigitiserTip | _DigitiserBarrel | _DigitiserInRange);
        record._pe._digitiserEvent.x = cx;
        record._pe._digitiserEvent.y = cy;
        theOutput.PostEvent(record);
    }

private:
    PipelineOutput& theOutput;
};

QList<DataEvent> Strokes()
{
    QList<DataEvent> reports;
    for (int stroke = 0; stroke < 10; ++stroke) {
        for (int i = 0; i < kStroke; ++i) {
            DataEvent event(kController, kBindKey, QStringLiteral("bus:0001-port:0002"), nullptr, 0, 0, 0x81);
            event.reportId = 1;
            event.rawX = 800 + 25 * i + 7 * stroke;
            event.rawY = 900 + 20 * i + 11 * stroke;
            event.stylus = quint32(stroke % 3);
            event.contactStatus = DataEvent::kInRange | (i == kStroke - 1 ? 0 : DataEvent::kTip);
            event.statusValid = DataEvent::kTip | DataEvent::kInRange;
            event.stylusValid = 1;
            event.digitiserType = _DigitiserTypeTouch;
            reports.append(event);
        }
    }
    return reports;
}

double BestRate(const QList<DataEvent>& reports, const std::function<void(DataEvent&)>& run)
{
    const qint64 ns = ShortestRunNs(kRounds, [&] {
        for (int i = 0; i < kReports; ++i) {
            DataEvent event = reports.at(i % reports.size());
            run(event);
        }
        return true;
    });
    return PerSecond(kReports, ns);
}

bool Print(const char* what, double rate, double baseline, qint64 records)
{
    PrintAgainstHandWritten(what, 34, "reports", rate, baseline, kTarget, records > 0 ? "" : "   NO RECORDS");
    return rate >= kTarget && records > 0;
}

bool Setup(const QString& root)
{
    // A 4-point calibration of a screen whose raw range is about 400..3700, the filters on.
    return StartBenchWithSettings(
        root, QStringLiteral("('monitorsetupmetrics', '0:0:1079:1919:0:0:1079:1919:', 0), ('monitorsetupcount', '1', 0), "
                             "('calibration_points', '4', 1), ('calibration_margin', '10', 1), "
                             "('calx0', '720', 1), ('caly0', '740', 1), ('calx1', '735', 1), ('caly1', '3370', 1), "
                             "('calx2', '3390', 1), ('caly2', '725', 1), ('calx3', '3400', 1), ('caly3', '3380', 1), "
                             "('edge_adjust_margin', '2', 1), ('filter.low_pass.gain', '2', 1), "
                             "('deglitch.packets', '2', 1), ('deglitch.cal_points', '8000', 1), ('enabled', '1', 1)"));
}
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir root;
    if (!root.isValid() || !Setup(root.path()))
        return 2;

    Counter counter, handCounter;
    PipelineOutput::SetInstance(&counter);
    Connection* device = Connection::RegisterDatasource(kBindKey, kBindKey, false, kController, true);
    if (!device)
        return 2;
    const QList<DataEvent> reports = Strokes();
    try {
        // The edges learned and the system poster made before the database goes.
        for (const QPoint raw : {QPoint(300, 300), QPoint(3800, 3800)}) {
            for (bool touching : {true, false}) {
                DataEvent event = reports.first();
                event.rawX = raw.x();
                event.rawY = raw.y();
                event.contactStatus = touching ? 9 : 8;
                device->_TouchReport(event);
            }
        }
        counter.connected = false;
        for (DataEvent event : reports)
            device->_TouchReport(event);
    } catch (const EVKError& error) {
        std::fprintf(stderr, "warm-up: %s\n", qPrintable(QString(error)));
        return 2;
    }
    EVKSql::TerminateDbms(true);

    bool ok = true;
    HandPipeline hand(handCounter);
    try {
        const double baseline = BestRate(reports, [&](DataEvent& e) { hand.Report(e); });
        counter.connected = true;
        counter.records = 0;
        const double connected = BestRate(reports, [&](DataEvent& e) { device->_TouchReport(e); });
        ok &= Print("records, a client connected", connected, baseline, counter.records);
        counter.connected = false;
        counter.records = 0;
        const double posting = BestRate(reports, [&](DataEvent& e) { device->_TouchReport(e); });
        ok &= Print("records and posted pointer events", posting, baseline, counter.records);
    } catch (const EVKError& error) {
        std::fprintf(stderr, "the pipeline touched the database: %s\n", qPrintable(QString(error)));
        return 1;
    }
    std::printf("(checksums %lld %lld)\n", static_cast<long long>(counter.checksum),
                static_cast<long long>(handCounter.checksum));
    PipelineOutput::SetInstance(nullptr);
    return ok ? 0 : 1;
}
