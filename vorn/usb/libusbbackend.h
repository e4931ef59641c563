#pragma once

// The backend that is libusb itself, on its default context, with the system's device list
// read from sysfs.

#include "vorn/usb/usbbackend.h"

#include <QString>

#include <atomic>

class LibusbBackend : public UsbBackend
{
public:
    // Where Linux lists its USB devices, one folder each.
    static const char* const kSysfsDevices;

    // The devices of a sysfs folder: its entries with idVendor and idProduct files (interfaces
    // have neither); unreadable or missing folders give none.
    static QList<SystemUsbDevice> ReadSysfsDevices(const QString& folder);

    // Until init() succeeds every call fails (or does nothing): libusb must not be reached
    // without its context.
    int init() override;
    void exit() override;
    bool hasHotplug() override;

    ssize_t getDeviceList(libusb_device*** list) override;
    void freeDeviceList(libusb_device** list, int unrefDevices) override;
    int getDeviceDescriptor(libusb_device* device, libusb_device_descriptor* descriptor) override;
    uint8_t getBusNumber(libusb_device* device) override;
    uint8_t getDeviceAddress(libusb_device* device) override;
    int getPortNumbers(libusb_device* device, uint8_t* ports, int length) override;
    int getActiveConfigDescriptor(libusb_device* device, libusb_config_descriptor** config) override;
    int getConfigDescriptor(libusb_device* device, uint8_t index, libusb_config_descriptor** config) override;
    void freeConfigDescriptor(libusb_config_descriptor* config) override;

    int open(libusb_device* device, libusb_device_handle** handle) override;
    void close(libusb_device_handle* handle) override;
    int getConfiguration(libusb_device_handle* handle, int* configuration) override;
    int setConfiguration(libusb_device_handle* handle, int configuration) override;
    int getStringDescriptorAscii(libusb_device_handle* handle, uint8_t index, unsigned char* data, int length) override;
    int detachKernelDriver(libusb_device_handle* handle, int interfaceNumber) override;
    int claimInterface(libusb_device_handle* handle, int interfaceNumber) override;
    int releaseInterface(libusb_device_handle* handle, int interfaceNumber) override;
    int setInterfaceAltSetting(libusb_device_handle* handle, int interfaceNumber, int alternateSetting) override;
    int clearHalt(libusb_device_handle* handle, unsigned char endpoint) override;
    int resetDevice(libusb_device_handle* handle) override;
    int interruptTransfer(libusb_device_handle* handle, unsigned char endpoint, unsigned char* data, int length,
                          int* transferred, unsigned int timeoutMs) override;

    libusb_transfer* allocTransfer(int isoPackets) override;
    void freeTransfer(libusb_transfer* transfer) override;
    int submitTransfer(libusb_transfer* transfer) override;
    int cancelTransfer(libusb_transfer* transfer) override;
    int handleEventsTimeout(timeval* timeout) override;
    int handleEventsTimeoutCompleted(timeval* timeout, int* completed) override;

    QList<SystemUsbDevice> systemDevices() override;

private:
    std::atomic<bool> theReady{false};
};
