#pragma once

// Taking a USB device from whatever holds it on this system: open it, detach the kernel drivers
// from its interfaces and reset it, so that it re-enumerates and the transport can claim it.
// The transport's claim (VORN_libusb::OSSpecificClaimDevice) resets devices through this.

#include "vorn/usb/usbbackend.h"

class ClaimDevice
{
public:
    // Pause between two attempts to open the device (1 s); tests shorten it.
    static int theRetryMs;
    static constexpr int kOpenAttempts = 5;
};

// Resets the device the system lists; failures are logged.
void resetDevice(UsbBackend& usb, const SystemUsbDevice& device);
