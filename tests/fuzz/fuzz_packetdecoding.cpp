// Packets, report descriptors and decoding settings as a hostile device or a broken
// configuration might give them: the HID and legacy decoders must never read outside the
// bytes, loop without end or hand out a contact outside its fields' bounds.
//
// Input: a flags byte (bit 0 legacy decoding, bit 1 lifts, bits 2-3 a mode for every report
// slot: none, "p", "s", "h"; bit 4 ASCII digits, bit 5 hexadecimal digits, bit 6 the "ELO2515"
// preprocessor), the legacy packet length, a 16-bit descriptor length and the descriptor (for
// legacy decoding its bytes are the masks and shifts, up to four bytes each), a count of stored
// overrides of four bytes each (slot, name, 16-bit value), then packets, each a length byte and
// its bytes.

#include "vorn/dataevent.h"
#include "vorn/usb/controllersettings.h"
#include "vorn/usb/decoderoutput.h"
#include "vorn/usb/devicedecoding.h"
#include "vorn/usb/hidcontactdecoder.h"
#include "vorn/usb/legacydecoder.h"

#include "vorn/hid/hidparser2.h"

#include "evk/evkcommon/evkidentity.h"
#include "evk/evkcommon/evkstart.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace {

void Require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz_packetdecoding: %s\n", what);
        std::abort();
    }
}

const char* const kOverrideNames[] = {
    "mode", "report_id", "contacts_per_report", "packet_length", "contact_report_length", "first_contact_position",
    "packet_st_bits", "tip_switch_bit", "barrel_switch_bit", "eraser_bit", "invert_bit", "in_range_bit",
    "digitiser_type", "packet_x_start", "packet_y_start", "packet_z_start", "packet_st_start", "packet_x_bits",
    "packet_y_bits", "packet_z_bits", "packet_count_position", "interface",
};
const int kOverrideCount = sizeof kOverrideNames / sizeof kOverrideNames[0];
const char* const kModes[] = {nullptr, "p", "s", "h"};
const char* const kLegacyNames[] = {
    "legacy.0mask",  "legacy.1mask", "legacy.invertmask", "legacy.xshift", "legacy.xmask",  "legacy.yshift",
    "legacy.ymask", "legacy.tipshift", "legacy.tipmask",  "legacy.stshift", "legacy.stmask",
};

class Checker : public DecoderOutput
{
public:
    explicit Checker(bool hid)
        : theHid(hid)
    {
    }
    void TouchReport(DataEvent& event) override
    {
        Require((event.contactStatus & ~0x1F) == 0, "status bits beyond the five");
        Require((event.statusValid & ~0x1F) == 0, "valid bits beyond the five");
        if (theHid) {
            Require(event.stylus <= 0xFFFF, "contact number wider than 16 bits");
            Require(event.rawZ <= 0xFFFF, "pressure wider than 16 bits");
        }
        // A receiver may change the event; the decoder must not rely on it.
        event.rawX = -1;
        event.bindKey = QStringLiteral("changed");
    }
    void PostRawRecord(const _PointerEvent&) override {}
    QString DeviceHandle(const QString&) override { return QString(); }

private:
    bool theHid;
};

struct Reader
{
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    bool more() const { return at < size; }
    uint8_t byte() { return at < size ? data[at++] : 0; }
    QByteArray bytes(size_t count)
    {
        const size_t n = std::min(count, size - at);
        QByteArray taken(reinterpret_cast<const char*>(data + at), static_cast<int>(n));
        at += n;
        return taken;
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The preprocessor's debug messages would slow every run down to the speed of the console.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    // The decoders log their errors: the log must stay inside a folder of the fuzzer's own.
    static QByteArray root = QDir::tempPath().toLocal8Bit() + "/fuzz_packetdecoding";
    QDir().mkpath(QString::fromLocal8Bit(root));
    setenv("VORN_ROOT", root.constData(), 1);
    EVKSetUseAllUsers(true);
    EVKSetProgramName(QStringLiteral("fuzz_packetdecoding"));
    EVKSetIniName(QStringLiteral("vorn"));
    EVKSetDataFolder(QStringLiteral("vorn"), QString());
    static int argc = 1;
    static char name[] = "fuzz_packetdecoding";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    EVKInit(QStringLiteral("0"), QStringLiteral("0"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reader in{data, size};
    const uint8_t flags = in.byte();
    const bool legacy = flags & 0x01;
    const uint8_t legacyLength = in.byte();
    const size_t descriptorLength = in.byte() | size_t(in.byte()) << 8;
    const QByteArray descriptor = in.bytes(descriptorLength);

    ControllerSettings::Texts texts;
    texts["hid.is_hid"] = legacy ? QStringLiteral("0") : QStringLiteral("1");
    texts["hid.parallel_epilog"] = (flags & 0x02) ? QStringLiteral("1") : QStringLiteral("0");
    texts["legacy.packet_length"] = QString::number(legacyLength);
    texts["legacy.asciimode"] = QString::number((flags >> 4) & 1);
    texts["legacy.hexmode"] = QString::number((flags >> 5) & 1);
    if (flags & 0x40)
        texts["protocol.preprocessor"] = QStringLiteral("ELO2515");

    // The layout the settings would derive from the descriptor, then the stored overrides.
    const HIDParser2 parser(0, descriptor);
    int slot = 0;
    for (const int reportId : parser.SuppportedReports())
        ControllerSettings::DeriveReportKeys(texts, slot++, parser, parser.metrics.value(reportId));
    texts["hid.number_reportids"] = QString::number(slot);
    if (const char* mode = kModes[(flags >> 2) & 3]) {
        for (int n = 0; n < slot; ++n)
            texts[QStringLiteral("hid.%1.mode").arg(n)] = QLatin1String(mode);
    }
    const int overrides = in.byte() % 17;
    for (int i = 0; i < overrides; ++i) {
        const int n = in.byte() % 4;
        const char* name = kOverrideNames[in.byte() % kOverrideCount];
        const int16_t value = static_cast<int16_t>(in.byte() | in.byte() << 8);
        texts[QStringLiteral("hid.%1.%2").arg(n).arg(QLatin1String(name))] = QString::number(value);
        if (n >= slot)
            texts["hid.number_reportids"] = QString::number(n + 1);
    }

    std::map<QString, QByteArray> legacyBytes;
    for (int i = 0; i < 11; ++i)
        legacyBytes[QLatin1String(kLegacyNames[i])] = descriptor.mid(i * 4, 4);

    const DeviceDecoding decoding = DeviceDecoding::Compile(
        [&](const QString& name) {
            const auto found = texts.find(name);
            return found == texts.end() ? QString() : found->second;
        },
        [&](const QString& name) { return legacyBytes[name]; });

    Checker checker(!legacy);
    HidContactDecoder hid(checker);
    LegacyDecoder legacyDecoder(checker);
    const QString keys[] = {QStringLiteral("eef:1.A."), QStringLiteral("eef:1.B.")};
    for (int packetNumber = 0; in.more(); ++packetNumber) {
        const uint8_t header = in.byte();
        const QByteArray packet = in.bytes(header & 0x7F);
        // Two devices, so that one's state cannot leak into the other's.
        DataEvent event(QStringLiteral("1"), keys[header >> 7], QStringLiteral("api"), packet.constData(), packet.size(), 0, 0x81);
        if (!legacyDecoder.ProtocolPreprocess(event, decoding))
            continue;
        if (decoding.isHid)
            hid.DataSinkHID(event, decoding);
        else
            legacyDecoder.DataSinkUSB(event, decoding);
    }
    return 0;
}
