#include "vorn/usb/usbpassdevice.h"

#include "vorn/settings.h"
#include "vorn/usb/usbbackend.h"
#include "vorn/usb/vorn_libusb.h"

UsbPassDevice::UsbPassDevice(libusb_device* device)
    : device(device)
{
}

UsbPassDevice::~UsbPassDevice()
{
    ReleaseReference();
    if (config)
        VORN_libusb::Backend().freeConfigDescriptor(config);
}

QString UsbPassDevice::Setting(const QString& name)
{
    return Settings::GetControllerSetting(sql, controllerId, name);
}

int UsbPassDevice::IntSetting(const QString& name)
{
    return Setting(name).toInt();
}

unsigned UsbPassDevice::UnsignedSetting(const QString& name)
{
    return Setting(name).toUInt();
}

void UsbPassDevice::ReadSettings()
{
    serialRequired = UnsignedSetting(QStringLiteral("usb_serial_required"));
    productRequired = UnsignedSetting(QStringLiteral("usb_product_required"));
    interfaces = Setting(QStringLiteral("usb_interfaces")).split(QLatin1Char(','));
    timeoutMs = IntSetting(QStringLiteral("usb_timeout"));
    disableRemoteWakeup = IntSetting(QStringLiteral("disable_remote_wakeup"));
    disableInterfaceProlog = IntSetting(QStringLiteral("disable_interface_prolog"));
    disableSetDeviceMode = IntSetting(QStringLiteral("disable_set_device_mode"));
    disableSetConfig = IntSetting(QStringLiteral("disable_set_config"));
    disableGetMaxContacts = IntSetting(QStringLiteral("disable_get_max_contacts"));
    disableSetAlt0 = IntSetting(QStringLiteral("disable_set_alt0"));
    readErrorDisposition = Setting(QStringLiteral("libusb.readerror.disposition"));
}

void UsbPassDevice::ReleaseReference()
{
    if (!referenced)
        return;
    referenced = false;
    VORN_libusb::DereferenceHandle(handle, __LINE__, false);
}
