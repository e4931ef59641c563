// The system's side of the USB transport: its list of USB devices, and the claim that forces
// supported devices to re-enumerate (through libusb: the kernel drivers detached, the device
// reset).

#include "vorn/usb/claimdevice.h"

#include "vorn/settings.h"
#include "vorn/usb/usbkeys.h"
#include "vorn/usb/vorn_libusb.h"

#include "evk/evkcommon/evkfileutils.h"
#include "evk/evkcommon/evklog.h"
#include "evk/evkcommon/evksql.h"

#include <QMutexLocker>

#include <set>
#include <utility>
#include <vector>

int ClaimDevice::theRetryMs = 1000;

namespace {
// The pointer belongs to the list, so the list has to outlive its use. Bus and address name a
// device only until it re-enumerates; a device that has gone meanwhile gives null.
libusb_device* FindDevice(libusb_device** list, ssize_t count, UsbBackend& usb, const SystemUsbDevice& device)
{
    for (ssize_t i = 0; i < count; ++i) {
        if (usb.getBusNumber(list[i]) == device.busNumber && usb.getDeviceAddress(list[i]) == device.deviceAddress)
            return list[i];
    }
    return nullptr;
}

// The kernel drivers let go of every interface of the device's active configuration.
void DetachDrivers(UsbBackend& usb, libusb_device* device, libusb_device_handle* handle)
{
    libusb_config_descriptor* config = nullptr;
    if (usb.getActiveConfigDescriptor(device, &config) < 0 || !config)
        return;
    for (int i = 0; i < config->bNumInterfaces; ++i) {
        const int result = usb.detachKernelDriver(handle, i);
        // No driver attached, or a platform that cannot detach, is an ordinary answer and stays
        // unlogged. Other failures are logged and the loop goes on, because the reset is tried in
        // either case.
        if (result < 0 && result != LIBUSB_ERROR_NOT_FOUND && result != LIBUSB_ERROR_NOT_SUPPORTED)
            EVKLog(EVKLog::Dbg) << "Interface " << i << " keeps its driver: " << UsbBackend::errorText(result);
    }
    usb.freeConfigDescriptor(config);
}
}

void resetDevice(UsbBackend& usb, const SystemUsbDevice& device)
{
    EVKLog(EVKLog::Dbg) << "Resetting a device";
    libusb_device** list = nullptr;
    const ssize_t count = usb.getDeviceList(&list);
    // A failed listing gives a negative count, so the list is searched only when the count is
    // positive; failure and absence end the same way.
    libusb_device* target = count > 0 ? FindDevice(list, count, usb, device) : nullptr;
    if (!target) {
        EVKLog(EVKLog::Err) << "Error: no libusb device at bus " << device.busNumber << " address " << device.deviceAddress;
        usb.freeDeviceList(list, 1);
        return;
    }
    libusb_device_handle* handle = nullptr;
    int opened = LIBUSB_ERROR_OTHER;
    // Each failed attempt is followed by a pause, so with 5 attempts and 1000 ms a device that
    // stays busy blocks the caller for about 5 seconds before the error is logged.
    for (int attempt = 1; attempt <= ClaimDevice::kOpenAttempts; ++attempt) {
        opened = usb.open(target, &handle);
        if (opened == LIBUSB_SUCCESS)
            break;
        EVKLog(EVKLog::Dbg) << "waiting before trying again";
        EVKSleep(ClaimDevice::theRetryMs);
    }
    if (opened != LIBUSB_SUCCESS) {
        if (opened == LIBUSB_ERROR_BUSY || opened == LIBUSB_ERROR_ACCESS)
            EVKLog(EVKLog::Err) << "Error: USBDeviceOpenSeize failed; cannot get exclusive access";
        else
            EVKLog(EVKLog::Err) << "Error: USBDeviceOpenSeize failed, error code " << UsbBackend::errorText(opened);
        usb.freeDeviceList(list, 1);
        return;
    }
    DetachDrivers(usb, target, handle);
    // "Not found" afterwards means the device re-enumerated, which is what was asked.
    const int reset = usb.resetDevice(handle);
    if (reset < 0 && reset != LIBUSB_ERROR_NOT_FOUND)
        EVKLog(EVKLog::Err) << "Error: the USB reset (libusb_reset_device) failed, error code " << UsbBackend::errorText(reset);
    usb.close(handle);
    usb.freeDeviceList(list, 1);
}

void VORN_libusb::EnumerateAttached()
{
    EVKLog(EVKLog::Trc) << "EnumerateAttached()";
    const QList<SystemUsbDevice> devices = Backend().systemDevices();
    std::vector<QString> connected;
    // Two devices of the same model give two entries in connected but one in observed, which is a
    // set of id pairs.
    std::set<std::pair<int, int>> observed;
    for (const SystemUsbDevice& device : devices) {
        const QString text = UsbKeys::Ids(device.vendorId, device.productId);
        connected.push_back(text);
        observed.insert({device.vendorId, device.productId});
        EVKLog(EVKLog::Trc) << "EnumerateAttached() ENUM " << text;
    }
    // Replaced in one step: a reader never sees the list emptied halfway through a pass.
    QMutexLocker lock(&theDeviceListMutex);
    // The system was asked before the lock was taken, so readers wait only for two swaps. The old
    // contents are freed after the unlock, as lock is destroyed before the locals declared above
    // it.
    theConnectedUSBDevices.swap(connected);
    theOSXObservedDevices.swap(observed);
}

void VORN_libusb::OSSpecificClaimDevice(unsigned short vid, unsigned short pid)
{
    EVKLog(EVKLog::Trc) << "OSSpecificClaimDevice vid: " << vid << " pid: " << pid;
    UsbBackend& usb = Backend();
    // A snapshot from before the first reset: devices that re-enumerate during the loop are not
    // added to it, so each listed entry is reset at most once.
    const QList<SystemUsbDevice> devices = usb.systemDevices();
    USBAttach(false);
    for (const SystemUsbDevice& device : devices) {
        const int v = device.vendorId;
        const int p = device.productId;
        EVKLog(EVKLog::Trc) << "OSSpecificClaimDevice ENUM vid: " << v << " pid: " << p;
        // A vid of 0 means every supported device and ignores pid; otherwise both ids must match
        // exactly and the supported list is not consulted. Called with 0 and 0 it resets the
        // devices found in theSupportedVidPid, with 0x1234 and 0x0001 only that model.
        const bool wanted = vid == 0 ? theSupportedVidPid.count({v, p}) > 0 : v == vid && p == pid;
        if (!wanted)
            continue;
        EVKLog(EVKLog::Dbg) << "OSSpecificClaimDevice RESET vid: " << v << " pid: " << p;
        resetDevice(usb, device);
    }
    USBAttach(true);
    EVKSql sql(EVKNODE(0, QString()));
    QString delay = Settings::GetControllerSetting(sql, QStringLiteral("0"), QStringLiteral("usb.enum_delay_after_force_claim"));
    // An empty setting counts as 5; a text that is not a whole number becomes 0 in toInt below.
    if (delay.isEmpty())
        delay = QStringLiteral("5");
    EVKLog(EVKLog::Dbg) << "Calling TriggerEnumeration(" << delay << ")";
    TriggerEnumeration(delay.toInt());
}
