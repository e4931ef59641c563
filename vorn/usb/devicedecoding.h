#pragma once

// The controller decoding settings of one (controller, device) pair in the form the decoders
// read for every packet: the numbers parsed once from the cached texts, so that a packet costs
// no text lookups. Built by ControllerSettings whenever the texts change; never changed after.

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

struct HidReportSlot
{
    quint8 reportId = 0;          // 0: the reports carry no id byte
    qint32 digitiserType = 0;
    qint32 interfaceNumber = 0;
    QString modeText;             // as stored, for the error line
    char mode = 0;                // 'p', 's', 'h'; 0 for anything else
    qint32 packetLength = 0;
    qint32 contactReportLength = 0;
    qint32 countPosition = 0;     // -1: the report carries no count
    qint32 firstContactPosition = 0;
    qint32 contactsPerReport = 0;
    qint32 xStart = 0, xBits = 0;
    qint32 yStart = 0, yBits = 0;
    qint32 zStart = 0, zBits = 0;
    qint32 stStart = 0, stBits = 0;
    qint32 tipSwitchBit = 0, barrelSwitchBit = 0, eraserBit = 0, invertBit = 0, inRangeBit = 0;
};

struct LegacyLayout
{
    qint32 packetLength = 0;      // 0: every packet stands alone
    bool ascii = false;
    bool hex = false;
    QByteArray zeroMask, oneMask, invertMask;
    QByteArray xShift, xMask, yShift, yMask, tipShift, tipMask, stShift, stMask;
};

struct DeviceDecoding
{
    // Report slots beyond this are not decoded: report ids are one byte, and a slot count from
    // the settings must not make every packet loop for ever.
    static constexpr unsigned kMaxReportSlots = 256;
    // Legacy packets longer than this are not framed.
    static constexpr int kMaxLegacyPacketLength = 65536;

    bool isHid = false;           // "hid.is_hid" is exactly "1"
    QString preprocessor;         // "protocol.preprocessor"
    bool parallelEpilog = false;
    std::vector<HidReportSlot> reportSlots;
    LegacyLayout legacy;

    // A setting's text, as ControllerSettings::GetControllerSetting answers it.
    using Lookup = std::function<QString(const QString& name)>;
    // Reads every value the decoders use, numbers in base 10 (empty or non-numeric text is 0).
    // Legacy byte strings come from legacyBytes. Too many slots are cut with an error line.
    static DeviceDecoding Compile(const Lookup& setting, const std::function<QByteArray(const QString&)>& legacyBytes);
};
