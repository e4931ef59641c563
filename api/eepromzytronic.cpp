// zytronic-usb: vendor requests to the device; the answer (a four-byte header and the EEPROM's
// bytes from the first) comes through the device's raw-data records into a 4096-byte buffer.
// Reads only.

#include "api/eepromexchange.h"
#include "api/eepromfamilies.h"

#include <cstring>

namespace {
const unsigned int kHeader = 4;
const unsigned int kLimit = 4096 - kHeader;
const int kAttempts = 2;
const QString kPrepare = QStringLiteral("[USB type=VENDOR_DEVICE val=C8 len=0][END]");

QString ReadRequest(unsigned int length)
{
    return QStringLiteral("[USB type=VENDOR_DEVICE val=D6 len=2]%1 %2[END]").arg(EepromHex(length), EepromHex(length >> 8));
}
}

bool ZytronicRead(unsigned char handle, unsigned int, unsigned int length, unsigned char* buffer)
{
    if (length > kLimit)
        return EepromFail(QStringLiteral("Zytronic EEPROM reads are limited to %1 bytes").arg(kLimit));
    QByteArray unused;
    HXApiSendLegacyMacroSynchronous(handle, kPrepare, unused);
    InternalApiSleep(HXEepromTimings::zytronicSettleMs);
    if (!HXApiRegisterEvent(handle, length + kHeader, _EventTypeRaw, &EepromExchange::CollectZytronic))
        return false;
    bool read = false;
    for (int attempt = 0; attempt < kAttempts && !read; ++attempt) {
        EepromExchange::ResetZytronic();
        HXApiSendLegacyMacroSynchronous(handle, ReadRequest(length), unused);
        read = EepromExchange::WaitForZytronic(length + kHeader, unsigned(HXEepromTimings::zytronicMs));
    }
    HXApiUnregisterEvent(&EepromExchange::CollectZytronic);
    const QByteArray bytes = EepromExchange::ZytronicBytes(int(kHeader), int(length));
    std::memcpy(buffer, bytes.constData(), size_t(bytes.size()));
    return read;
}
