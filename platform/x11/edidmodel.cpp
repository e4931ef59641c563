#include "platform/x11/edidmodel.h"

namespace {
const int kBaseBlock = 128;
const int kFirstDescriptor = 54;
const int kDescriptorSize = 18;
const int kDescriptors = 4;
const unsigned char kProductName = 0xFC;
const unsigned char kHeader[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};

bool isBaseBlock(const QByteArray& edid)
{
    if (edid.size() < kBaseBlock)
        return false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(edid.constData());
    for (int i = 0; i < 8; ++i) {
        if (bytes[i] != kHeader[i])
            return false;
    }
    unsigned sum = 0;
    for (int i = 0; i < kBaseBlock; ++i)
        sum += bytes[i];
    return (sum & 0xFF) == 0;
}

// The descriptor's 13 text bytes end at a line feed and are padded with spaces.
QString descriptorText(const unsigned char* text)
{
    QString name;
    for (int i = 0; i < 13 && text[i] != 0x0A; ++i) {
        if (text[i] < 0x20 || text[i] > 0x7E)
            return QString();
        name.append(QLatin1Char(char(text[i])));
    }
    return name.trimmed();
}
}

QString edidMonitorName(const QByteArray& edid)
{
    if (!isBaseBlock(edid))
        return QString();
    const auto* bytes = reinterpret_cast<const unsigned char*>(edid.constData());
    for (int i = 0; i < kDescriptors; ++i) {
        const unsigned char* descriptor = bytes + kFirstDescriptor + i * kDescriptorSize;
        // A display descriptor, not a timing: its pixel clock is zero.
        if (descriptor[0] == 0 && descriptor[1] == 0 && descriptor[3] == kProductName)
            return descriptorText(descriptor + 5);
    }
    return QString();
}
