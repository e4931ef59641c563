#pragma once

// Packets of controllers that do not speak HID reports: framed into fixed-length packets,
// checked against the controller's synchronisation masks and decoded by byte masks and shifts.
// Before either decoder a named preprocessor may rewrite the packet ("ELO2515" turns a report
// stream into 7-byte legacy packets). The bytes kept between packets (the framing's and the
// preprocessor's) belong to one device, by bind key.

#include "vorn/usb/devicedecoding.h"

#include <QByteArray>
#include <QString>

#include <map>

class DataEvent;
class DecoderOutput;

class LegacyDecoder
{
public:
    // The "ELO2515" preprocessor turns one report into a packet per packet received: a device
    // that sends several reports a packet would make its pending bytes grow without end. Beyond
    // this many the oldest are dropped.
    static constexpr int kMaxEloPending = 256;

    explicit LegacyDecoder(DecoderOutput& output);

    // True when the packet is to be decoded. An unknown preprocessor name is a configuration
    // error: it is logged and the packet is not decoded.
    bool ProtocolPreprocess(DataEvent& event, const DeviceDecoding& decoding);
    // Frames, checks and decodes; one contact report per decoded packet.
    void DataSinkUSB(DataEvent& event, const DeviceDecoding& decoding);

    // One value gathered from the packet: for each byte whose shift byte is not 0xFF, the byte
    // (masked) moved by the shift (24: the lowest eight bits). With ascii or hex the unmasked
    // bytes are read as text digits instead (hex: base 16, else Qt's automatic base).
    static qint32 LegacyShift(const QByteArray& packet, const QByteArray& shift, const QByteArray& mask, bool ascii, bool hex);

private:
    bool ProtocolPreprocessELO2515(DataEvent& event);
    bool InStep(const QByteArray& data, const LegacyLayout& legacy) const;
    void Decode(DataEvent& event, QByteArray data, const LegacyLayout& legacy);

    DecoderOutput& theOutput;
    std::map<QString, QByteArray> thePending;    // framing: stream bytes not yet in a packet
    std::map<QString, QByteArray> theEloPending; // the preprocessor's unconsumed bytes
    QString theUnknownPreprocessor;              // the last one logged
};
