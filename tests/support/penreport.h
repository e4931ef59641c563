#pragma once

// One report of the pen fixture (hidfixtures::Pen, report 6: tip, barrel, eraser, invert and in
// range, then X, Y and pressure) as packet text for HXApiPostPacketBytes.

#include "hidreports.h"

#include <QByteArray>

struct PenReport
{
    bool tip = false;
    bool barrel = false;
    bool invert = false;
    int x = 5000;
    int y = 5000;
    int z = 512;

    QByteArray packetText() const
    {
        QByteArray report(8, '\0');
        report[0] = 6;
        hidreports::SetBits(report, 8 + 0, 1, tip);
        hidreports::SetBits(report, 8 + 1, 1, barrel);
        hidreports::SetBits(report, 8 + 3, 1, invert);
        hidreports::SetBits(report, 8 + 4, 1, 1);
        hidreports::SetBits(report, 16, 16, quint32(x));
        hidreports::SetBits(report, 32, 16, quint32(y));
        hidreports::SetBits(report, 48, 16, quint32(z));
        QByteArray text;
        for (char byte : report)
            text += QByteArray::number(quint8(byte), 16) + ' ';
        return text.trimmed();
    }
};
