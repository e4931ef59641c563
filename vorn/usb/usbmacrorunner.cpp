// Running the macros of usbmacro.h on a device: the controller's text macros during set-up, and
// the legacy macros of the API.

#include "vorn/settings.h"
#include "vorn/usb/usbbackend.h"
#include "vorn/usb/usbmacro.h"
#include "vorn/usb/vorn_libusb.h"

#include "evk/evkcommon/evkerror.h"
#include "evk/evkcommon/evklog.h"
#include "evk/evkcommon/evksql.h"

#include <QDateTime>
#include <QMutexLocker>

#include <map>
#include <vector>

namespace {
const unsigned kMacroTimeoutMs = 2000;

// The last run of each controller's macro that passed its "once" line.
QMutex theOnceMutex;
std::map<QString, QDateTime> onceControl;

bool HeldBack(const QString& key)
{
    QMutexLocker lock(&theOnceMutex);
    const QDateTime now = QDateTime::currentDateTime();
    const auto found = onceControl.find(key);
    if (found != onceControl.end() && found->second.msecsTo(now) < VORN_libusb::OnceSpacingMs())
        return true;
    onceControl[key] = now;
    return false;
}

// The transfer on the device: interrupt when it names an endpoint, else control. IN data land in
// a buffer of length + 1 bytes that the caller may read.
int Send(libusb_device_handle* handle, const UsbMacroTransfer& transfer, std::vector<unsigned char>& buffer)
{
    buffer.assign(size_t(transfer.length) + 1, 0);
    std::copy(transfer.data.begin(), transfer.data.begin() + qMin(transfer.data.size(), transfer.length), buffer.begin());
    if (transfer.endpoint != 0) {
        int transferred = 0;
        const int result = VORN_libusb::Backend().interruptTransfer(handle, static_cast<unsigned char>(transfer.endpoint),
                                                                    buffer.data(), transfer.length, &transferred, kMacroTimeoutMs);
        return result < 0 ? result : transferred;
    }
    return VORN_libusb::my_libusb_control_transfer(handle, transfer.requestType, transfer.request, transfer.value,
                                                   transfer.index, buffer.data(), uint16_t(transfer.length), kMacroTimeoutMs);
}
}

void VORN_libusb::DoUSBMacro(libusb_device_handle* handle, const QString& controllerId, const QString& macroName)
{
    EVKSql sql(EVKNODE(0, QString()));
    const QString text = Settings::GetControllerSetting(sql, controllerId, QStringLiteral("usb.macro.") + macroName);
    if (text.isEmpty())
        return;
    EVKLog(EVKLog::Always) << "Macro: " << macroName;
    EVKLog(EVKLog::Always) << "Macro: " << text;
    for (const UsbTextMacro::Line& line : UsbTextMacro::Parse(text)) {
        if (line.once) {
            if (HeldBack(controllerId + QLatin1Char(':') + macroName))
                return;
            continue;
        }
        for (int i = 0; i < line.syntaxErrors; ++i)
            EVKLog(EVKLog::Always) << "Syntax error: " << text;
        if (line.comment)
            continue;
        std::vector<unsigned char> buffer;
        const int result = Send(handle, line.transfer, buffer);
        if (result < 0)
            EVKLog(EVKLog::Err) << "USB error: (macro) " << UsbBackend::errorText(result);
    }
}

void VORN_libusb::_SendLegacyMacroSynchronous(void* handle, const QString& macro, QByteArray& response)
{
    EVKLog(EVKLog::Trc) << "VORN_libusb::SendLegacyMacroSynchronous";
    UsbMacroTransfer transfer;
    QString refusal;
    if (!UsbLegacyMacro::Parse(macro, transfer, refusal))
        EVKThrow(refusal);
    // No pass, and so no closing of handles, while the macro runs.
    QMutexLocker events(&theLibusbEventsMutex);
    if (!handle)
        EVKThrow(QStringLiteral("Not connected"));
    auto* device = static_cast<libusb_device_handle*>(handle);
    if (!ValidateHandle(device))
        EVKThrow(tr("Device no longer valid"));
    std::vector<unsigned char> buffer;
    const int result = Send(device, transfer, buffer);
    if (result < 0) {
        EVKLog(EVKLog::Err) << "USB error: (VORN_libusb::SendLegacyMacroSynchronous) " << UsbBackend::errorText(result);
        EVKThrow(QStringLiteral("USB error: ") + QString::fromLatin1(UsbBackend::errorText(result)));
    }
    if (transfer.endpoint == 0 && (transfer.requestType & LIBUSB_ENDPOINT_IN))
        response = QByteArray(reinterpret_cast<const char*>(buffer.data()), transfer.length);
}
