#include "vorn/usb/usbbackend.h"

#include "vorn/usb/libusbbackend.h"

#include <atomic>

namespace {
std::atomic<UsbBackend*> theOverride{nullptr};
}

const char* UsbBackend::errorText(int code)
{
    return libusb_strerror(code);
}

UsbBackend& UsbBackend::instance()
{
    static LibusbBackend theLibusb;
    UsbBackend* backend = theOverride.load();
    return backend ? *backend : theLibusb;
}

void UsbBackend::setInstance(UsbBackend* backend)
{
    theOverride.store(backend);
}
