#include "vorn/usb/libusbbackend.h"

#include <QDir>
#include <QFile>
#include <QThread>

const char* const LibusbBackend::kSysfsDevices = "/sys/bus/usb/devices";

namespace {
// The number a sysfs attribute file holds, in the given base; -1 when it cannot be read.
int ReadAttribute(const QString& folder, const char* name, int base)
{
    QFile file(folder + QLatin1Char('/') + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    bool ok = false;
    const int value = QString::fromLatin1(file.read(32)).trimmed().toInt(&ok, base);
    return ok ? value : -1;
}

int TimeoutMs(const timeval* timeout)
{
    return timeout ? int(timeout->tv_sec * 1000 + timeout->tv_usec / 1000) : 1000;
}
}

QList<SystemUsbDevice> LibusbBackend::ReadSysfsDevices(const QString& folder)
{
    QList<SystemUsbDevice> devices;
    const QDir dir(folder);
    for (const QString& entry : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString path = dir.filePath(entry);
        SystemUsbDevice device;
        device.vendorId = ReadAttribute(path, "idVendor", 16);
        device.productId = ReadAttribute(path, "idProduct", 16);
        if (device.vendorId < 0 || device.productId < 0)
            continue;
        device.busNumber = ReadAttribute(path, "busnum", 10);
        device.deviceAddress = ReadAttribute(path, "devnum", 10);
        devices.append(device);
    }
    return devices;
}

int LibusbBackend::init()
{
    const int result = libusb_init(nullptr);
    theReady = result == LIBUSB_SUCCESS;
    return result;
}

void LibusbBackend::exit()
{
    if (theReady.exchange(false))
        libusb_exit(nullptr);
}

bool LibusbBackend::hasHotplug()
{
    return libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG) != 0;
}

ssize_t LibusbBackend::getDeviceList(libusb_device*** list)
{
    if (!theReady) {
        *list = nullptr;
        return LIBUSB_ERROR_NO_DEVICE;
    }
    return libusb_get_device_list(nullptr, list);
}

void LibusbBackend::freeDeviceList(libusb_device** list, int unrefDevices)
{
    if (list)
        libusb_free_device_list(list, unrefDevices);
}

int LibusbBackend::getDeviceDescriptor(libusb_device* device, libusb_device_descriptor* descriptor)
{
    return libusb_get_device_descriptor(device, descriptor);
}

uint8_t LibusbBackend::getBusNumber(libusb_device* device)
{
    return libusb_get_bus_number(device);
}

uint8_t LibusbBackend::getDeviceAddress(libusb_device* device)
{
    return libusb_get_device_address(device);
}

int LibusbBackend::getPortNumbers(libusb_device* device, uint8_t* ports, int length)
{
    return libusb_get_port_numbers(device, ports, length);
}

int LibusbBackend::getActiveConfigDescriptor(libusb_device* device, libusb_config_descriptor** config)
{
    return libusb_get_active_config_descriptor(device, config);
}

int LibusbBackend::getConfigDescriptor(libusb_device* device, uint8_t index, libusb_config_descriptor** config)
{
    return libusb_get_config_descriptor(device, index, config);
}

void LibusbBackend::freeConfigDescriptor(libusb_config_descriptor* config)
{
    libusb_free_config_descriptor(config);
}

int LibusbBackend::open(libusb_device* device, libusb_device_handle** handle)
{
    return libusb_open(device, handle);
}

void LibusbBackend::close(libusb_device_handle* handle)
{
    libusb_close(handle);
}

int LibusbBackend::getConfiguration(libusb_device_handle* handle, int* configuration)
{
    return libusb_get_configuration(handle, configuration);
}

int LibusbBackend::setConfiguration(libusb_device_handle* handle, int configuration)
{
    return libusb_set_configuration(handle, configuration);
}

int LibusbBackend::getStringDescriptorAscii(libusb_device_handle* handle, uint8_t index, unsigned char* data, int length)
{
    return libusb_get_string_descriptor_ascii(handle, index, data, length);
}

int LibusbBackend::detachKernelDriver(libusb_device_handle* handle, int interfaceNumber)
{
    return libusb_detach_kernel_driver(handle, interfaceNumber);
}

int LibusbBackend::claimInterface(libusb_device_handle* handle, int interfaceNumber)
{
    return libusb_claim_interface(handle, interfaceNumber);
}

int LibusbBackend::releaseInterface(libusb_device_handle* handle, int interfaceNumber)
{
    return libusb_release_interface(handle, interfaceNumber);
}

int LibusbBackend::setInterfaceAltSetting(libusb_device_handle* handle, int interfaceNumber, int alternateSetting)
{
    return libusb_set_interface_alt_setting(handle, interfaceNumber, alternateSetting);
}

int LibusbBackend::clearHalt(libusb_device_handle* handle, unsigned char endpoint)
{
    return libusb_clear_halt(handle, endpoint);
}

int LibusbBackend::resetDevice(libusb_device_handle* handle)
{
    return libusb_reset_device(handle);
}

int LibusbBackend::interruptTransfer(libusb_device_handle* handle, unsigned char endpoint, unsigned char* data,
                                     int length, int* transferred, unsigned int timeoutMs)
{
    return libusb_interrupt_transfer(handle, endpoint, data, length, transferred, timeoutMs);
}

libusb_transfer* LibusbBackend::allocTransfer(int isoPackets)
{
    return libusb_alloc_transfer(isoPackets);
}

void LibusbBackend::freeTransfer(libusb_transfer* transfer)
{
    libusb_free_transfer(transfer);
}

int LibusbBackend::submitTransfer(libusb_transfer* transfer)
{
    return libusb_submit_transfer(transfer);
}

int LibusbBackend::cancelTransfer(libusb_transfer* transfer)
{
    return libusb_cancel_transfer(transfer);
}

// Without a context there are no events: the wait alone keeps the caller's pace.
int LibusbBackend::handleEventsTimeout(timeval* timeout)
{
    if (!theReady) {
        QThread::msleep(ulong(TimeoutMs(timeout)));
        return LIBUSB_SUCCESS;
    }
    return libusb_handle_events_timeout(nullptr, timeout);
}

int LibusbBackend::handleEventsTimeoutCompleted(timeval* timeout, int* completed)
{
    if (!theReady) {
        QThread::msleep(ulong(TimeoutMs(timeout)));
        return LIBUSB_SUCCESS;
    }
    return libusb_handle_events_timeout_completed(nullptr, timeout, completed);
}

QList<SystemUsbDevice> LibusbBackend::systemDevices()
{
    return ReadSysfsDevices(QString::fromLatin1(kSysfsDevices));
}
