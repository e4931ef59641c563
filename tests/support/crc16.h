#pragma once

// CRC-16/XMODEM (polynomial 0x1021, initial 0, no reflection, no final XOR), written once more
// in the tests so that what the library computes is checked against a value of their own.

#include <QByteArray>

inline quint16 Crc16Xmodem(const QByteArray& bytes)
{
    quint16 crc = 0;
    for (char byte : bytes) {
        crc ^= quint16(quint8(byte) << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
    }
    return crc;
}
