// The devices behind the data source: the daemon's USB transport, made with the registry as its
// output, and the devices that register without a transport, virtual and serial. Apart from
// datasource.cpp, whose base the transport is built on.

#include "vorn/connection.h"
#include "vorn/datasource.h"
#include "vorn/datasourceoutput.h"
#include "vorn/settings.h"
#include "vorn/usb/hiddescriptorstore.h"
#include "vorn/usb/vorn_libusb.h"
#include "vorn/virtualdevice.h"

#include "evk/evkcommon/evkargs.h"
#include "evk/evkcommon/evkassert.h"
#include "evk/evkcommon/evkerror.h"
#include "evk/evkcommon/evklog.h"

#include <memory>
#include <vector>

void DataSource::Factory()
{
    EVK_ASSERT(!theInstance);
    theInstance = new VORN_libusb(std::make_unique<DataSourceOutput>());
}

void DataSource::StartTestTimer()
{
    if (theInstance)
        theInstance->virtualTimer.start();
}

void DataSource::OnVirtualTimer()
{
    try {
        VirtualDevice::RegisterAll(*this, HidDescriptorStore::Instance());
    } catch (const EVKError& error) {
        EVKLog(EVKLog::Err) << "Virtual devices not registered: " << QString(error);
    }
}

void DataSource::OnStartRS232()
{
    try {
        DatabaseRequest(QStringLiteral("select id as id_vorn_connection, id_vorn_controller from vorn_connection"),
                        eNoTransaction);
        std::vector<QString> devices, controllers;
        EVKArgs::NamedArg(SQLResult(), QStringLiteral("id_vorn_connection"), devices);
        EVKArgs::NamedArg(SQLResult(), QStringLiteral("id_vorn_controller"), controllers);
        for (size_t i = 0; i < devices.size() && i < controllers.size(); ++i) {
            if (Settings::GetConnectionSetting(*this, devices[i], QStringLiteral("port_type")) != QLatin1String("serial"))
                continue;
            const QString port = Settings::GetConnectionSetting(*this, devices[i], QStringLiteral("rs232.port"));
            Connection::RegisterDatasource(port, port, true, controllers[i], false);
        }
    } catch (const EVKError& error) {
        EVKLog(EVKLog::Err) << "Serial devices not registered: " << QString(error);
    }
}
