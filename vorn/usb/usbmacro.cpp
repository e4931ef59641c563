#include "vorn/usb/usbmacro.h"

#include <QStringList>

#include <cctype>

namespace {
// bmRequestType: direction in bit 7, request kind in bits 6-5, recipient in bits 4-0.
const quint8 kIn = 0x80;
const quint8 kClass = 0x20;
const quint8 kVendor = 0x40;
const quint8 kInterface = 0x01;

// The leading hexadecimal digits of a value, at most digits of them; 0 without any.
uint LeadingHex(const QString& value, int digits)
{
    int n = 0;
    while (n < digits && n < value.size() && std::isxdigit(static_cast<unsigned char>(value.at(n).toLatin1())))
        ++n;
    return value.left(n).toUInt(nullptr, 16);
}

QByteArray HexPairs(const QString& value)
{
    QByteArray bytes;
    for (int at = 0; at + 1 < value.size(); at += 2)
        bytes.append(char(value.mid(at, 2).toUInt(nullptr, 16) & 0xFF));
    return bytes;
}

// One key=value word of a text macro; false for an unknown key.
bool ApplyWord(const QString& key, const QString& value, UsbMacroTransfer& transfer)
{
    if (key == QLatin1String("recipient")) {
        const QStringList recipients{"device", "interface", "endpoint", "other"};
        const int recipient = recipients.indexOf(value);
        if (recipient >= 0)
            transfer.requestType |= quint8(recipient);
    } else if (key == QLatin1String("type")) {
        const QStringList types{"standard", "class", "vendor", "reserved"};
        const int type = types.indexOf(value);
        if (type >= 0)
            transfer.requestType |= quint8(type << 5);
    } else if (key == QLatin1String("direction")) {
        if (value == QLatin1String("in"))
            transfer.requestType |= kIn;
    } else if (key == QLatin1String("bits")) {
    } else if (key == QLatin1String("request")) {
        transfer.request = quint8(LeadingHex(value, 2));
    } else if (key == QLatin1String("endpoint")) {
        transfer.endpoint = int(LeadingHex(value, 2));
    } else if (key == QLatin1String("value")) {
        transfer.value = quint16(LeadingHex(value, 4));
    } else if (key == QLatin1String("index")) {
        transfer.index = quint16(LeadingHex(value, 4));
    } else if (key == QLatin1String("length")) {
        transfer.length = int(LeadingHex(value, 4));
    } else if (key == QLatin1String("data")) {
        transfer.data = HexPairs(value);
        transfer.length = transfer.data.size();
    } else {
        return false;
    }
    return true;
}
}

QList<UsbTextMacro::Line> UsbTextMacro::Parse(const QString& text)
{
    QString macro = text;
    macro.remove(QLatin1Char('\r'));
    QList<Line> lines;
    for (const QString& raw : macro.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString trimmed = raw.trimmed();
        if (trimmed.isEmpty())
            continue;
        Line line;
        if (trimmed.compare(QLatin1String("once"), Qt::CaseInsensitive) == 0) {
            line.once = true;
            lines.append(line);
            continue;
        }
        int words = 0;
        for (const QString& word : trimmed.split(QLatin1Char(' '))) {
            // A comment runs to the end of its line.
            if (word.startsWith(QLatin1String("//")))
                break;
            ++words;
            const QStringList parts = word.split(QLatin1Char('='));
            if (parts.size() != 2 || !ApplyWord(parts.at(0).trimmed().toLower(), parts.at(1).trimmed().toLower(), line.transfer))
                ++line.syntaxErrors;
        }
        line.comment = words == 0;
        lines.append(line);
    }
    return lines;
}

namespace {
// The key=value words before the closing bracket of a legacy macro.
struct LegacyHead
{
    QString type;
    bool hasType = false;
    QString endpointKey;
};

LegacyHead ReadLegacyHead(const QString& head, UsbMacroTransfer& transfer)
{
    LegacyHead read;
    for (const QString& word : head.split(QLatin1Char(' '))) {
        const QStringList parts = word.split(QLatin1Char('='));
        if (parts.size() != 2)
            continue;
        const QString& key = parts.at(0);
        const QString& value = parts.at(1);
        if (key == QLatin1String("type")) {
            read.type = value;
            read.hasType = true;
        } else if (key == QLatin1String("flags")) {
            if (value.toInt() != 0)
                transfer.requestType |= kIn;
        } else if (key == QLatin1String("req")) {
            transfer.request = quint8(value.toUInt(nullptr, 16));
        } else if (key == QLatin1String("val")) {
            transfer.value = quint16(value.toUInt(nullptr, 16));
        } else if (key == QLatin1String("idx")) {
            transfer.index = quint16(value.toUInt(nullptr, 16));
        } else if (key == QLatin1String("len")) {
            transfer.length = int(value.toUInt(nullptr, 16) & 0xFFFF);
        } else if (key == QLatin1String("ep")) {
            read.endpointKey = value;
        }
    }
    return read;
}

// "ep=<n>" says what "type=ep<n>" says; beside a type of another kind it is refused.
bool MergeEndpointKey(LegacyHead& head, QString& error)
{
    if (head.endpointKey.isEmpty())
        return true;
    const QString asType = QStringLiteral("ep") + head.endpointKey.toLower();
    if (head.hasType && head.type.toLower() != asType) {
        error = QStringLiteral("Invalid macro type: ") + head.type + QStringLiteral(" with ep=") + head.endpointKey;
        return false;
    }
    head.type = QStringLiteral("ep") + head.endpointKey;
    head.hasType = true;
    return true;
}

// Either one request kind and one recipient, or an endpoint.
bool ApplyLegacyType(const LegacyHead& head, UsbMacroTransfer& transfer, QString& error)
{
    const QString lower = head.type.toLower();
    const bool isClass = lower.contains(QLatin1String("class_"));
    const bool isVendor = lower.contains(QLatin1String("vendor_"));
    const bool toInterface = lower.contains(QLatin1String("_interface"));
    const bool toDevice = lower.contains(QLatin1String("_device"));
    bool isEndpoint = false;
    if (lower.startsWith(QLatin1String("ep"))) {
        transfer.endpoint = head.type.mid(2).toInt(&isEndpoint, 10);
        isEndpoint = isEndpoint && transfer.endpoint > 0 && transfer.endpoint < 256;
        if (!isEndpoint)
            transfer.endpoint = 0;
    }
    const int kinds = int(isClass) + int(isVendor);
    const int recipients = int(toInterface) + int(toDevice);
    const bool valid = isEndpoint ? kinds + recipients == 0 : kinds == 1 && recipients == 1;
    if (!head.hasType || !valid) {
        error = QStringLiteral("Invalid macro type: ") + head.type;
        return false;
    }
    if (isClass)
        transfer.requestType |= kClass;
    if (isVendor)
        transfer.requestType |= kVendor;
    if (toInterface)
        transfer.requestType |= kInterface;
    return true;
}

// The hexadecimal bytes after the closing bracket, up to the next opening one.
QByteArray ReadLegacyBody(const QString& text, int close)
{
    QByteArray data;
    if (close < 0)
        return data;
    QString body = text.mid(close + 1);
    const int next = body.indexOf(QLatin1Char('['));
    if (next >= 0)
        body.truncate(next);
    for (const QString& word : body.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        data.append(char(word.toUInt(nullptr, 16) & 0xFF));
    return data;
}
}

bool UsbLegacyMacro::Parse(const QString& macro, UsbMacroTransfer& transfer, QString& error)
{
    QString text = macro.trimmed();
    if (text.startsWith(QLatin1String("[HEX]"), Qt::CaseInsensitive))
        text = text.mid(5);
    const int close = text.indexOf(QLatin1Char(']'));
    transfer = UsbMacroTransfer();
    LegacyHead head = ReadLegacyHead(close < 0 ? text : text.left(close), transfer);
    if (!MergeEndpointKey(head, error) || !ApplyLegacyType(head, transfer, error))
        return false;
    transfer.data = ReadLegacyBody(text, close);
    // An outgoing transfer sends its data whole, whatever "len" said.
    if (!(transfer.requestType & kIn)) {
        if (transfer.data.size() > 0xFFFF) {
            error = QStringLiteral("Macro data too long: %1 bytes").arg(transfer.data.size());
            return false;
        }
        transfer.length = transfer.data.size();
    }
    return true;
}
