// Synchronous control transfers built on libusb's asynchronous ones, so that the calling thread
// handles events while it waits (completions of the readers may then run on it), and the HID
// feature-report requests of the API.

#include "vorn/usb/usbbackend.h"
#include "vorn/usb/usbrequest.h"
#include "vorn/usb/usbkeys.h"
#include "vorn/usb/vorn_libusb.h"

#include "evk/evkcommon/evkerror.h"
#include "evk/evkcommon/evklog.h"

#include <QMutexLocker>

#include <atomic>
#include <cstring>
#include <vector>

namespace {
const int kWaitRounds = 10;

// What a synchronous transfer shares with its completion handler. The caller and the handler
// each hold it, and the last to let go frees it with the transfer: a transfer that outlives its
// caller (a cancel that never completes) then neither writes into the caller's gone frame nor
// stays allocated.
struct ControlWait
{
    explicit ControlWait(size_t size)
        : buffer(size, 0)
    {
    }
    std::vector<unsigned char> buffer;
    // libusb's completion flag: set on whichever thread handles the events, read on the caller's.
    int completed = 0;
    std::atomic<int> holders{2};
};

bool Completed(const ControlWait& wait)
{
    return __atomic_load_n(&wait.completed, __ATOMIC_ACQUIRE) != 0;
}

void Release(ControlWait* wait, libusb_transfer* transfer)
{
    if (wait->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        VORN_libusb::Backend().freeTransfer(transfer);
        delete wait;
    }
}

// What libusb's own synchronous call answers for a transfer that did not complete.
int StatusError(int status)
{
    switch (status) {
    case LIBUSB_TRANSFER_TIMED_OUT:
        return LIBUSB_ERROR_TIMEOUT;
    case LIBUSB_TRANSFER_STALL:
        return LIBUSB_ERROR_PIPE;
    case LIBUSB_TRANSFER_NO_DEVICE:
        return LIBUSB_ERROR_NO_DEVICE;
    case LIBUSB_TRANSFER_OVERFLOW:
        return LIBUSB_ERROR_OVERFLOW;
    default:
        return LIBUSB_ERROR_IO;
    }
}

timeval EventRound()
{
    const int ms = VORN_libusb::EventTimeoutMs();
    return timeval{ms / 1000, (ms % 1000) * 1000};
}

// The handle of an API request, usable until the caller lets go of theLibusbEventsMutex.
libusb_device_handle* RequestHandle(void* handle)
{
    if (!handle)
        EVKThrow(QStringLiteral("Not connected"));
    auto* device = static_cast<libusb_device_handle*>(handle);
    if (!VORN_libusb::ValidateHandle(device))
        EVKThrow(VORN_libusb::tr("Device no longer valid"));
    return device;
}
}

int VORN_libusb::my_libusb_control_transfer(libusb_device_handle* handle, uint8_t bmRequestType, uint8_t bRequest,
                                            uint16_t wValue, uint16_t wIndex, unsigned char* data, uint16_t wLength,
                                            unsigned int timeoutMs)
{
    EVKLog(EVKLog::Dbg) << "libusb_control_transfer";
    EVKLog(EVKLog::Dbg) << "  request_type: 0x" << UsbKeys::Hex(bmRequestType);
    EVKLog(EVKLog::Dbg) << "  bRequest    : 0x" << UsbKeys::Hex(bRequest);
    EVKLog(EVKLog::Dbg) << "  wValue      : 0x" << UsbKeys::Hex(wValue);
    EVKLog(EVKLog::Dbg) << "  wIndex      : 0x" << UsbKeys::Hex(wIndex);
    EVKLog(EVKLog::Dbg) << "  wLength     : 0x" << UsbKeys::Hex(wLength);
    UsbBackend& usb = Backend();
    const bool in = bmRequestType & LIBUSB_ENDPOINT_IN;
    auto* wait = new ControlWait(LIBUSB_CONTROL_SETUP_SIZE + size_t(wLength));
    unsigned char* buffer = wait->buffer.data();
    if (!in && data && wLength) {
        std::memcpy(buffer + LIBUSB_CONTROL_SETUP_SIZE, data, wLength);
        EVKLog line(EVKLog::Dbg);
        line << "  DATA OUT    :";
        for (int i = 0; i < wLength; ++i)
            line << " " << UsbKeys::Hex(data[i]);
    }
    libusb_fill_control_setup(buffer, bmRequestType, bRequest, wValue, wIndex, wLength);
    libusb_transfer* transfer = usb.allocTransfer(0);
    if (!transfer) {
        delete wait;
        return LIBUSB_ERROR_NO_MEM;
    }
    libusb_fill_control_transfer(transfer, handle, buffer, &my_libusb_control_transfer_callback, wait, timeoutMs);
    const int submitted = usb.submitTransfer(transfer);
    if (submitted < 0) {
        usb.freeTransfer(transfer);
        delete wait;
        return submitted;
    }

    int result = 0;
    for (int round = 0; round < kWaitRounds && !Completed(*wait); ++round) {
        timeval timeout = EventRound();
        const int events = usb.handleEventsTimeoutCompleted(&timeout, &wait->completed);
        if (events < 0) {
            result = events;
            break;
        }
    }
    if (!Completed(*wait)) {
        EVKLog(EVKLog::Dbg) << "  Status         : " << int(transfer->status);
        usb.cancelTransfer(transfer);
        for (int round = 0; round < 10 * kWaitRounds && !Completed(*wait); ++round) {
            timeval timeout = EventRound();
            usb.handleEventsTimeoutCompleted(&timeout, &wait->completed);
        }
        // Still not back: the handler frees the transfer whenever it ends.
        if (!Completed(*wait))
            EVKLog(EVKLog::Err) << "USB error: (control transfer) a cancelled request has not ended; left to its completion";
        Release(wait, transfer);
        return result < 0 ? result : LIBUSB_ERROR_TIMEOUT;
    }

    EVKLog(EVKLog::Dbg) << "  actual_length  : " << transfer->actual_length;
    if (transfer->status == LIBUSB_TRANSFER_COMPLETED) {
        result = qBound(0, transfer->actual_length, int(wLength));
        if (in && data && wLength) {
            std::memcpy(data, buffer + LIBUSB_CONTROL_SETUP_SIZE, wLength);
            EVKLog line(EVKLog::Dbg);
            line << "  DATA IN     :";
            for (int i = 0; i < result; ++i)
                line << " 0x" << UsbKeys::Hex(data[i]);
        }
    } else {
        result = StatusError(transfer->status);
    }
    Release(wait, transfer);
    return result;
}

void VORN_libusb::my_libusb_control_transfer_callback(libusb_transfer* transfer)
{
    EVKLog(EVKLog::Dbg) << "  Status         : " << int(transfer->status);
    auto* wait = static_cast<ControlWait*>(transfer->user_data);
    __atomic_store_n(&wait->completed, 1, __ATOMIC_RELEASE);
    Release(wait, transfer);
}

void VORN_libusb::_HIDGetFeature(void* handle, int interfaceNumber, QByteArray& data, int length)
{
    EVKLog(EVKLog::Trc) << "VORN_libusb::_HIDGetFeature";
    if (length < 0 || length > 0xFFFF)
        EVKThrow(QStringLiteral("Invalid length: %1").arg(length));
    QMutexLocker events(&theLibusbEventsMutex);
    libusb_device_handle* device = RequestHandle(handle);
    const int reportId = data.isEmpty() ? 0 : quint8(data.at(0));
    QByteArray buffer(length, '\0');
    const int result = my_libusb_control_transfer(device, UsbRequest::kClassFromInterface, UsbRequest::kGetReport,
                                                  UsbRequest::FeatureReport(reportId), uint16_t(interfaceNumber),
                                                  reinterpret_cast<unsigned char*>(buffer.data()), uint16_t(length),
                                                  UsbRequest::kControlTimeoutMs);
    if (result < 0) {
        EVKLog(EVKLog::Err) << "USB error: (VORN_libusb::_HIDGetFeature) " << UsbBackend::errorText(result);
        EVKThrow(QStringLiteral("USB error: ") + QString::fromLatin1(UsbBackend::errorText(result)));
    }
    data = buffer;
}

void VORN_libusb::_HIDSetFeature(void* handle, int interfaceNumber, const QByteArray& data, int length)
{
    if (length < 0 || length > 0xFFFF)
        EVKThrow(QStringLiteral("Invalid length: %1").arg(length));
    QByteArray buffer(length, '\0');
    std::memcpy(buffer.data(), data.constData(), size_t(qMin(length, data.size())));
    EVKLog(EVKLog::Trc) << "VORN_libusb::_HIDSetFeature";
    QMutexLocker events(&theLibusbEventsMutex);
    libusb_device_handle* device = RequestHandle(handle);
    const int reportId = data.isEmpty() ? 0 : quint8(data.at(0));
    const int result = my_libusb_control_transfer(device, UsbRequest::kClassToInterface, UsbRequest::kSetReport,
                                                  UsbRequest::FeatureReport(reportId), uint16_t(interfaceNumber),
                                                  reinterpret_cast<unsigned char*>(buffer.data()), uint16_t(length),
                                                  UsbRequest::kControlTimeoutMs);
    if (result < 0) {
        EVKLog(EVKLog::Err) << "USB error: (VORN_libusb::_HIDSetFeature) " << UsbBackend::errorText(result);
        EVKThrow(QStringLiteral("USB error: ") + QString::fromLatin1(UsbBackend::errorText(result)));
    }
}
