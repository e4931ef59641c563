#pragma once

// The USB side of the data source: it decodes every packet (HID reports by the layout the
// controller's settings and the device's report descriptor give, other controllers by masks and
// shifts) into its output, and forwards the API's feature-report and macro requests to the
// transport (VORN_libusb, built on it). On its own it stands for a transport that has found no
// devices: it enumerates nothing, its device requests answer "Not connected" and its shutdown
// only marks it terminated.

#include "vorn/datasource.h"
#include "vorn/usb/hiddescriptorstore.h"
#include "vorn/usb/packetdecoder.h"
#include "vorn/usb/transportoutput.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <memory>

class USBDataSource : public DataSource
{
    Q_OBJECT
public:
    // Decodes into the output, with the report descriptors of its store.
    explicit USBDataSource(std::unique_ptr<TransportOutput> output);
    ~USBDataSource() override;

    void DataSink(DataEvent& event) override;
    void Terminate() override;
    bool IsTerminated() const { return theTerminated; }

    // Makes the decoding settings of the pair current (database errors are thrown) and reads
    // one of them; see ControllerSettings.
    void GetControllerSettings(const QString& controllerId, const QString& bindKey);
    QString GetControllerSetting(const QString& controllerId, const QString& bindKey, const QString& name) const;

    // The daemon's descriptor store (HidDescriptorStore::Instance()).
    static HidDescriptorStore::Map GetHidReportDescriptors();

    // Where the decoding and the transport hand what they find; fixed when made.
    TransportOutput& Output() const { return *theOutput; }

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

private:
    std::atomic<bool> theTerminated{false};
    const std::unique_ptr<TransportOutput> theOutput;
    PacketDecoder theDecoder;
};
