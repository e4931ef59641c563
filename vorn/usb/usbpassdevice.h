#pragma once

// The state of one device during an enumeration pass (event thread only): what the pass read
// from it and from its controller's settings, the open handle with the pass's own reference on
// it, and the configuration descriptor. The reference and the descriptor are given back when
// the object goes, also when a step throws.

#include "evk/evkcommon/evksql.h"

#include <QString>
#include <QStringList>

#include <libusb-1.0/libusb.h>

class UsbPassDevice
{
public:
    explicit UsbPassDevice(libusb_device* device);
    ~UsbPassDevice();
    UsbPassDevice(const UsbPassDevice&) = delete;
    UsbPassDevice& operator=(const UsbPassDevice&) = delete;

    // The controller setting as text, and as base-10 numbers (0 for empty or other text).
    QString Setting(const QString& name);
    int IntSetting(const QString& name);
    unsigned UnsignedSetting(const QString& name);
    void ReadSettings();

    // Gives up the pass's reference on the handle (once).
    void ReleaseReference();

    libusb_device* device;
    libusb_device_descriptor descriptor{};
    QString controllerId;
    QString location;
    int ordinal = 0;
    libusb_device_handle* handle = nullptr;
    bool referenced = false;
    libusb_config_descriptor* config = nullptr;
    bool connectedPosted = false;

    unsigned serialRequired = 0;
    unsigned productRequired = 0;
    QStringList interfaces;
    int timeoutMs = 0;
    int disableRemoteWakeup = 0;
    int disableInterfaceProlog = 0;
    int disableSetDeviceMode = 0;
    int disableSetConfig = 0;
    int disableGetMaxContacts = 0;
    int disableSetAlt0 = 0;
    QString readErrorDisposition;
    QString selectionRule;
    unsigned hidIsAuto = 0;

    QString serialNumber;
    QString product;
    QString manufacturer;

    EVKSql sql{EVKNODE(0, QString())};
};
