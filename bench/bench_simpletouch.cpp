// The tray agent's simple touch: digitiser records through SimpleTouchCallback, as the library's
// event thread hands them over, to the system poster (recording, as where uinput is missing),
// against a loop written by hand that posts the same events straight to it. Strokes of 64
// records: 63 moving with the tip down, then the lift.

#include "benchstats.h"
#include "platformfakes.h"

#include "console/simpletouch.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {
const int kStroke = 64;
const int kRecords = 200000;
const int kRounds = 5;
const double kTarget = 200000;

std::vector<_PointerEvent> Strokes()
{
    std::vector<_PointerEvent> records;
    for (int i = 0; i < kStroke; ++i) {
        _PointerEvent record;
        std::memset(&record, 0, sizeof record);
        record.type = _EventTypeDigitiserEvent;
        record.hDevice = 7;
        record.sourceReport = 1;
        record._pe._digitiserEvent.contactStatus = i + 1 < kStroke ? _DigitiserTip : 0;
        record._pe._digitiserEvent.statusValid = _DigitiserTip;
        record._pe._digitiserEvent.sx = 400 + 3 * i;
        record._pe._digitiserEvent.sy = 300 + 2 * i;
        records.push_back(record);
    }
    return records;
}

// What simple touch posts for a stroke, without its contact choice, settings and state.
class HandWritten
{
public:
    void take(const _PointerEvent& record)
    {
        const auto& d = record._pe._digitiserEvent;
        const bool touching = d.contactStatus & _DigitiserTip;
        const qint16 x = qint16(d.sx);
        const qint16 y = qint16(d.sy);
        HidEventPoster& poster = HidEventPoster::instance();
        poster.postMouseEvent({touching ? HidMouseEvent::LeftMouseDragged : HidMouseEvent::MouseMoved, x, y});
        if (touching != theTouching) {
            poster.postMouseEvent({touching ? HidMouseEvent::LeftMouseDown : HidMouseEvent::LeftMouseUp, x, y});
            theTouching = touching;
        }
    }

private:
    bool theTouching = false;
};

double BestRate(const std::vector<_PointerEvent>& records, const std::function<void(_PointerEvent&)>& take)
{
    const qint64 ns = ShortestRunNs(kRounds, [&] {
        for (int i = 0; i < kRecords; ++i) {
            _PointerEvent record = records[size_t(i % kStroke)];
            take(record);
        }
        return true;
    });
    return PerSecond(kRecords, ns);
}
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    RecordingHidEventPoster poster;
    poster.useDevice(std::make_unique<NullUinputSink>()); // no uinput device is made
    HidEventPoster::setInstance(&poster);
    const std::vector<_PointerEvent> records = Strokes();

    HandWritten hand;
    const double baseline = BestRate(records, [&](_PointerEvent& r) { hand.take(r); });
    poster.clearPosted();
    const double rate = BestRate(records, [](_PointerEvent& r) { SimpleTouchCallback(0, &r); });
    const bool posted = !poster.posted().isEmpty();
    PrintAgainstHandWritten("digitiser records to mouse events", 36, "records", rate, baseline, kTarget,
                            posted ? "" : "   NOTHING POSTED");
    HidEventPoster::setInstance(nullptr);
    return rate >= kTarget && posted ? 0 : 1;
}
