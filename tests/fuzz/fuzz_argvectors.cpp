// Argument vectors as a peer sends them: the wire form (a count, then items of a 32-bit length and
// that many UTF-8 bytes), alone or inside a compressed payload. Decoding must never read outside
// the bytes; both decoders (the item list and the parsed maps) must agree on what is malformed;
// and what a sender encodes must read back as it was.
//
// Input: a mode byte, then
//   mode & 3 == 0: wire bytes, decoded;
//   mode & 3 == 1: a compressed payload (Qt's form: the length 32-bit big-endian, then a zlib
//                  stream), inflated as a received message is and decoded;
//   otherwise:     items to send, as UTF-16 code units (little-endian) with U+FFFF between
//                  items, encoded and decoded again.

#include "evk/evkcomms/commonsocket.h"
#include "evk/evkcommon/evkargs.h"
#include "evk/evkcommon/evkerror.h"
#include "evk/evkcommon/evkidentity.h"
#include "evk/evkcommon/evklog.h"
#include "evk/evkcommon/evkparsedargs.h"
#include "evk/evkcommon/evkstart.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

namespace {
const ushort kItemBreak = 0xFFFF;

void Require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz_argvectors: %s\n", what);
        std::abort();
    }
}

// Every accessor of the parsed maps, each element once.
void ReadAll(const EVKParsedArgs& args)
{
    for (const auto& vector : args.Vectors()) {
        Require(&args.NamedVector(vector.first) == &vector.second, "a vector is not found by its name");
        try {
            args.NamedScalarFromVector(vector.first);
            Require(vector.second.size() <= 1, "a vector of several elements read as one");
        } catch (const EVKError&) {
            Require(vector.second.size() > 1, "a vector of one element refused");
        }
    }
}

void Decode(const QByteArray& wire)
{
    bool listed = true;
    std::vector<QString> items;
    try {
        EVKArgs::FromByteArray(wire, items);
    } catch (const EVKError&) {
        listed = false;
        Require(items.empty(), "a malformed vector left items behind");
    }
    bool parsed = true;
    EVKParsedArgs args;
    try {
        args.FromRaw(wire);
    } catch (const EVKError&) {
        parsed = false;
        Require(args.Vectors().empty(), "a malformed vector left parsed elements behind");
    }
    Require(listed == parsed, "the two decoders disagree on whether the bytes are an argument vector");
    if (!listed)
        return;
    // Items lie one after another from the count to the end, nothing between or beyond them.
    qint64 end = wire.size() < 3 ? wire.size() : 2;
    for (const EVKArgs::WireSpan& span : EVKArgs::WireItemSpans(wire)) {
        Require(span.offset == end + 4 && span.length >= 0, "an item does not follow the one before");
        end = qint64(span.offset) + span.length;
    }
    Require(end == wire.size(), "bytes after the last item");
    ReadAll(args);
}

// What the sender's items give when the parsed side files them one by one (an item ends at its
// first NUL, as on the wire).
EVKParsedArgs Expected(const std::vector<QString>& items)
{
    EVKParsedArgs expected;
    for (const QString& item : items) {
        const int nul = item.indexOf(QChar(0));
        expected.ParseLine(nul < 0 ? item : item.left(nul));
    }
    return expected;
}

void RoundTrip(const uint8_t* data, size_t size)
{
    std::vector<QString> items(1);
    for (size_t i = 0; i + 1 < size; i += 2) {
        const ushort unit = ushort(data[i] | data[i + 1] << 8);
        if (unit == kItemBreak)
            items.emplace_back();
        else
            items.back().append(QChar(unit));
    }
    // Unpaired surrogates have no UTF-8 form: they are no text a sender could mean.
    for (const QString& item : items) {
        if (!item.isValidUtf16())
            return;
    }
    const QByteArray wire = EVKArgs::AsByteArray(items);
    std::vector<QString> back;
    EVKArgs::FromByteArray(wire, back);
    Require(back == items, "items do not read back as they were sent");

    EVKParsedArgs parsed;
    parsed.FromRaw(wire);
    const EVKParsedArgs expected = Expected(items);
    Require(parsed.Vectors() == expected.Vectors(), "vector elements do not read back as they were sent");
    for (const QString& item : items) {
        const QString line = item.left(item.indexOf(QChar(0)) < 0 ? item.size() : item.indexOf(QChar(0)));
        const int equals = line.indexOf(QLatin1Char('='));
        if (equals < 0 || line.left(equals).contains(QLatin1Char(':')))
            continue;
        const QString name = line.left(equals);
        Require(parsed.HasNamedArg(name), "a scalar is missing after the wire");
        Require(parsed.NamedScalar(name, false) == expected.NamedScalar(name, false),
                "a scalar does not read back as it was sent");
    }
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // A malformed vector raises the framework's error, which logs: the framework is set up, its
    // files inside a folder of the fuzzer's own, and the log kept quiet.
    static QByteArray root = QDir::tempPath().toLocal8Bit() + "/fuzz_argvectors";
    QDir().mkpath(QString::fromLocal8Bit(root));
    setenv("VORN_ROOT", root.constData(), 1);
    EVKSetUseAllUsers(true);
    EVKSetProgramName(QStringLiteral("fuzz_argvectors"));
    EVKSetIniName(QStringLiteral("vorn"));
    EVKSetDataFolder(QStringLiteral("vorn"), QString());
    static int argc = 1;
    static char name[] = "fuzz_argvectors";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    EVKInit(QStringLiteral("0"), QStringLiteral("0"));
    EVKLog::SetOptions(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const int mode = data[0] & 3;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), int(size - 1));
    if (mode == 0) {
        Decode(bytes);
    } else if (mode == 1) {
        QByteArray wire;
        if (CommonSocket::UncompressPayload(bytes, wire)) {
            Require(wire.size() == CommonSocket::ClaimedPayloadBytes(bytes), "a payload inflated to another length");
            Decode(wire);
        }
    } else {
        RoundTrip(data + 1, size - 1);
    }
    return 0;
}
