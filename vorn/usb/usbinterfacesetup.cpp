// The set-up of one claimed interface inside a pass: the device's bind key, the interface's report
// descriptor and parser, the multi-input device mode, the "connected" notice and one reader per
// bulk or interrupt IN endpoint.

#include "vorn/usb/usbbackend.h"
#include "vorn/usb/usbkeys.h"
#include "vorn/usb/usbpassdevice.h"
#include "vorn/usb/usbreader.h"
#include "vorn/usb/usbrequest.h"
#include "vorn/usb/vorn_libusb.h"

#include "evk/evkcommon/evklog.h"

#include <QMutexLocker>

#include <vector>

namespace {
// A HID class descriptor: length, type, bcdHID, country, count, then the report descriptor's type
// and its 16-bit length at bytes 7 and 8.
const int kHidClassDescriptorSize = 9;

const char* const kModes[] = {"control", "isochronous", "bulk", "interrupt"};

}

void VORN_libusb::RequestMaxContacts(libusb_device_handle* handle, const HIDParser2& parser, int interfaceIndex,
                                     bool disabled)
{
    const int report = parser.ReportForMaxContacts();
    if (disabled || report == 0)
        return;
    EVKLog(EVKLog::Trc) << "Getting max contacts";
    unsigned char reply[2] = {};
    const int result = my_libusb_control_transfer(handle, UsbRequest::kClassFromInterface, UsbRequest::kGetReport,
                                                  UsbRequest::FeatureReport(report), uint16_t(interfaceIndex), reply,
                                                  sizeof reply, UsbRequest::kControlTimeoutMs);
    if (result < 0)
        EVKLog(EVKLog::Err) << "USB error: (get max contacts) " << UsbBackend::errorText(result);
}

QByteArray VORN_libusb::DeviceModeReport(HIDParser2::hidmetrics& metrics)
{
    if (metrics.deviceSettingsLength < 3) {
        metrics.deviceSettingsLength = 3;
        metrics.deviceIdentifierPosition = 2;
        metrics.deviceModePosition = 1;
    }
    QByteArray report(metrics.deviceSettingsLength, '\0');
    report[0] = char(metrics.reportId & 0xFF);
    // A position past the end grows the report to reach it.
    for (const auto& [position, value] : {std::pair<int, char>(metrics.deviceIdentifierPosition, 1),
                                          std::pair<int, char>(metrics.deviceModePosition, 2)}) {
        if (position < 0)
            continue;
        if (position >= report.size())
            report.append(QByteArray(position + 1 - report.size(), '\0'));
        report[position] = value;
    }
    return report;
}

int VORN_libusb::SendDeviceMode(libusb_device_handle* handle, int interfaceIndex, HIDParser2::hidmetrics& metrics)
{
    QByteArray report = DeviceModeReport(metrics);
    EVKLog(EVKLog::Trc) << "Issuing set device mode";
    const int result = my_libusb_control_transfer(handle, UsbRequest::kClassToInterface, UsbRequest::kSetReport,
                                                  UsbRequest::FeatureReport(metrics.reportId), uint16_t(interfaceIndex), reinterpret_cast<unsigned char*>(report.data()),
                                                  uint16_t(report.size()), UsbRequest::kControlTimeoutMs);
    if (result < 0)
        EVKLog(EVKLog::Err) << "USB error: (set device mode) " << UsbBackend::errorText(result);
    return result;
}

bool VORN_libusb::SetUpInterface(UsbPassDevice& pass, int interfaceIndex, RDRLIST& newReaders)
{
    const libusb_descriptor_type hidClass = libusb_descriptor_type(LIBUSB_CLASS_HID);
    const libusb_interface_descriptor& alternate = pass.config->interface[interfaceIndex].altsetting[0];
    const libusb_device_descriptor& d = pass.descriptor;
    const UsbKeys::BindKey bind = UsbKeys::MakeBindKey(pass.IntSetting(QStringLiteral("bindmode")), d.idVendor,
                                                       d.idProduct, pass.serialNumber, d.bcdDevice, pass.location,
                                                       pass.ordinal);
    if (alternate.bInterfaceClass == hidClass) {
        QByteArray descriptor = Output().VirtualDescriptor();
        if (descriptor.isEmpty())
            descriptor = HidDescriptorStore::GetSettingsHIDRD(pass.controllerId);
        const unsigned skipCheck = pass.UnsignedSetting(QStringLiteral("hid.skip_hidrd_check"));
        if (skipCheck == 0) {
            if (alternate.extra_length < kHidClassDescriptorSize || !alternate.extra) {
                EVKLog(EVKLog::Err) << "USB error: (HID class descriptor of interface " << interfaceIndex << " has "
                                    << qMax(alternate.extra_length, 0) << " bytes)";
                Backend().releaseInterface(pass.handle, interfaceIndex);
                return true;
            }
            const int expected = alternate.extra[7] | (alternate.extra[8] << 8);
            EVKLog(EVKLog::Trc) << "HID Report Descriptor Length " << expected;
            const uint16_t requested = uint16_t(expected + 1024);
            std::vector<unsigned char> bytes(requested, 0);
            const int read = my_libusb_control_transfer(pass.handle, UsbRequest::kFromInterface, UsbRequest::kGetDescriptor,
                                                        UsbRequest::kReportDescriptor, uint16_t(interfaceIndex),
                                                        bytes.data(), requested, UsbRequest::kDescriptorTimeoutMs);
            if (read < 0) {
                EVKLog(EVKLog::Err) << "USB error: (get hid descriptor) " << UsbBackend::errorText(read);
                GiveUp(pass);
                return false;
            }
            EVKLog(EVKLog::Trc) << "HID Report Descriptor read returns " << read;
            if (read < expected) {
                EVKLog(EVKLog::Err) << "HID report descriptor incomplete " << "expected " << expected << " received " << read;
                GiveUp(pass);
                return false;
            }
            if (descriptor.isEmpty())
                descriptor = QByteArray(reinterpret_cast<const char*>(bytes.data()), read);
        } else if (descriptor.isEmpty()) {
            EVKLog(EVKLog::Always) << "Config error no hidrd";
            Output().DeviceStatus(QStringLiteral("Config error no hidrd"), 2);
        }
        if (pass.hidIsAuto != 0) {
            EVKLog(EVKLog::Trc) << "HID Auto mode";
            const HIDParser2 parser(interfaceIndex, descriptor);
            Output().Descriptors().SetHIDReportDescriptor(bind.key, interfaceIndex, descriptor, parser);
            if (!parser.HasSupportedReports()) {
                EVKLog(EVKLog::Trc) << "Interface " << interfaceIndex << " has no supported reports";
                Backend().releaseInterface(pass.handle, interfaceIndex);
                return true;
            }
            ConfigureDeviceMode(pass, interfaceIndex, parser);
        }
    }
    if (!pass.connectedPosted) {
        Output().DeviceStatus(gNotificationPrefix + tr(" connected"), 0);
        EVKLog(EVKLog::Dbg) << "VORN device connected";
        pass.connectedPosted = true;
    }
    CreateReaders(pass, interfaceIndex, alternate, bind.key, bind.prefix, newReaders);
    return true;
}

// The maximum contacts are asked for before and after the device mode; the changes to the
// device-mode layout stay in this copy of the parser.
void VORN_libusb::ConfigureDeviceMode(UsbPassDevice& pass, int interfaceIndex, HIDParser2 parser)
{
    RequestMaxContacts(pass.handle, parser, interfaceIndex, pass.disableGetMaxContacts != 0);
    const int modeReport = parser.ReportForDeviceMode();
    EVKLog(EVKLog::Dbg) << "Report for device mode " << modeReport;
    if (pass.disableSetDeviceMode == 0 && modeReport != 0 && parser.metrics.contains(modeReport)) {
        HIDParser2::hidmetrics& metrics = parser.metrics[modeReport];
        EVKLog(EVKLog::Dbg) << "theDeviceModeFeatureLength " << metrics.deviceSettingsLength;
        EVKLog(EVKLog::Dbg) << "theDeviceIdentifierPosition " << metrics.deviceIdentifierPosition;
        EVKLog(EVKLog::Dbg) << "theDeviceModePosition " << metrics.deviceModePosition;
        SendDeviceMode(pass.handle, interfaceIndex, metrics);
    }
    RequestMaxContacts(pass.handle, parser, interfaceIndex, pass.disableGetMaxContacts != 0);
}

void VORN_libusb::CreateReaders(UsbPassDevice& pass, int interfaceIndex, const libusb_interface_descriptor& alternate,
                                const QString& bindKey, const QString& bindPrefix, RDRLIST& newReaders)
{
    const unsigned concurrent = pass.UnsignedSetting(QStringLiteral("libusb.concurrent_interrupts"));
    for (int k = 0; k < alternate.bNumEndpoints && alternate.endpoint; ++k) {
        const libusb_endpoint_descriptor& endpoint = alternate.endpoint[k];
        const int type = endpoint.bmAttributes & 3;
        const bool in = endpoint.bEndpointAddress & LIBUSB_ENDPOINT_IN;
        const int packetSize = endpoint.wMaxPacketSize & 0x7FF;
        EVKLog(EVKLog::Dbg) << "Found endpoint ix " << k << " address 0x" << QString::number(endpoint.bEndpointAddress, 16)
                            << " direction " << (in ? "IN" : "OUT") << " max packet size = " << endpoint.wMaxPacketSize
                            << " mode = " << kModes[type];
        if (!in || (type != LIBUSB_TRANSFER_TYPE_BULK && type != LIBUSB_TRANSFER_TYPE_INTERRUPT) || packetSize == 0)
            continue;
        ReferenceHandle(pass.handle, __LINE__);
        QMutexLocker lock(&theMutex);
        auto* reader = new VORN_libusb_Reader;
        // Made here, it belongs to the primary thread, whose loop delivers and deletes it.
        reader->moveToThread(thread());
        connect(reader, &VORN_libusb_Reader::sigFinished, this, &VORN_libusb::OnReadFinished, Qt::QueuedConnection);
        reader->device = pass.device;
        reader->handle = pass.handle;
        reader->interfaceNumber = interfaceIndex;
        reader->endpointAddress = endpoint.bEndpointAddress;
        reader->packetSize = packetSize;
        reader->vid = pass.descriptor.idVendor;
        reader->pid = pass.descriptor.idProduct;
        reader->manufacturer = pass.manufacturer;
        reader->readErrorDisposition = pass.readErrorDisposition;
        reader->location = pass.location;
        reader->isBulk = type == LIBUSB_TRANSFER_TYPE_BULK;
        reader->timeoutMs = pass.timeoutMs;
        reader->controllerId = pass.controllerId;
        reader->transport = this;
        reader->selectionRule = pass.selectionRule;
        reader->concurrentTransfers = concurrent ? concurrent : 1;
        reader->bindKey = bindKey;
        reader->bindPrefix = bindPrefix;
        reader->disableGetMaxContacts = pass.disableGetMaxContacts != 0;
        reader->disableSetDeviceMode = pass.disableSetDeviceMode != 0;
        openLocations[pass.location] = {bindPrefix, pass.handle};
        newReaders.append(reader);
        liveReaders.insert(reader);
    }
}
