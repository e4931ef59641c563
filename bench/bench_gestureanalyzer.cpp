// The gesture recogniser: contact reports per second on one core through
// HXGestureAnalyzer::addTouch and currentGesture, for ten fingers moving together with the
// timestamps of a 200 Hz screen (a frame of ten reports every 5 ms). Strokes of 100 frames (the
// touch-downs, 98 frames of moves, the lifts) follow each other. The clock is the test platform's,
// moved to each frame's time, so the recogniser's smoothing and timers see a real screen's rate.
// The baseline, measured in the same run, is a tracker written by hand that keeps each finger's
// last five positions and their mean. Target: 100,000 reports/s (a 200 Hz ten-finger screen
// sends 2,000).

#include "fakegestureshell.h"
#include "touchsequence.h"

#include "benchstats.h"

#include <QCoreApplication>

#include <array>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {
const int kFingers = 10;
const int kFrames = 100;
const int kStrokes = 50;
const double kFrameMs = 5;
const int kRounds = 3;
const double kTarget = 100000;

// Ten fingers on a circle, turning and spreading a little each frame.
QVector<TouchReport> Strokes()
{
    QVector<TouchReport> reports;
    double time = 0;
    for (int stroke = 0; stroke < kStrokes; ++stroke) {
        for (int frame = 0; frame < kFrames; ++frame, time += kFrameMs) {
            const qint32 state = frame == 0 ? HXStylusDown : frame == kFrames - 1 ? HXStylusUp : HXStylusMoved;
            for (int finger = 0; finger < kFingers; ++finger) {
                const double angle = 2 * M_PI * finger / kFingers + 0.004 * frame + 0.3 * stroke;
                const double radius = 0.2 + 0.0008 * frame;
                reports.append({finger + 1, state, 0.5 + radius * std::cos(angle), 0.5 + radius * std::sin(angle), -1, time});
            }
        }
    }
    return reports;
}

// What following ten fingers costs at the least.
class HandTracker
{
public:
    void Report(const TouchReport& report)
    {
        Finger& finger = theFingers[size_t(report.id - 1)];
        if (report.state == HXStylusDown)
            finger.count = 0;
        finger.recent[size_t(finger.count++ % 5)] = {report.x, report.y};
        const int n = std::min(finger.count, 5);
        double sx = 0, sy = 0;
        for (int i = 0; i < n; ++i) {
            sx += finger.recent[size_t(i)].x;
            sy += finger.recent[size_t(i)].y;
        }
        checksum += sx / n + sy / n;
    }
    double checksum = 0;

private:
    struct Finger
    {
        std::array<Vector2D, 5> recent;
        int count = 0;
    };
    std::array<Finger, kFingers> theFingers;
};

double RateOf(const QVector<TouchReport>& reports, const std::function<void()>& prepare,
              const std::function<void(const TouchReport&)>& run)
{
    const qint64 ns = ShortestRunNs(
        kRounds,
        [&] {
            for (const TouchReport& report : reports)
                run(report);
            return true;
        },
        prepare);
    return PerSecond(reports.size(), ns);
}
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    FakeGestureShell shell;
    const QVector<TouchReport> reports = Strokes();

    HandTracker hand;
    const double baseline = RateOf(reports, [] {}, [&](const TouchReport& r) { hand.Report(r); });

    ManualPlatform* platform = nullptr;
    std::unique_ptr<HXGestureAnalyzer> analyzer;
    qint64 gestures = 0;
    const auto fresh = [&] {
        platform = new ManualPlatform;
        analyzer = std::make_unique<HXGestureAnalyzer>(platform, nullptr, 0, QRect(0, 0, 1920, 1080), 400, 225, 1);
        RecogniserSettings().applyTo(*analyzer);
    };
    const double rate = RateOf(reports, fresh, [&](const TouchReport& report) {
        if (report.time != platform->now())
            platform->advanceTo(report.time);
        HXStylus contact;
        contact.kind = HXStylusKindFinger;
        contact.state = report.state;
        contact.position = {report.x, report.y};
        analyzer->addTouch(report.id, contact);
        HXGestureType type;
        HXGestureState state;
        HXGestureData data;
        gestures += analyzer->currentGesture(type, state, data);
    });

    PrintAgainstHandWritten("ten fingers at 200 Hz", 24, "reports", rate, baseline, kTarget, "");
    std::printf("(checksums %.3f, %lld updates with a gesture)\n", hand.checksum, static_cast<long long>(gestures));
    return rate >= kTarget ? 0 : 1;
}
