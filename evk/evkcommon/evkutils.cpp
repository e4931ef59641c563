#include "evk/evkcommon/evkutils.h"

#include "evk/evkcommon/evkassert.h"
#include "evk/evkcommon/evkerror.h"

#include <QRegExp>
#include <QStringList>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <strings.h>
#include <sys/mman.h>

const char* tr(const char* text)
{
    return text;
}

std::string Q2S(const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    return std::string(bytes.constData()); // stops at the first NUL
}

int _stricmp(const char* a, const char* b)
{
    return strcasecmp(a, b);
}

int _strnicmp(const char* a, const char* b, size_t length)
{
    return strncasecmp(a, b, length);
}

QString GetMonthAsXX(const QString& month)
{
    static const QStringList months = {QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar"),
                                       QStringLiteral("Apr"), QStringLiteral("May"), QStringLiteral("Jun"),
                                       QStringLiteral("Jul"), QStringLiteral("Aug"), QStringLiteral("Sep"),
                                       QStringLiteral("Oct"), QStringLiteral("Nov"), QStringLiteral("Dec")};
    const int index = months.indexOf(month);
    if (index < 0)
        EVKThrow(QStringLiteral("Internal error"));
    return QString::asprintf("%2.2d", index + 1);
}

QString BuildDateTime()
{
    // __DATE__ is "Mmm dd yyyy" with the day padded by a blank.
    const QStringList date = QString::fromLatin1(__DATE__).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return QString::asprintf("%4.4d", date.value(2).toInt()) + QLatin1Char('/') + GetMonthAsXX(date.value(0))
           + QLatin1Char('/') + QString::asprintf("%2.2d", date.value(1).toInt()) + QLatin1Char('-')
           + QString::fromLatin1(__TIME__);
}

QString StringVectorAsCSVQuoted(const std::vector<QString>& values)
{
    QStringList quoted;
    for (const QString& value : values)
        quoted << QLatin1Char('"') + value + QLatin1Char('"');
    return quoted.join(QLatin1Char(','));
}

QString EncodeXMLTag(const QString& text)
{
    // The tests read the lower-case copy; the output copies the text's own characters.
    const QString lower = text.toLower();
    QString tag;
    if (!lower.isEmpty() && lower.at(0).isDigit())
        tag += QLatin1Char('_');
    for (int i = 0; i < text.length(); ++i) {
        const QChar c = lower.at(i);
        const bool ascii = c.unicode() < 0x80;
        const bool keep = ascii ? ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
                                : c.isLetterOrNumber();
        tag += keep ? text.at(i) : QLatin1Char('_');
    }
    return tag;
}

QString EncodeXMLExtendedChars(const QString&)
{
    EVK_ASSERT_AT(false, "EncodeXMLExtendedChars", "evkcommon/evkcommon", 597);
    return QString();
}

void Tokenise(const QString& text, std::vector<QString>& out, const QString& delimiters, bool keepEmpty)
{
    const QRegExp separator(QLatin1Char('[') + delimiters + QLatin1Char(']'), Qt::CaseSensitive, QRegExp::RegExp);
    const QStringList parts = text.split(separator, keepEmpty ? Qt::KeepEmptyParts : Qt::SkipEmptyParts);
    for (const QString& part : parts)
        out.push_back(part);
}

namespace {
// Removes the first element equal to value, and the element at its position from each parallel
// vector that has one.
bool removeParallel(std::vector<QString>& values, std::initializer_list<std::vector<QString>*> parallels,
                    const QString& value)
{
    const auto found = std::find(values.begin(), values.end(), value);
    if (found == values.end())
        return false;
    const auto index = found - values.begin();
    values.erase(found);
    for (std::vector<QString>* parallel : parallels) {
        if (index < std::ptrdiff_t(parallel->size()))
            parallel->erase(parallel->begin() + index);
    }
    return true;
}
}

bool RemoveVectorEntryIfExists(std::vector<QString>& values, const QString& value)
{
    return removeParallel(values, {}, value);
}

bool RemoveVectorEntryIfExists(std::vector<QString>& values, std::vector<QString>& second, const QString& value)
{
    return removeParallel(values, {&second}, value);
}

bool RemoveVectorEntryIfExists(std::vector<QString>& values, std::vector<QString>& second,
                               std::vector<QString>& third, const QString& value)
{
    return removeParallel(values, {&second, &third}, value);
}

QString NormalizePath(const QString& path)
{
    QString result = path.toLower();
    result.replace(QLatin1Char('\\'), QLatin1Char('/'));
    result.replace(QLatin1String("//"), QLatin1String("/"));
    if (result.endsWith(QLatin1Char('/')))
        result.chop(1);
    return result;
}

QString NormalizePathWin(const QString& path)
{
    QString result = path.toLower();
    result.replace(QLatin1Char('/'), QLatin1Char('\\'));
    if (!result.isEmpty()) {
        // The first character stays apart, so a leading pair (a network path) survives.
        QString rest = result.mid(1);
        rest.replace(QLatin1String("\\\\"), QLatin1String("\\"));
        result = result.left(1) + rest;
    }
    if (result.endsWith(QLatin1Char('\\')))
        result.chop(1);
    return result;
}

QString NormalizePath(const QString& path, bool backslashForm)
{
    return backslashForm ? NormalizePathWin(path) : NormalizePath(path);
}

QString Utf8Text(const char* data, int size)
{
    static const char kMark[] = "\xEF\xBB\xBF";
    int marks = 0;
    while (size - 3 * marks >= 3 && std::memcmp(data + 3 * marks, kMark, 3) == 0)
        ++marks;
    if (marks == 0)
        return QString::fromUtf8(data, size);
    return QString(marks, QChar(0xFEFF)) + QString::fromUtf8(data + 3 * marks, size - 3 * marks);
}

void AdviseHugePages(void* data, qint64 size)
{
#ifdef MADV_HUGEPAGE
    const quintptr huge = quintptr(2) * 1024 * 1024;
    if (size < qint64(2 * huge))
        return;
    const quintptr from = (quintptr(data) + huge - 1) & ~(huge - 1);
    const quintptr to = (quintptr(data) + quintptr(size)) & ~(huge - 1);
    if (to > from)
        ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE); // only advice: a refusal changes nothing
#else
    Q_UNUSED(data);
    Q_UNUSED(size);
#endif
}

namespace {
// The standard base64 text of the bytes, padded as QByteArray::toBase64 pads, written at to.
template <typename Char>
void WriteBase64(const uchar* in, int size, Char* to)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    int i = 0;
    for (; i + 3 <= size; i += 3) {
        const quint32 group = quint32(in[i]) << 16 | quint32(in[i + 1]) << 8 | in[i + 2];
        *to++ = Char(alphabet[group >> 18]);
        *to++ = Char(alphabet[(group >> 12) & 63]);
        *to++ = Char(alphabet[(group >> 6) & 63]);
        *to++ = Char(alphabet[group & 63]);
    }
    if (i < size) {
        const bool two = i + 1 < size;
        const quint32 group = quint32(in[i]) << 16 | (two ? quint32(in[i + 1]) << 8 : 0);
        *to++ = Char(alphabet[group >> 18]);
        *to++ = Char(alphabet[(group >> 12) & 63]);
        *to++ = Char(two ? alphabet[(group >> 6) & 63] : '=');
        *to++ = Char('=');
    }
}
}

void AppendBase64(const char* data, int size, QString& out)
{
    const int at = out.size();
    out.resize(at + (size + 2) / 3 * 4);
    WriteBase64(reinterpret_cast<const uchar*>(data), size, reinterpret_cast<ushort*>(out.data() + at));
}

void AppendBase64(const char* data, int size, QByteArray& out)
{
    const int at = out.size();
    out.resize(at + (size + 2) / 3 * 4);
    WriteBase64(reinterpret_cast<const uchar*>(data), size, out.data() + at);
}

char* WriteDecimal(char* at, unsigned long long value)
{
    char digits[20];
    int count = 0;
    do {
        digits[count++] = char('0' + value % 10);
        value /= 10;
    } while (value);
    while (count)
        *at++ = digits[--count];
    return at;
}

bool AppendStrictBase64(const QString& text, QByteArray& out)
{
    static const signed char* const values = [] {
        static signed char table[256];
        std::fill(std::begin(table), std::end(table), static_cast<signed char>(-1));
        const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < 64; ++i)
            table[uchar(alphabet[i])] = static_cast<signed char>(i);
        return table;
    }();
    const int size = text.size();
    if (size % 4 != 0)
        return false;
    const ushort* in = text.utf16();
    int padding = 0;
    if (size > 0 && in[size - 1] == '=')
        padding = size > 1 && in[size - 2] == '=' ? 2 : 1;
    const int at = out.size();
    out.resize(at + size / 4 * 3);
    uchar* to = reinterpret_cast<uchar*>(out.data()) + at;
    // Every group but the last holds no padding: four look-ups, one test.
    const int whole = size > 0 ? size - 4 : 0;
    int i = 0;
    for (; i < whole; i += 4) {
        const ushort c0 = in[i], c1 = in[i + 1], c2 = in[i + 2], c3 = in[i + 3];
        if ((c0 | c1 | c2 | c3) & 0xFF00)
            return false;
        const int v0 = values[c0], v1 = values[c1], v2 = values[c2], v3 = values[c3];
        if ((v0 | v1 | v2 | v3) < 0)
            return false;
        const quint32 group = quint32(v0) << 18 | quint32(v1) << 12 | quint32(v2) << 6 | quint32(v3);
        *to++ = uchar(group >> 16);
        *to++ = uchar(group >> 8);
        *to++ = uchar(group);
    }
    for (; i < size; i += 4) {
        quint32 group = 0;
        for (int k = 0; k < 4; ++k) {
            const ushort c = in[i + k];
            const bool pad = i + k >= size - padding;
            const int value = pad ? 0 : (c < 256 ? values[c] : -1);
            if (value < 0 || (pad && c != '='))
                return false;
            group = group << 6 | quint32(value);
        }
        *to++ = uchar(group >> 16);
        *to++ = uchar(group >> 8);
        *to++ = uchar(group);
    }
    out.resize(out.size() - padding);
    return true;
}
