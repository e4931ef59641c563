#include "vorn/usb/usbdatasource.h"

#include "vorn/connection.h"
#include "vorn/settings.h"
#include "vorn/virtualdevice.h"

#include "evk/evkcommon/evkargs.h"
#include "evk/evkcommon/evkerror.h"
#include "evk/evkcommon/evklog.h"

USBDataSource* USBDataSource::theInstance = nullptr;

USBDataSource::USBDataSource()
    : theDecoder(*this, HidDescriptorStore::Instance(), theOutput)
{
    EVKLog(EVKLog::Trc) << "USBDataSource::USBDataSource()";
    theInstance = this;
    virtualTimer.setSingleShot(true);
    virtualTimer.setInterval(1);
    connect(&virtualTimer, &QTimer::timeout, this, &USBDataSource::OnVirtualTimer);
    virtualTimer.start();
    rs232Timer.setSingleShot(true);
    rs232Timer.setInterval(1);
    connect(&rs232Timer, &QTimer::timeout, this, &USBDataSource::OnStartRS232);
    rs232Timer.start();
}

USBDataSource::~USBDataSource()
{
    if (theInstance == this)
        theInstance = nullptr;
}

void USBDataSource::DataSink(DataEvent& event)
{
    theDecoder.DataSink(event);
}

void USBDataSource::Terminate()
{
    EVKLog(EVKLog::Trc) << "USBDataSource::Terminate()";
    theTerminated = true;
}

void USBDataSource::GetControllerSettings(const QString& controllerId, const QString& bindKey)
{
    theDecoder.Settings().GetControllerSettings(controllerId, bindKey);
}

QString USBDataSource::GetControllerSetting(const QString& controllerId, const QString& bindKey, const QString& name) const
{
    return theDecoder.Settings().GetControllerSetting(controllerId, bindKey, name);
}

void USBDataSource::SetHIDReportDescriptor(const QString& key, int interfaceNumber, const QByteArray& descriptor,
                                           const HIDParser2& parser)
{
    HidDescriptorStore::Instance().SetHIDReportDescriptor(key, interfaceNumber, descriptor, parser);
}

HidDescriptorStore::Map USBDataSource::GetHidReportDescriptors()
{
    return HidDescriptorStore::Instance().GetHidReportDescriptors();
}

HIDParser2 USBDataSource::GetHIDParser(const QString& key, int interfaceNumber)
{
    return HidDescriptorStore::Instance().GetHIDParser(key, interfaceNumber);
}

QByteArray USBDataSource::GetSettingsHIDRD(const QString& controllerId)
{
    return HidDescriptorStore::GetSettingsHIDRD(controllerId);
}

QByteArray USBDataSource::GetVirtualHIDRD()
{
    return VirtualDevice::ReadDescriptorFile(VirtualDevice::DescriptorPath());
}

void USBDataSource::StartTestTimer()
{
    if (theInstance)
        theInstance->virtualTimer.start();
}

void USBDataSource::OnVirtualTimer()
{
    try {
        VirtualDevice::RegisterAll(*this, HidDescriptorStore::Instance());
    } catch (const EVKError& error) {
        EVKLog(EVKLog::Err) << "Virtual devices not registered: " << QString(error);
    }
}

void USBDataSource::OnStartRS232()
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

void USBDataSource::HIDGetFeature(void* handle, int interfaceNumber, QByteArray& data, int length)
{
    if (!theInstance)
        EVKThrow(QStringLiteral("Not connected"));
    theInstance->_HIDGetFeature(handle, interfaceNumber, data, length);
}

void USBDataSource::HIDSetFeature(void* handle, int interfaceNumber, const QByteArray& data, int length)
{
    if (!theInstance)
        EVKThrow(QStringLiteral("Not connected"));
    theInstance->_HIDSetFeature(handle, interfaceNumber, data, length);
}

void USBDataSource::SendLegacyMacroSynchronous(void* handle, const QString& macro, QByteArray& response)
{
    if (!theInstance)
        EVKThrow(QStringLiteral("Not connected"));
    theInstance->_SendLegacyMacroSynchronous(handle, macro, response);
}

void USBDataSource::SendMacroSynchronous(void*, const QString&, QByteArray&)
{
}

void USBDataSource::_HIDGetFeature(void*, int, QByteArray&, int)
{
    EVKThrow(QStringLiteral("Not connected"));
}

void USBDataSource::_HIDSetFeature(void*, int, const QByteArray&, int)
{
    EVKThrow(QStringLiteral("Not connected"));
}

void USBDataSource::_SendLegacyMacroSynchronous(void*, const QString&, QByteArray&)
{
    EVKThrow(QStringLiteral("Not connected"));
}
