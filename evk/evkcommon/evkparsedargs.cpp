#include "evk/evkcommon/evkparsedargs.h"

#include "evk/evkcommon/evkargs.h"
#include "evk/evkcommon/evkerror.h"
#include "evk/evkcommon/evklog.h"
#include "evk/evkcommon/evkmessagetype.h"
#include "evk/evkcommon/evkutils.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
const int kCmdIndented = EVKLog::Cmd | EVKLog::Indent;

// Values from this size on are decoded into a buffer of their own, advised for huge pages: a
// payload of tens of MiB is otherwise as much page faulting as decoding.
const int kLargeValue = 4 * 1024 * 1024;

// Widens ASCII bytes into out, sixteen at a time where it can; false, with out meaningless, when
// a byte is not ASCII.
bool widenAscii(const char* in, int size, QChar* out)
{
    ushort* to = reinterpret_cast<ushort*>(out);
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= size; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        if (_mm_movemask_epi8(bytes) != 0)
            return false;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_unpacklo_epi8(bytes, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i + 8), _mm_unpackhi_epi8(bytes, zero));
    }
#endif
    for (; i < size; ++i) {
        const uchar c = uchar(in[i]);
        if (c >= 0x80)
            return false;
        to[i] = c;
    }
    return true;
}

QString decodedValue(const char* data, int size)
{
    if (size < kLargeValue)
        return Utf8Text(data, size);
    QString value(size, Qt::Uninitialized);
    AdviseHugePages(value.data(), qint64(size) * qint64(sizeof(QChar)));
    if (widenAscii(data, size, value.data()))
        return value;
    return Utf8Text(data, size);
}

const QString& sharedEmptyString()
{
    static const QString empty;
    return empty;
}

// Passwords and their digests travel as arguments; the command log never shows them.
QString logged(const QString& name, const QString& value)
{
    static const char* const secrets[] = {"password", "passwd", "pwd", "secret"};
    for (const char* secret : secrets) {
        if (name.contains(QLatin1String(secret), Qt::CaseInsensitive))
            return value.isEmpty() ? value : QStringLiteral("********");
    }
    return value;
}
}

EVKParsedArgs::EVKParsedArgs() = default;

EVKParsedArgs::EVKParsedArgs(const std::vector<QString>& args)
    : theRaw(EVKArgs::AsByteArray(args))
    , theRawPresent(true)
{
    Parse();
}

EVKParsedArgs::EVKParsedArgs(const QByteArray& raw)
    : theRaw(raw)
    , theRawPresent(true)
{
}

void EVKParsedArgs::FromRaw(const QByteArray& raw)
{
    theRaw = raw;
    theRawPresent = true;
    theScalars.clear();
    theVectors.clear();
    theParsed = false;
    Parse();
}

void EVKParsedArgs::Parse()
{
    theParsed = true;
    if (!theRawPresent)
        return;
    // Split the whole buffer first, so malformed bytes leave the maps as they were. Name and
    // value are decoded apart, straight from the buffer: a large value is converted once. A
    // vector's elements come one after another: an element named as the one before goes to the
    // same vector without its name being decoded and looked up again. A ":" byte is a ":" in
    // UTF-8 whatever surrounds it, so the name before it is found in the bytes.
    const char* lastName = nullptr;
    int lastNameLength = 0;
    std::vector<QString>* lastVector = nullptr;
    for (const EVKArgs::WireSpan& span : EVKArgs::WireItemSpans(theRaw)) {
        const char* item = theRaw.constData() + span.offset;
        const void* nul = std::memchr(item, '\0', size_t(span.length));
        const int length = nul ? int(static_cast<const char*>(nul) - item) : span.length;
        const void* equals = std::memchr(item, '=', size_t(length));
        if (!equals)
            continue;
        const int nameLength = int(static_cast<const char*>(equals) - item);
        QString value = decodedValue(item + nameLength + 1, length - nameLength - 1);
        const void* colon = std::memchr(item, ':', size_t(nameLength));
        if (!colon) {
            theScalars[Utf8Text(item, nameLength)] = std::move(value);
            continue;
        }
        const int vectorNameLength = int(static_cast<const char*>(colon) - item);
        if (!lastVector || vectorNameLength != lastNameLength || std::memcmp(item, lastName, size_t(vectorNameLength)) != 0) {
            lastVector = &theVectors[Utf8Text(item, vectorNameLength)];
            lastName = item;
            lastNameLength = vectorNameLength;
        }
        lastVector->push_back(std::move(value));
    }
}

void EVKParsedArgs::ParseLine(const QString& item)
{
    const int equals = item.indexOf(QLatin1Char('='));
    if (equals < 0)
        return;
    File(item.left(equals), item.mid(equals + 1));
}

void EVKParsedArgs::File(const QString& name, const QString& value)
{
    const int colon = name.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        // The index text is not read: elements keep their arrival order.
        theVectors[name.left(colon)].push_back(value);
        return;
    }
    theScalars[name] = value;
}

bool EVKParsedArgs::HasNamedArg(const QString& name) const
{
    return theScalars.count(name) != 0;
}

const QString& EVKParsedArgs::NamedScalar(const QString& name, bool optional) const
{
    const auto found = theScalars.find(name);
    if (found != theScalars.end())
        return found->second;
    if (!optional)
        EVKThrow(QStringLiteral("Internal error missing scalar ") + name);
    return sharedEmptyString();
}

bool EVKParsedArgs::NamedBool(const QString& name, bool optional) const
{
    const QString& value = NamedScalar(name, optional);
    return value.toLower() == QLatin1String("y") || value == QLatin1String("1");
}

const std::vector<QString>& EVKParsedArgs::NamedVector(const QString& name) const
{
    const auto found = theVectors.find(name);
    return found == theVectors.end() ? theEmptyVector : found->second;
}

const QString& EVKParsedArgs::NamedScalarFromVector(const QString& name) const
{
    const auto found = theVectors.find(name);
    if (found == theVectors.end() || found->second.empty())
        return theEmptyString;
    if (found->second.size() > 1)
        EVKThrow(QStringLiteral("Internal error"));
    return found->second.front();
}

const std::map<QString, std::vector<QString>>& EVKParsedArgs::Vectors() const
{
    return theVectors;
}

void EVKParsedArgs::Log(const EVKMessageType& type) const
{
    EVKLog(EVKLog::Cmd) << type;
    for (const auto& scalar : theScalars)
        EVKLog(kCmdIndented) << scalar.first << ": " << logged(scalar.first, scalar.second);
    for (const auto& vector : theVectors) {
        for (size_t i = 0; i < vector.second.size(); ++i)
            EVKLog(kCmdIndented) << vector.first << "[" << QString::number(i) << "]" << ": "
                                 << logged(vector.first, vector.second[i]);
    }
}
