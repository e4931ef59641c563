#include "vorn/usb/usbdatasource.h"

#include "evk/evkcommon/evkerror.h"
#include "evk/evkcommon/evklog.h"

USBDataSource* USBDataSource::theInstance = nullptr;

USBDataSource::USBDataSource(std::unique_ptr<TransportOutput> output)
    : theOutput(std::move(output))
    , theDecoder(*this, theOutput->Descriptors(), *theOutput)
{
    EVKLog(EVKLog::Trc) << "USBDataSource::USBDataSource()";
    theInstance = this;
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

HidDescriptorStore::Map USBDataSource::GetHidReportDescriptors()
{
    return HidDescriptorStore::Instance().GetHidReportDescriptors();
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
