#pragma once

// HID input reports to contact reports: assembles reports that arrive split over several
// packets, cuts each complete report into contacts by its slot's layout (parallel, serial or
// hybrid), reads coordinates, pressure, contact number and status bits, and after a complete
// frame lifts every contact that was touching and is missing from it. Every field position
// comes from the settings and is read bounded: bytes outside the report read as 0.
//
// The state of the split reports, the contact tracking and the hybrid latch belongs to one
// source, the (bind key, location) of the packets: two devices never share it, also when both
// are fed through the API (location "api").

#include "vorn/usb/devicedecoding.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <utility>
#include <vector>

class DataEvent;
class DecoderOutput;

class HidContactDecoder
{
public:
    // A report assembled to more than this many bytes is dropped: its slot's length cannot be
    // reached, and the bytes must not pile up.
    static constexpr int kMaxAssembledReport = 65536;

    explicit HidContactDecoder(DecoderOutput& output);

    // Decodes the packet by the slots of decoding; primary thread.
    void DataSinkHID(DataEvent& event, const DeviceDecoding& decoding);

    // True when value is a multiple of 8; otherwise an error line naming the value.
    static bool CheckByteAligned(int value, const QString& name);

private:
    struct FlatSet
    {
        std::vector<quint32> items; // ascending
        void insert(quint32 value);
        bool contains(quint32 value) const;
    };
    // One report id of one source.
    struct ReportState
    {
        std::map<quint32, std::pair<qint32, qint32>> positions; // touching contacts: last raw position
        FlatSet seen;                                            // contacts reported since the last epilogue
        int hybridRemaining = 0;                                 // contacts still to come in this frame
    };
    struct SourceState
    {
        std::map<int, QByteArray> partial; // by interface: the report being assembled
        bool hybridLatched = false;        // a report announced more contacts than it carries
        std::map<quint32, ReportState> reports;
    };
    // What each contact of one report is decoded from; restored before every contact, since a
    // receiver may change the event.
    struct ReportContext
    {
        const HidReportSlot* slot;
        ReportState* state;
    };

    void ProcessHidContactReport(DataEvent& event, const ReportContext& context, const char* bytes, int size);
    void ParallelEpilog(DataEvent& event, ReportState& state);

    DecoderOutput& theOutput;
    std::map<std::pair<QString, QString>, SourceState> theSources;
};
