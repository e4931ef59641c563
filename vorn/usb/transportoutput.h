#pragma once

// Where the USB transport hands what it learns: besides the decoded contacts and raw records
// (DecoderOutput), the devices whose readers start and the devices it loses, the status lines
// the users see, and the store of report descriptors that it fills and the decoding reads. The
// daemon's output registers the devices as connections (DataSourceOutput); tests record.

#include "vorn/usb/decoderoutput.h"

#include <QByteArray>
#include <QString>

class HidDescriptorStore;

class TransportOutput : public DecoderOutput
{
public:
    // A device as the transport found it, when a reader of one of its interfaces is started.
    struct Arrival
    {
        QString bindKey;
        QString location;
        // No identical device stands beside it: a known row of the device's family may be taken.
        bool matchFamily = true;
        QString controllerId;
        int vid = 0;
        int pid = 0;
        QString manufacturer;
        // The transport's handle, which the device requests of the API give back.
        void* handle = nullptr;
    };

    // Primary thread. The device handle of the device's connection; empty when none was made.
    virtual QString DeviceArrived(const Arrival& device) = 0;
    // Primary thread, once the reader runs: the largest pressure of the interface's layouts.
    virtual void DeviceReady(const QString& bindKey, int maxZ) = 0;
    // Primary thread: the last reader at the device's location has ended.
    virtual void DeviceLost(const QString& bindKey) = 0;
    // Any thread: a line for the users, at a level of ClientEvents::PostDeviceStatusMessage.
    virtual void DeviceStatus(const QString& text, int level) = 0;

    // The report descriptors of every interface, by bind key; any thread (the store locks).
    virtual HidDescriptorStore& Descriptors() = 0;
    // The descriptor of the virtual devices' file, which stands in for every HID interface's own;
    // empty when there is none.
    virtual QByteArray VirtualDescriptor() = 0;
};
