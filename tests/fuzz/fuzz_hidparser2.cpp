// Report descriptors as a hostile device might send them: the parser must refuse or measure
// them without reading past the bytes, and what it accepts must stay inside its own bounds.

#include "vorn/hid/hidparser2.h"

#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void Require(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz_hidparser2: %s\n", what);
        std::abort();
    }
}

void CheckRecords(const HIDParser2 &parser)
{
    const int maxBits = HIDParser2::kMaxReportLength * 8;
    for (auto it = parser.metrics.cbegin(); it != parser.metrics.cend(); ++it) {
        const HIDParser2::hidmetrics &m = it.value();
        Require(it.key() >= 0 && it.key() <= 0xFF, "report id outside one byte");
        Require(m.reportId == it.key(), "record filed under another id");
        Require(m.packetLength >= 0 && m.packetLength <= HIDParser2::kMaxReportLength, "packet length");
        Require(m.contactCountPosition < HIDParser2::kMaxReportLength, "contact count position");
        Require(m.deviceModePosition <= 1 && m.deviceIdentifierPosition <= 2, "device settings positions");
        Require(m.contactStartPosition <= maxBits, "contact start");
        for (qint32 bits : {m.stylusBits, m.xBits, m.yBits, m.zBits})
            Require(bits <= HIDParser2::kMaxReportSize, "field size");
        for (qint32 start : {m.stylusStart, m.xStart, m.yStart, m.zStart, m.tipSwitchPos})
            Require(start < maxBits, "field position");
    }
}

void Exercise(const HIDParser2 &parser)
{
    Require(parser.digest.size() == 44, "digest length");
    Require(!parser.IsRejected() || parser.metrics.isEmpty(), "a rejected descriptor kept records");
    CheckRecords(parser);
    const QString text = parser.Print() + parser.GetDeviceSettingsAsV5Macro() + parser.GetMaxCountAsV5Macro();
    Require(parser.HasSupportedReports() == !parser.SuppportedReports().isEmpty(), "supported reports disagree");
    Require(!text.isEmpty(), "empty report");
    (void)parser.ReportForDeviceMode();
    (void)parser.ReportForMaxContacts();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A copy of exactly size bytes, so that a read past the end shows as an overflow.
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<int>(size));
    Exercise(HIDParser2(0, bytes));
    // The same bytes as the text form that settings and the diagnostics dump carry.
    Exercise(HIDParser2(1, QString::fromLatin1(bytes)));
    return 0;
}
