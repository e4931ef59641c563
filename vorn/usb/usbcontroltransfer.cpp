// Synchronous control transfers built on libusb's asynchronous ones, so that the calling thread
// handles events while it waits (completions of the readers may then run on it), and the HID
// feature-report requests of the API.

#include "vorn/usb/usbbackend.h"
#include "vorn/usb/vorn_libusb.h"

#include "evk/evkcommon/evkerror.h"
#include "evk/evkcommon/evklog.h"

#include <QMutexLocker>

#include <cstring>
#include <vector>

namespace {
enum : int { kErr = 0x04, kDbg = 0x08, kTrc = 0x10 };

const int kWaitRounds = 10;
const unsigned kFeatureTimeoutMs = 2000;

QString Hex(int value)
{
    return QString::number(value, 16);
}

// The completion flag is set on whichever thread handles the events and read on this one.
bool Completed(const int& flag)
{
    return __atomic_load_n(&flag, __ATOMIC_ACQUIRE) != 0;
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
    const int ms = VORN_libusb::theEventTimeoutMs;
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
    EVKLog(kDbg) << "libusb_control_transfer";
    EVKLog(kDbg) << "  request_type: 0x" << Hex(bmRequestType);
    EVKLog(kDbg) << "  bRequest    : 0x" << Hex(bRequest);
    EVKLog(kDbg) << "  wValue      : 0x" << Hex(wValue);
    EVKLog(kDbg) << "  wIndex      : 0x" << Hex(wIndex);
    EVKLog(kDbg) << "  wLength     : 0x" << Hex(wLength);
    UsbBackend& usb = Backend();
    const bool in = bmRequestType & LIBUSB_ENDPOINT_IN;
    // On the heap: a transfer that never comes back keeps its buffer.
    auto* buffer = new std::vector<unsigned char>(LIBUSB_CONTROL_SETUP_SIZE + size_t(wLength), 0);
    if (!in && data && wLength) {
        std::memcpy(buffer->data() + LIBUSB_CONTROL_SETUP_SIZE, data, wLength);
        EVKLog line(kDbg);
        line << "  DATA OUT    :";
        for (int i = 0; i < wLength; ++i)
            line << " " << Hex(data[i]);
    }
    libusb_fill_control_setup(buffer->data(), bmRequestType, bRequest, wValue, wIndex, wLength);
    libusb_transfer* transfer = usb.allocTransfer(0);
    if (!transfer) {
        delete buffer;
        return LIBUSB_ERROR_NO_MEM;
    }
    int completed = 0;
    libusb_fill_control_transfer(transfer, handle, buffer->data(), &my_libusb_control_transfer_callback, &completed, timeoutMs);
    const int submitted = usb.submitTransfer(transfer);
    if (submitted < 0) {
        usb.freeTransfer(transfer);
        delete buffer;
        return submitted;
    }

    int result = 0;
    for (int round = 0; round < kWaitRounds && !Completed(completed); ++round) {
        timeval wait = EventRound();
        const int events = usb.handleEventsTimeoutCompleted(&wait, &completed);
        if (events < 0) {
            result = events;
            break;
        }
    }
    if (!Completed(completed)) {
        EVKLog(kDbg) << "  Status         : " << int(transfer->status);
        usb.cancelTransfer(transfer);
        // The transfer and its buffer stay until libusb is done with them.
        for (int round = 0; round < 10 * kWaitRounds && !Completed(completed); ++round) {
            timeval wait = EventRound();
            usb.handleEventsTimeoutCompleted(&wait, &completed);
        }
        if (!Completed(completed))
            return result < 0 ? result : LIBUSB_ERROR_TIMEOUT;
        usb.freeTransfer(transfer);
        delete buffer;
        return result < 0 ? result : LIBUSB_ERROR_TIMEOUT;
    }

    EVKLog(kDbg) << "  actual_length  : " << transfer->actual_length;
    if (transfer->status == LIBUSB_TRANSFER_COMPLETED) {
        result = qBound(0, transfer->actual_length, int(wLength));
        if (in && data && wLength) {
            std::memcpy(data, buffer->data() + LIBUSB_CONTROL_SETUP_SIZE, wLength);
            EVKLog line(kDbg);
            line << "  DATA IN     :";
            for (int i = 0; i < result; ++i)
                line << " 0x" << Hex(data[i]);
        }
    } else {
        result = StatusError(transfer->status);
    }
    usb.freeTransfer(transfer);
    delete buffer;
    return result;
}

void VORN_libusb::my_libusb_control_transfer_callback(libusb_transfer* transfer)
{
    EVKLog(kDbg) << "  Status         : " << int(transfer->status);
    __atomic_store_n(static_cast<int*>(transfer->user_data), 1, __ATOMIC_RELEASE);
}

void VORN_libusb::_HIDGetFeature(void* handle, int interfaceNumber, QByteArray& data, int length)
{
    EVKLog(kTrc) << "VORN_libusb::_HIDGetFeature";
    if (length < 0 || length > 0xFFFF)
        EVKThrow(QStringLiteral("Invalid length: %1").arg(length));
    QMutexLocker events(&theLibusbEventsMutex);
    libusb_device_handle* device = RequestHandle(handle);
    const int reportId = data.isEmpty() ? 0 : quint8(data.at(0));
    QByteArray buffer(length, '\0');
    const int result = my_libusb_control_transfer(device, 0xA1, 0x01, uint16_t(0x0300 + reportId), uint16_t(interfaceNumber),
                                                  reinterpret_cast<unsigned char*>(buffer.data()), uint16_t(length),
                                                  kFeatureTimeoutMs);
    if (result < 0) {
        EVKLog(kErr) << "USB error: (VORN_libusb::_HIDGetFeature) " << UsbBackend::errorText(result);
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
    EVKLog(kTrc) << "VORN_libusb::_HIDSetFeature";
    QMutexLocker events(&theLibusbEventsMutex);
    libusb_device_handle* device = RequestHandle(handle);
    const int reportId = data.isEmpty() ? 0 : quint8(data.at(0));
    const int result = my_libusb_control_transfer(device, 0x21, 0x09, uint16_t(0x0300 + reportId), uint16_t(interfaceNumber),
                                                  reinterpret_cast<unsigned char*>(buffer.data()), uint16_t(length),
                                                  kFeatureTimeoutMs);
    if (result < 0) {
        EVKLog(kErr) << "USB error: (VORN_libusb::_HIDSetFeature) " << UsbBackend::errorText(result);
        EVKThrow(QStringLiteral("USB error: ") + QString::fromLatin1(UsbBackend::errorText(result)));
    }
}
