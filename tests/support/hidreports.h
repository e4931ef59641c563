#pragma once

// Input reports of the fixture devices (tests/hid/hidfixtures.h), written from a report's
// stated layout: the decoding tests feed them to the decoder and compare what comes out with the
// touches they put in.

#include "hidfixtures.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace hidreports {

struct Touch
{
    quint32 id;
    int x;
    int y;
    bool tip = true;
};

// Writes the low bits of value at a bit position, least significant bit first.
inline void SetBits(QByteArray& bytes, int position, int bits, quint32 value)
{
    for (int i = 0; i < bits; ++i) {
        const int bit = position + i;
        if (bit < 0 || bit / 8 >= bytes.size())
            continue;
        char& byte = bytes.data()[bit / 8];
        if ((value >> i) & 1)
            byte = static_cast<char>(byte | (1 << (bit % 8)));
        else
            byte = static_cast<char>(byte & ~(1 << (bit % 8)));
    }
}

// One input report of the layout: the id byte (when the report has one), the touches in its
// first contact collections, the Contact Count (when the layout has one; count < 0: the number
// of touches). inRangeBit: a bit inside each contact set for every touch (-1: none).
inline QByteArray InputReport(const hidfixtures::ContactLayout& layout, const QList<Touch>& touches, int count = -1,
                              int inRangeBit = -1)
{
    QByteArray report(layout.packetLength, '\0');
    if (layout.reportId != 0)
        report[0] = static_cast<char>(layout.reportId);
    if (layout.countPosition >= 0)
        report[layout.countPosition] = static_cast<char>(count < 0 ? touches.size() : count);
    for (int k = 0; k < touches.size() && k < layout.contacts; ++k) {
        const Touch& touch = touches.at(k);
        const int base = layout.contactStart + k * layout.contactLength * 8;
        SetBits(report, base + layout.tipSwitch, 1, touch.tip ? 1 : 0);
        if (inRangeBit >= 0)
            SetBits(report, base + inRangeBit, 1, 1);
        if (layout.idStart >= 0)
            SetBits(report, base + layout.idStart, layout.idBits, touch.id);
        SetBits(report, base + layout.xStart, layout.xBits, static_cast<quint32>(touch.x));
        SetBits(report, base + layout.yStart, layout.yBits, static_cast<quint32>(touch.y));
    }
    return report;
}

// The bytes in packets of at most size bytes.
inline QList<QByteArray> Split(const QByteArray& bytes, int size)
{
    QList<QByteArray> packets;
    for (int at = 0; at < bytes.size(); at += size)
        packets.append(bytes.mid(at, size));
    return packets;
}

// The digest the daemon stores for a descriptor: Base64 of its SHA-256.
inline QString DescriptorDigest(const QByteArray& descriptor)
{
    return QString::fromLatin1(QCryptographicHash::hash(descriptor, QCryptographicHash::Sha256).toBase64());
}

// The "data" item of the postpacketbytes verb: the bytes as blank-separated hexadecimal numbers.
inline QString PacketItem(const QByteArray& bytes)
{
    QStringList tokens;
    for (const char byte : bytes)
        tokens << QString::number(static_cast<quint8>(byte), 16);
    return QStringLiteral("data=") + tokens.join(QLatin1Char(' '));
}

// The text the diagnostics dump gives for one interface: "** Interface <n>", an empty line,
// then every byte as "0x%2.2X " sixteen to a line.
inline QByteArray DescriptorText(const QByteArray& descriptor, int interfaceNumber = 0)
{
    QStringList lines{QStringLiteral("** Interface ") + QString::number(interfaceNumber, 16), QString()};
    QString line;
    for (int i = 0; i < descriptor.size(); ++i) {
        line += QStringLiteral("0x") + QStringLiteral("%1 ").arg(static_cast<quint8>(descriptor.at(i)), 2, 16, QLatin1Char('0')).toUpper();
        if (i % 16 == 15 || i + 1 == descriptor.size()) {
            lines.append(line);
            line.clear();
        }
    }
    lines.append(QString());
    return lines.join(QLatin1Char('\n')).toLatin1();
}

} // namespace hidreports
