#pragma once

// The USB side of the data source: it decodes every packet (HID reports by the layout the
// controller's settings and the device's report descriptor give, other controllers by masks and
// shifts), keeps the store of report descriptors, registers the virtual devices, and forwards
// the API's feature-report and macro requests to the transport (VORN_libusb, built on it). On
// its own it stands for a transport that has found no devices: it enumerates nothing, its
// device requests answer "Not connected" and its shutdown only marks it terminated.

#include "vorn/datasource.h"
#include "vorn/datasourceoutput.h"
#include "vorn/usb/hiddescriptorstore.h"
#include "vorn/usb/packetdecoder.h"

#include <QByteArray>
#include <QString>
#include <QTimer>

#include <atomic>

class USBDataSource : public DataSource
{
    Q_OBJECT
public:
    // Also starts the virtual-device and serial timers: the virtual and the serial devices
    // register once the event loop runs.
    USBDataSource();
    ~USBDataSource() override;

    void DataSink(DataEvent& event) override;
    void Terminate() override;
    bool IsTerminated() const { return theTerminated; }

    // Makes the decoding settings of the pair current (database errors are thrown) and reads
    // one of them; see ControllerSettings.
    void GetControllerSettings(const QString& controllerId, const QString& bindKey);
    QString GetControllerSetting(const QString& controllerId, const QString& bindKey, const QString& name) const;

    // The descriptor store (HidDescriptorStore::Instance()).
    static void SetHIDReportDescriptor(const QString& key, int interfaceNumber, const QByteArray& descriptor,
                                       const HIDParser2& parser);
    static HidDescriptorStore::Map GetHidReportDescriptors();
    static HIDParser2 GetHIDParser(const QString& key, int interfaceNumber);
    static QByteArray GetSettingsHIDRD(const QString& controllerId);

    // The bytes of "virtual.hid", or empty.
    static QByteArray GetVirtualHIDRD();
    // Registers the virtual devices again about 1 ms later, on the primary thread.
    static void StartTestTimer();

    // The device requests of the API verbs, on the transport of theInstance. handle: the
    // connection's dataSourceHandle. Failures are thrown.
    static void HIDGetFeature(void* handle, int interfaceNumber, QByteArray& data, int length);
    static void HIDSetFeature(void* handle, int interfaceNumber, const QByteArray& data, int length);
    static void SendLegacyMacroSynchronous(void* handle, const QString& macro, QByteArray& response);
    // Does nothing and never fails.
    static void SendMacroSynchronous(void* handle, const QString& macro, QByteArray& response);

    static USBDataSource* theInstance;

protected:
    // The transport's implementations; without one every request answers "Not connected".
    virtual void _HIDGetFeature(void* handle, int interfaceNumber, QByteArray& data, int length);
    virtual void _HIDSetFeature(void* handle, int interfaceNumber, const QByteArray& data, int length);
    virtual void _SendLegacyMacroSynchronous(void* handle, const QString& macro, QByteArray& response);

private slots:
    void OnVirtualTimer();
    // Registers every device whose port_type is "serial" under its rs232.port; its connection
    // then starts the serial thread.
    void OnStartRS232();

private:
    std::atomic<bool> theTerminated{false};
    DataSourceOutput theOutput;
    PacketDecoder theDecoder;
    QTimer virtualTimer;
    QTimer rs232Timer;
};
