#include "vorn/datasourceoutput.h"

#include "vorn/clientevents.h"
#include "vorn/connection.h"
#include "vorn/datasource.h"

void DataSourceOutput::TouchReport(DataEvent& event)
{
    DataSource::TouchReport(event);
}

void DataSourceOutput::PostRawRecord(const _PointerEvent& record)
{
    ClientEvents::PostEvent(record);
}

QString DataSourceOutput::DeviceHandle(const QString& bindKey)
{
    return Connection::GetConnnectionIdFromBindKey(bindKey);
}
