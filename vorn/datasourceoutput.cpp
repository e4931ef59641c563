#include "vorn/datasourceoutput.h"

#include "vorn/clientevents.h"
#include "vorn/connection.h"
#include "vorn/usb/hiddescriptorstore.h"
#include "vorn/virtualdevice.h"

void DataSourceOutput::TouchReport(DataEvent& event)
{
    Connection::TouchReport(event);
}

void DataSourceOutput::PostRawRecord(const _PointerEvent& record)
{
    ClientEvents::PostEvent(record);
}

QString DataSourceOutput::DeviceHandle(const QString& bindKey)
{
    return Connection::GetConnnectionIdFromBindKey(bindKey);
}

QString DataSourceOutput::DeviceArrived(const Arrival& device)
{
    Connection* connection =
        Connection::RegisterDatasource(device.bindKey, device.location, device.matchFamily, device.controllerId, true);
    if (!connection)
        return QString();
    connection->SetUsbIdentity(device.vid, device.pid, device.manufacturer, device.handle);
    return connection->ConnectionId();
}

// The connection that DeviceArrived registered under the key, if the database took the device.
void DataSourceOutput::DeviceReady(const QString& bindKey, int maxZ)
{
    if (Connection* connection = Connection::Registered(bindKey))
        connection->SetMaxZ(maxZ);
}

void DataSourceOutput::DeviceLost(const QString& bindKey)
{
    Connection::SetDisconnected(bindKey);
}

void DataSourceOutput::DeviceStatus(const QString& text, int level)
{
    ClientEvents::PostDeviceStatusMessage(text, level);
}

HidDescriptorStore& DataSourceOutput::Descriptors()
{
    return HidDescriptorStore::Instance();
}

QByteArray DataSourceOutput::VirtualDescriptor()
{
    return VirtualDevice::ReadDescriptorFile(VirtualDevice::DescriptorPath());
}
