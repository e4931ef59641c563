#include "evk/evkcommon/evkargs.h"

#include "evk/evkcommon/evkerror.h"
#include "evk/evkcommon/evklog.h"
#include "evk/evkcommon/evkutils.h"
#include "evk/evkcommon/evkwirebuilder.h"

#include <QStringBuilder>
#include <QtEndian>

#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
const int kCountSize = EVKWireBuilder::kCountSize;
const int kLengthSize = EVKWireBuilder::kLengthSize;

// The name of a scalar item: the text before its first "="; null for an item without one.
QString scalarName(const QString& item)
{
    const int equals = item.indexOf(QLatin1Char('='));
    return equals < 0 ? QString() : item.left(equals);
}

bool isNamed(const QString& item, const QString& name)
{
    const QString itemName = scalarName(item);
    return !itemName.isNull() && itemName == name;
}

// The name RemoveNamed files an item under; null for an item without "=".
QString removalName(const QString& item)
{
    const int equals = item.indexOf(QLatin1Char('='));
    if (equals < 0)
        return QString();
    const int colon = item.indexOf(QLatin1Char(':'));
    if (colon >= 1 && colon < equals)
        return item.left(colon);
    return item.left(equals);
}

template <class Keep>
void removeItems(std::vector<QString>& args, Keep keep)
{
    std::vector<QString> kept;
    kept.reserve(args.size());
    for (const QString& item : args) {
        const QString name = removalName(item);
        if (!name.isNull() && keep(name))
            kept.push_back(item);
    }
    args.swap(kept);
}
}

void EVKArgs::MakeArg(std::vector<QString>& args, const QString& name, const QString& value)
{
    args.push_back(name % QLatin1Char('=') % value); // sized once, one allocation
}

void EVKArgs::MakeArg(std::vector<QString>& args, const QString& name, const std::vector<QString>& values)
{
    for (size_t i = 0; i < values.size(); ++i)
        MakeIndexedArg(args, name, unsigned(i), values[i]);
}

void EVKArgs::MakeIndexedArg(std::vector<QString>& args, const QString& name, unsigned index, const QString& value)
{
    // The index written in place: a batch of many elements makes one string per element.
    char digits[20];
    const int count = int(WriteDecimal(digits, index) - digits);
    args.push_back(name % QLatin1Char(':') % QLatin1String(digits, count) % QLatin1Char('=') % value);
}

void EVKArgs::MakeBoolArg(std::vector<QString>& args, const QString& name, bool value)
{
    MakeArg(args, name, value ? QStringLiteral("y") : QStringLiteral("n"));
}

QString EVKArgs::NamedArg(const std::vector<QString>& args, const QString& name, bool optional)
{
    for (const QString& item : args) {
        if (isNamed(item, name))
            return item.mid(item.indexOf(QLatin1Char('=')) + 1);
    }
    if (!optional)
        EVKLog(EVKLog::Always | EVKLog::Echo) << "EVKArgs::NamedArg missing expected: " << name;
    return QString();
}

void EVKArgs::NamedArg(const std::vector<QString>& args, const QString& name, std::vector<QString>& out)
{
    for (const QString& item : args) {
        const int equals = item.indexOf(QLatin1Char('='));
        const int colon = item.indexOf(QLatin1Char(':'));
        if (equals < 0 || colon < 0)
            continue;
        if (item.left(colon) == name)
            out.push_back(item.mid(equals + 1));
    }
}

QString EVKArgs::NamedScalarArgFromVector(const std::vector<QString>& args, const QString& name)
{
    std::vector<QString> values;
    NamedArg(args, name, values);
    return values.empty() ? QString() : values.front();
}

bool EVKArgs::NamedBoolArg(const std::vector<QString>& args, const QString& name)
{
    return NamedArg(args, name, false).toLower() == QLatin1String("y");
}

bool EVKArgs::HasNamedArg(const std::vector<QString>& args, const QString& name)
{
    for (const QString& item : args) {
        if (isNamed(item, name))
            return true;
    }
    return false;
}

void EVKArgs::RemoveNamed(std::vector<QString>& args, const QString& name)
{
    removeItems(args, [&name](const QString& itemName) { return itemName != name; });
}

void EVKArgs::RemoveNamed(std::vector<QString>& args, const std::set<QString>& names)
{
    removeItems(args, [&names](const QString& itemName) { return names.count(itemName) == 0; });
}

QString EVKArgs::AsString(const std::vector<QString>& args, char separator)
{
    const QChar sep = QChar(uchar(separator));
    int size = 0;
    for (const QString& item : args)
        size += item.size() + 1;
    QString text;
    text.reserve(size); // one allocation, not one per item
    for (size_t i = 0; i < args.size(); ++i) {
        if (i)
            text += sep;
        text += args[i];
    }
    return text;
}

void EVKArgs::FromString(std::vector<QString>& args, const QString& text, const QString& separator)
{
    const QStringList parts = text.split(separator, Qt::SkipEmptyParts, Qt::CaseSensitive);
    for (const QString& part : parts)
        args.push_back(part);
}

namespace {
// Writes an item's characters as bytes at out when every one is ASCII, which then is its UTF-8
// form; false, with out's bytes meaningless, when one is not. Sixteen at a time where it can.
bool writeAscii(const QString& item, char* out)
{
    const ushort* in = item.utf16();
    const int size = item.size();
    int i = 0;
#if defined(__SSE2__)
    __m128i seen = _mm_setzero_si128();
    for (; i + 16 <= size; i += 16) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 8));
        seen = _mm_or_si128(seen, _mm_or_si128(low, high));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(low, high));
    }
    const __m128i beyond = _mm_and_si128(seen, _mm_set1_epi16(short(0xFF80)));
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(beyond, _mm_setzero_si128())) != 0xFFFF)
        return false;
#endif
    ushort rest = 0;
    for (; i < size; ++i) {
        rest |= in[i];
        out[i] = char(in[i]);
    }
    return rest < 0x80;
}
}

// One buffer, sized for ASCII items beforehand: an item is converted straight into it, not into
// a copy of its own first. An item with other characters goes through Qt's encoder.
QByteArray EVKArgs::AsByteArray(const std::vector<QString>& args)
{
    qint64 estimate = kCountSize;
    for (const QString& item : args)
        estimate += kLengthSize + item.size();
    EVKWireBuilder builder;
    builder.Clear(int(qMin<qint64>(estimate, std::numeric_limits<int>::max())));
    QByteArray& bytes = builder.Bytes();
    AdviseHugePages(bytes.data(), bytes.capacity());
    for (const QString& item : args) {
        builder.BeginItem();
        const int at = bytes.size();
        bytes.resize(at + item.size());
        if (!writeAscii(item, bytes.data() + at)) {
            bytes.resize(at);
            bytes.append(item.toUtf8());
        }
        builder.EndItem();
    }
    return builder.Wire();
}

std::vector<QByteArray> EVKArgs::SplitWireItems(const QByteArray& bytes)
{
    std::vector<QByteArray> items;
    for (const WireSpan& span : WireItemSpans(bytes))
        items.push_back(bytes.mid(span.offset, span.length));
    return items;
}

std::vector<EVKArgs::WireSpan> EVKArgs::WireItemSpans(const QByteArray& bytes)
{
    std::vector<WireSpan> items;
    const qint64 size = bytes.size();
    if (size < kCountSize + 1)
        return items;
    // Each item takes at least its length field, so this bounds the reservation whatever the
    // count field claims.
    const quint16 declared = qFromLittleEndian<quint16>(bytes.constData());
    items.reserve(qMin<qint64>(declared, (size - kCountSize) / kLengthSize));

    qint64 position = kCountSize;
    while (position < size) {
        if (size - position < kLengthSize)
            EVKThrow(QStringLiteral("Malformed argument vector: %1 bytes at offset %2 cannot hold an item length")
                         .arg(size - position).arg(position));
        const qint32 length = qFromLittleEndian<qint32>(bytes.constData() + position);
        position += kLengthSize;
        if (length < 0 || length > size - position)
            EVKThrow(QStringLiteral("Malformed argument vector: item length %1 at offset %2 runs outside the %3 bytes")
                         .arg(length).arg(position - kLengthSize).arg(size));
        items.push_back({int(position), length});
        position += length;
    }
    return items;
}

void EVKArgs::FromByteArray(const QByteArray& bytes, std::vector<QString>& args)
{
    const std::vector<WireSpan> items = WireItemSpans(bytes);
    args.reserve(args.size() + items.size());
    // All L bytes: a NUL inside an item survives.
    for (const WireSpan& item : items)
        args.push_back(Utf8Text(bytes.constData() + item.offset, item.length));
}
