#pragma once

// The USB host as the transport sees it: the libusb calls it makes, one virtual function each
// with libusb's own arguments, types and error codes, plus the list of devices the system
// reports. The daemon uses LibusbBackend; tests put a scripted host in its place. Devices,
// handles and transfers are libusb's types; a backend that is not libusb gives out its own
// objects behind those pointers, and only it may look inside them.

#include <QList>

#include <libusb-1.0/libusb.h>

// A USB device as the system lists it (the Linux sysfs entry).
struct SystemUsbDevice
{
    int vendorId = 0;
    int productId = 0;
    int busNumber = 0;
    int deviceAddress = 0;
};

class UsbBackend
{
public:
    virtual ~UsbBackend() = default;

    // The default context, as libusb_init(NULL) and libusb_exit(NULL).
    virtual int init() = 0;
    virtual void exit() = 0;
    virtual bool hasHotplug() = 0;

    virtual ssize_t getDeviceList(libusb_device*** list) = 0;
    virtual void freeDeviceList(libusb_device** list, int unrefDevices) = 0;
    virtual int getDeviceDescriptor(libusb_device* device, libusb_device_descriptor* descriptor) = 0;
    virtual uint8_t getBusNumber(libusb_device* device) = 0;
    virtual uint8_t getDeviceAddress(libusb_device* device) = 0;
    virtual int getPortNumbers(libusb_device* device, uint8_t* ports, int length) = 0;
    virtual int getActiveConfigDescriptor(libusb_device* device, libusb_config_descriptor** config) = 0;
    virtual int getConfigDescriptor(libusb_device* device, uint8_t index, libusb_config_descriptor** config) = 0;
    virtual void freeConfigDescriptor(libusb_config_descriptor* config) = 0;

    virtual int open(libusb_device* device, libusb_device_handle** handle) = 0;
    virtual void close(libusb_device_handle* handle) = 0;
    virtual int getConfiguration(libusb_device_handle* handle, int* configuration) = 0;
    virtual int setConfiguration(libusb_device_handle* handle, int configuration) = 0;
    virtual int getStringDescriptorAscii(libusb_device_handle* handle, uint8_t index, unsigned char* data, int length) = 0;
    virtual int detachKernelDriver(libusb_device_handle* handle, int interfaceNumber) = 0;
    virtual int claimInterface(libusb_device_handle* handle, int interfaceNumber) = 0;
    virtual int releaseInterface(libusb_device_handle* handle, int interfaceNumber) = 0;
    virtual int setInterfaceAltSetting(libusb_device_handle* handle, int interfaceNumber, int alternateSetting) = 0;
    virtual int clearHalt(libusb_device_handle* handle, unsigned char endpoint) = 0;
    virtual int resetDevice(libusb_device_handle* handle) = 0;
    virtual int interruptTransfer(libusb_device_handle* handle, unsigned char endpoint, unsigned char* data, int length,
                                  int* transferred, unsigned int timeoutMs) = 0;

    virtual libusb_transfer* allocTransfer(int isoPackets) = 0;
    virtual void freeTransfer(libusb_transfer* transfer) = 0;
    virtual int submitTransfer(libusb_transfer* transfer) = 0;
    virtual int cancelTransfer(libusb_transfer* transfer) = 0;
    // Completion handlers run inside these, on the calling thread, one thread at a time.
    virtual int handleEventsTimeout(timeval* timeout) = 0;
    virtual int handleEventsTimeoutCompleted(timeval* timeout, int* completed) = 0;

    // Every USB device the system reports, hubs included; empty where it lists none.
    virtual QList<SystemUsbDevice> systemDevices() = 0;

    // libusb's text for an error code.
    static const char* errorText(int code);

    // The process's backend: a test's, else libusb.
    static UsbBackend& instance();
    // A null backend restores libusb. The caller keeps ownership.
    static void setInstance(UsbBackend* backend);
};
