// One enumeration pass of the USB transport, on the event thread: list the devices, force the
// supported ones that only the system sees to re-enumerate, open, probe and configure every
// supported device at a location without readers, claim its interfaces (usbinterfacesetup.cpp
// makes their readers), cancel what vanished and hand the new readers to the primary thread.

#include "vorn/usb/noreenter.h"
#include "vorn/usb/usbbackend.h"
#include "vorn/usb/usbkeys.h"
#include "vorn/usb/usbpassdevice.h"
#include "vorn/usb/usbreader.h"
#include "vorn/usb/usbrequest.h"
#include "vorn/usb/vorn_libusb.h"

#include "evk/evkcommon/evkerror.h"
#include "evk/evkcommon/evklog.h"
#include "platform/pathmapper.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QMutexLocker>

#include <vector>

namespace {
// The fixed places of the probe: a HID class descriptor right behind the first interface
// descriptor, and its report-descriptor length.
const int kClassDescriptorAt = 18;
const int kReportLengthAt = 25;

QString Ids(const libusb_device_descriptor& d)
{
    return UsbKeys::Ids(d.idVendor, d.idProduct);
}

// Frees the device list, unreferencing the devices, when the pass leaves.
class DeviceList
{
public:
    explicit DeviceList(UsbBackend& usb)
        : usb(usb)
    {
        count = usb.getDeviceList(&list);
        if (count < 0) {
            EVKLog(EVKLog::Err) << "USB error: (get device list) " << UsbBackend::errorText(int(count));
            count = 0;
            list = nullptr;
        }
    }
    ~DeviceList() { usb.freeDeviceList(list, 1); }
    DeviceList(const DeviceList&) = delete;
    DeviceList& operator=(const DeviceList&) = delete;

    UsbBackend& usb;
    libusb_device** list = nullptr;
    ssize_t count = 0;
};

// A string descriptor as ASCII: empty without an index; an error line when it cannot be read.
QString ReadString(libusb_device_handle* handle, uint8_t index, const char* errorText)
{
    if (index == 0)
        return QString();
    unsigned char text[1024] = {};
    const int length = VORN_libusb::Backend().getStringDescriptorAscii(handle, index, text, int(sizeof text) - 1);
    if (length < 0) {
        EVKLog(EVKLog::Err) << errorText << UsbBackend::errorText(length);
        return QString();
    }
    return QString::fromLatin1(reinterpret_cast<const char*>(text), qstrnlen(reinterpret_cast<const char*>(text), size_t(length)));
}
}

void VORN_libusb::OnEnumerateConnected()
{
    if (theTerminated)
        return;
    NoReenter guard;
    if (guard.Count() > 1)
        return;
    QMutexLocker enumActive(&theMutexEnumActive);
    if (!theAttached)
        return;
    {
        QMutexLocker lock(&enumStartMutex);
        enumStartTime = QDateTime::currentDateTime();
    }
    const QString marker = PathMapper::map(QString::fromLatin1(kStallMarker));
    if (QFile::exists(marker)) {
        QFile::remove(marker);
        // Woken early only by Terminate.
        QMutexLocker lock(&theNewReadersMutex);
        QDeadlineTimer deadline(StallMarkerSleepMs());
        while (!theTerminated && !deadline.hasExpired())
            theNewReadersWait.wait(&theNewReadersMutex, deadline);
        if (theTerminated)
            return;
    }

    DeviceList devices(Backend());
    // Said once each time the bus turns out empty, not at every pass.
    const bool none = devices.count == 0;
    if (none != reportedNoDevices) {
        reportedNoDevices = none;
        if (none)
            EVKLog(EVKLog::Always) << "USB: libusb reports no USB devices";
    }
    EnumerateAttached();
    std::map<QString, libusb_device_handle*> previous;
    {
        QMutexLocker lock(&theMutex);
        for (const auto& [location, entry] : openLocations)
            previous[location] = entry.second;
    }
    CompareWithSystem(devices.list, devices.count);

    EVKLog(EVKLog::Trc) << "Enumerating devices";
    int ordinal = 0;
    RDRLIST newReaders;
    for (ssize_t i = 0; i < devices.count && !theTerminated; ++i) {
        // One device's failure (a settings lookup, say) leaves the others to this pass.
        try {
            EnumerateDevice(devices.list[i], ordinal, previous, newReaders);
        } catch (const EVKError& error) {
            EVKLog(EVKLog::Err) << "USB error: (enumerating a device) " << QString(error);
        }
    }
    CancelVanished(previous);
    HandOver(newReaders);
    EVKLog(EVKLog::Trc) << "Enumeration ends";
}

void VORN_libusb::CompareWithSystem(libusb_device** list, ssize_t count)
{
    EVKLog(EVKLog::Trc) << "Enumerating all devices for comparison with sysfs";
    for (ssize_t i = 0; i < count; ++i) {
        libusb_device_descriptor descriptor{};
        if (Backend().getDeviceDescriptor(list[i], &descriptor) < 0) {
            EVKLog(EVKLog::Trc) << "Can't get dev descriptor; treat as not there";
            continue;
        }
        theOSXObservedDevices.erase({descriptor.idVendor, descriptor.idProduct});
    }
    const std::set<std::pair<int, int>> unseen = theOSXObservedDevices;
    for (const auto& [vid, pid] : unseen) {
        const QString ids = UsbKeys::Ids(vid, pid);
        EVKLog(EVKLog::Trc) << "sysfs lists a device not reported by libusb " << ids;
        if (!matchKeys.count(UsbKeys::MatchKey(vid, pid)))
            continue;
        EVKLog(EVKLog::Trc) << ids << " is supported by this VORN package";
        OSSpecificClaimDevice(static_cast<unsigned short>(vid), static_cast<unsigned short>(pid));
    }
}

void VORN_libusb::EnumerateDevice(libusb_device* device, int& ordinal, std::map<QString, libusb_device_handle*>& previous,
                                  RDRLIST& newReaders)
{
    UsbPassDevice pass(device);
    if (!MatchSupported(pass) || !TakeNewLocation(pass, previous))
        return;
    pass.ReadSettings();
    if (!OpenDevice(pass, ordinal))
        return;
    DoUSBMacro(pass.handle, pass.controllerId, QStringLiteral("before_probe"));
    if (!ProbeDevice(pass) || !SelectConfiguration(pass) || !ReadStrings(pass))
        return;
    if (pass.disableRemoteWakeup)
        ClearRemoteWakeup(pass);
    pass.selectionRule = pass.Setting(QStringLiteral("hid.report_descriptor.selection_rule"));
    SetUpInterfaces(pass, newReaders);
}

// Reads the device descriptor and finds the controller of its ids (then of its ids and BCD).
bool VORN_libusb::MatchSupported(UsbPassDevice& pass)
{
    const libusb_device_descriptor& d = pass.descriptor;
    if (Backend().getDeviceDescriptor(pass.device, &pass.descriptor) < 0) {
        EVKLog(EVKLog::Trc) << "Can't get dev descriptor; treat as not there";
        return false;
    }
    EVKLog(EVKLog::Trc) << "Found " << Ids(d) << " BCD:0x" << UsbKeys::Hex(d.bcdDevice);

    QString key = UsbKeys::MatchKey(d.idVendor, d.idProduct);
    EVKLog(EVKLog::Trc) << "Looking for key " << key;
    auto match = matchKeys.find(key);
    if (match == matchKeys.end()) {
        key = UsbKeys::QualifiedMatchKey(d.idVendor, d.idProduct, d.bcdDevice);
        EVKLog(EVKLog::Trc) << "Looking for key " << key;
        match = matchKeys.find(key);
    }
    if (match == matchKeys.end()) {
        EVKLog(EVKLog::Trc) << "Key not found";
        return false;
    }
    EVKLog(EVKLog::Trc) << Ids(d) << " BCD:0x" << UsbKeys::Hex(d.bcdDevice) << " is supported by this VORN package";
    pass.controllerId = match->second;
    return true;
}

// The device's bus location; false for a location that is connected already, which stays.
bool VORN_libusb::TakeNewLocation(UsbPassDevice& pass, std::map<QString, libusb_device_handle*>& previous)
{
    UsbBackend& usb = Backend();
    uint8_t ports[16] = {};
    const int depth = usb.getPortNumbers(pass.device, ports, int(sizeof ports));
    QList<int> path;
    for (int i = 0; i < depth; ++i)
        path.append(ports[i]);
    pass.location = UsbKeys::Location(usb.getBusNumber(pass.device), path);
    EVKLog(EVKLog::Trc) << "USB location " << pass.location;
    QMutexLocker lock(&theMutex);
    if (!openLocations.count(pass.location))
        return true;
    EVKLog(EVKLog::Trc) << "Location already connected";
    previous.erase(pass.location);
    return false;
}

// Opens the device and takes the pass's reference on its handle; a device that cannot be
// opened is claimed from whatever holds it.
bool VORN_libusb::OpenDevice(UsbPassDevice& pass, int& ordinal)
{
    const int opened = Backend().open(pass.device, &pass.handle);
    pass.ordinal = ++ordinal;
    if (opened < 0) {
        EVKLog(EVKLog::Err) << "USB error: (open) " << UsbBackend::errorText(opened);
        pass.handle = nullptr;
        OSSpecificClaimDevice(pass.descriptor.idVendor, pass.descriptor.idProduct);
        return false;
    }
    ReferenceHandle(pass.handle, __LINE__);
    pass.referenced = true;
    return true;
}

// Configuration 1 made active where it is not, and its descriptor read (the active one, else
// that of index 0). False: the device was given up.
bool VORN_libusb::SelectConfiguration(UsbPassDevice& pass)
{
    UsbBackend& usb = Backend();
    int active = -1;
    if (usb.getConfiguration(pass.handle, &active) < 0)
        active = -1;
    if (active != 1) {
        EVKLog(EVKLog::Trc) << "USB warning: active configuration " << active << " != desired (1), will try to set 1";
        const int set = usb.setConfiguration(pass.handle, 1);
        if (set < 0)
            EVKLog(EVKLog::Trc) << "USB warning: (set configuration failed; will try active then index zero) "
                                << UsbBackend::errorText(set);
    }
    int got = usb.getActiveConfigDescriptor(pass.device, &pass.config);
    if (got < 0) {
        EVKLog(EVKLog::Dbg) << "USB warning: (get config active descriptor; failed will try index zero) " << UsbBackend::errorText(got);
        pass.config = nullptr;
        got = usb.getConfigDescriptor(pass.device, 0, &pass.config);
        if (got < 0) {
            pass.config = nullptr;
            EVKLog(EVKLog::Err) << "USB error: (get config descriptor) " << UsbBackend::errorText(got);
            GiveUp(pass);
            return false;
        }
    }
    EVKLog(EVKLog::Trc) << "Configuration has " << pass.config->bNumInterfaces << " interfaces ";
    return true;
}

// A failure is logged only: the device works without it.
void VORN_libusb::ClearRemoteWakeup(UsbPassDevice& pass)
{
    EVKLog(EVKLog::Trc) << "Issuing clear feature remote wakeup";
    const int cleared = my_libusb_control_transfer(pass.handle, UsbRequest::kToDevice, UsbRequest::kClearFeature,
                                                   UsbRequest::kRemoteWakeup, 0, nullptr, 0, UsbRequest::kControlTimeoutMs);
    if (cleared < 0)
        EVKLog(EVKLog::Err) << "USB error: (clear feature remote wakeup) " << UsbBackend::errorText(cleared);
}

// Device and configuration descriptors, configuration 1, SET_IDLE and one read of the report
// descriptor of interface 0. False: the device was given up.
bool VORN_libusb::ProbeDevice(UsbPassDevice& pass)
{
    libusb_device_handle* handle = pass.handle;
    unsigned char device[18] = {};
    if (my_libusb_control_transfer(handle, UsbRequest::kFromDevice, UsbRequest::kGetDescriptor, UsbRequest::kDeviceDescriptor,
                                   0, device, sizeof device, UsbRequest::kControlTimeoutMs) < 0) {
        GiveUp(pass);
        return false;
    }
    std::vector<unsigned char> head(40, 0);
    const int headLength = my_libusb_control_transfer(handle, UsbRequest::kFromDevice, UsbRequest::kGetDescriptor,
                                                      UsbRequest::kConfigurationDescriptor, 0, head.data(), 40, UsbRequest::kControlTimeoutMs);
    if (headLength < 0) {
        GiveUp(pass);
        return false;
    }
    const int total = headLength >= 4 ? head[2] | (head[3] << 8) : 0;
    if (total < LIBUSB_DT_CONFIG_SIZE) {
        EVKLog(EVKLog::Err) << "USB error: (configuration descriptor too short) " << qMax(headLength, total) << " bytes";
        GiveUp(pass);
        return false;
    }
    std::vector<unsigned char> config(size_t(total), 0);
    const int length = my_libusb_control_transfer(handle, UsbRequest::kFromDevice, UsbRequest::kGetDescriptor,
                                                  UsbRequest::kConfigurationDescriptor, 0, config.data(), uint16_t(total),
                                                  UsbRequest::kControlTimeoutMs);
    if (length < 0) {
        GiveUp(pass);
        return false;
    }
    if (!pass.disableSetConfig) {
        const int set = Backend().setConfiguration(handle, 1);
        if (set < 0) {
            EVKLog(EVKLog::Err) << "USB error: (set configuration) " << UsbBackend::errorText(set);
            GiveUp(pass);
            return false;
        }
    }
    if (!pass.disableInterfaceProlog
        && my_libusb_control_transfer(handle, UsbRequest::kClassToInterface, UsbRequest::kSetIdle, 0, 0, nullptr, 0,
                                      UsbRequest::kControlTimeoutMs) < 0) {
        GiveUp(pass);
        return false;
    }
    // Only bytes the device sent are looked at: a short descriptor is not read past its end.
    const bool hid = length > kClassDescriptorAt + 1 && config[kClassDescriptorAt] == 9
                     && config[kClassDescriptorAt + 1] == UsbRequest::kHidDescriptorType;
    if (!hid) {
        EVKLog(EVKLog::Trc) << "Not an HID device";
        return true;
    }
    if (length < kReportLengthAt + 2) {
        EVKLog(EVKLog::Err) << "USB error: (configuration descriptor cuts its HID descriptor short) " << length << " bytes";
        GiveUp(pass);
        return false;
    }
    const int reportLength = config[kReportLengthAt] | (config[kReportLengthAt + 1] << 8);
    EVKLog(EVKLog::Trc) << "HID Report Descriptor Length " << reportLength;
    const uint16_t requested = uint16_t(reportLength + 1024);
    std::vector<unsigned char> report(requested, 0);
    const int read = my_libusb_control_transfer(handle, UsbRequest::kFromInterface, UsbRequest::kGetDescriptor,
                                                UsbRequest::kReportDescriptor, 0, report.data(), requested, UsbRequest::kDescriptorTimeoutMs);
    if (read < 0) {
        EVKLog(EVKLog::Err) << "USB error: (get hid descriptor - prolog) " << UsbBackend::errorText(read);
        GiveUp(pass);
        return false;
    }
    return true;
}

// Serial number, product and manufacturer; false when a required one is missing (the device
// is tried again at the next pass, without a claim).
bool VORN_libusb::ReadStrings(UsbPassDevice& pass)
{
    const libusb_device_descriptor& d = pass.descriptor;
    pass.serialNumber = ReadString(pass.handle, d.iSerialNumber, "USB error: (get serial number) ");
    if (d.iSerialNumber)
        EVKLog(EVKLog::Trc) << "Serial number: " << pass.serialNumber;
    else
        EVKLog(EVKLog::Trc) << "Device does not have a serial number";
    if (pass.serialRequired && pass.serialNumber.isEmpty()) {
        EVKLog(EVKLog::Err) << "Missing serial number when usb_serial_required";
        pass.ReleaseReference();
        return false;
    }
    pass.product = ReadString(pass.handle, d.iProduct, "USB error: (get product) ");
    if (d.iProduct)
        EVKLog(EVKLog::Trc) << "Product: " << pass.product;
    else
        EVKLog(EVKLog::Trc) << "Device does not have a product name";
    if (pass.productRequired && pass.product.isEmpty()) {
        EVKLog(EVKLog::Err) << "Missing product name when usb_product_required";
        pass.ReleaseReference();
        return false;
    }
    pass.manufacturer = ReadString(pass.handle, d.iManufacturer, "USB error: (get manufacturer) ");
    if (d.iManufacturer)
        EVKLog(EVKLog::Trc) << "Manufacturer: " << pass.manufacturer;
    else
        EVKLog(EVKLog::Trc) << "Device does not have a manufacturer";
    return true;
}

void VORN_libusb::SetUpInterfaces(UsbPassDevice& pass, RDRLIST& newReaders)
{
    UsbBackend& usb = Backend();
    for (int i = 0; i < pass.config->bNumInterfaces; ++i) {
        const libusb_interface& interface = pass.config->interface[i];
        if (interface.num_altsetting < 1 || !interface.altsetting)
            continue;
        const libusb_interface_descriptor& alternate = interface.altsetting[0];
        EVKLog(EVKLog::Trc) << "Found interface " << i << " class " << alternate.bInterfaceClass;
        if (alternate.iInterface) {
            const QString name = ReadString(pass.handle, alternate.iInterface, "USB error: (get interface name) ");
            if (!name.isEmpty())
                EVKLog(EVKLog::Trc) << "Interface: " << name;
        }
        if (!InterfaceSuppported(i, pass.interfaces)) {
            EVKLog(EVKLog::Trc) << "Interface " << i << " not specified by this VORN configuration, skipping";
            continue;
        }
        EVKLog(EVKLog::Trc) << "Interface " << i << " is supported";
        pass.hidIsAuto = pass.UnsignedSetting(QStringLiteral("hid.is_auto"));
        // Linux answers "not found" where no kernel driver holds the interface.
        const int detached = usb.detachKernelDriver(pass.handle, i);
        if (detached < 0 && detached != LIBUSB_ERROR_NOT_SUPPORTED && detached != LIBUSB_ERROR_NOT_FOUND) {
            EVKLog(EVKLog::Err) << "USB error: (removing builtin driver) " << UsbBackend::errorText(detached);
            EVKLog(EVKLog::Err) << "VORN will try to access this interface but this may fail due to previous error";
        }
        const int claimed = usb.claimInterface(pass.handle, i);
        if (claimed < 0) {
            EVKLog(EVKLog::Err) << "USB error: (claiming interface) " << UsbBackend::errorText(claimed);
            GiveUp(pass);
            return;
        }
        if (!pass.disableSetAlt0) {
            const int selected = usb.setInterfaceAltSetting(pass.handle, i, 0);
            if (selected < 0) {
                EVKLog(EVKLog::Err) << "USB error: (setting alt=0) " << UsbBackend::errorText(selected);
                EVKLog(EVKLog::Err) << "Skipping this interface";
                continue;
            }
        }
        DoUSBMacro(pass.handle, pass.controllerId, QStringLiteral("before_hid"));
        if (!SetUpInterface(pass, i, newReaders))
            return;
    }
}

// The pass's reference goes, released handles are closed, and the device is made to
// re-enumerate: the next passes find it anew.
void VORN_libusb::GiveUp(UsbPassDevice& pass)
{
    pass.ReleaseReference();
    HousekeepHandles();
    OSSpecificClaimDevice(pass.descriptor.idVendor, pass.descriptor.idProduct);
}

void VORN_libusb::CancelVanished(const std::map<QString, libusb_device_handle*>& previous)
{
    for (const auto& [location, handle] : previous) {
        if (ValidateHandle(handle))
            VORN_libusb_Reader::CancelTransfersOf(handle);
    }
}

// The readers go to the primary thread, which starts them; the pass waits until it has. The
// device requests of the API need theLibusbEventsMutex, which the pass gives up meanwhile, so
// that a request queued on the primary thread before the hand-over does not wait for it.
void VORN_libusb::HandOver(RDRLIST& newReaders)
{
    if (newReaders.isEmpty())
        return;
    QMutexLocker lock(&theNewReadersMutex);
    if (theTerminated) {
        lock.unlock();
        DiscardReaders(newReaders);
        return;
    }
    theHandOffPending = true;
    emit sigNewReaders(newReaders);
    theMutexEnumActive.unlock();
    theLibusbEventsMutex.unlock();
    while (theHandOffPending && !theTerminated)
        theNewReadersWait.wait(&theNewReadersMutex);
    lock.unlock();
    theLibusbEventsMutex.lock();
    theMutexEnumActive.lock();
}
