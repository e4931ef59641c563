#pragma once

// The daemon's destination of the USB data source: contacts to the device's connection, raw
// records and status lines to the registered clients, the devices the transport finds and loses
// to the registry of connections, and the daemon's store of report descriptors.

#include "vorn/usb/transportoutput.h"

class DataSourceOutput : public TransportOutput
{
public:
    void TouchReport(DataEvent& event) override;
    void PostRawRecord(const _PointerEvent& record) override;
    QString DeviceHandle(const QString& bindKey) override;

    QString DeviceArrived(const Arrival& device) override;
    void DeviceReady(const QString& bindKey, int maxZ) override;
    void DeviceLost(const QString& bindKey) override;
    void DeviceStatus(const QString& text, int level) override;
    HidDescriptorStore& Descriptors() override;
    QByteArray VirtualDescriptor() override;
};
