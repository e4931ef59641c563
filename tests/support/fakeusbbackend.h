#pragma once

// A scripted USB host in place of libusb (UsbBackend::setInstance): devices with their
// descriptors, strings and report descriptors; control requests answered from the descriptors
// or from scripted answers; interrupt-IN packets delivered to the transfers in flight; stalls,
// errors and unplugging. A device may have a responder of its own (usbresponder.h, such as the
// controller emulators of controlleremulator.h) that answers its requests as the device would.
// It records what the code under test asked of it. Completion handlers run inside
// handleEvents*, on the calling thread, one thread at a time, as with libusb.

#include "vorn/usb/usbbackend.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>

class UsbResponder;

class FakeUsbBackend : public UsbBackend
{
public:
    struct Endpoint
    {
        int address = 0x81;
        int attributes = LIBUSB_TRANSFER_TYPE_INTERRUPT;
        int maxPacketSize = 64;
    };

    struct Interface
    {
        int interfaceClass = LIBUSB_CLASS_HID;
        // A HID interface's report descriptor; its length goes into the class descriptor.
        QByteArray reportDescriptor;
        QList<Endpoint> endpoints{Endpoint()};
        // Bytes of the class descriptor to keep (HID: 9), to script a short one.
        int classDescriptorLength = 9;
    };

    struct Device
    {
        int vendorId = 0;
        int productId = 0;
        int bcdDevice = 0x0100;
        int bus = 1;
        QList<int> ports{1};
        QString manufacturer;
        QString product;
        QString serialNumber;
        QList<Interface> interfaces{Interface()};
        // Replaces the configuration descriptor built from the interfaces.
        QByteArray configuration;
        // Listed by the system only, not by libusb.
        bool systemOnly = false;
    };

    // A device's answer to one control request.
    struct Answer
    {
        int status = LIBUSB_TRANSFER_COMPLETED;
        QByteArray data;
        // The request is never answered (until cancelled).
        bool pending = false;
        // A pending request that a cancel does not end either; only unplugging does.
        bool ignoresCancel = false;
    };

    // One control request as the device saw it.
    struct Setup
    {
        int device = 0;
        quint8 requestType = 0;
        quint8 request = 0;
        quint16 value = 0;
        quint16 index = 0;
        quint16 length = 0;
        QByteArray data; // OUT data

        // "21 09 0302 0000 0003 aabbcc": the fields in hexadecimal, OUT data last.
        QString text() const;
    };

    FakeUsbBackend();
    ~FakeUsbBackend() override;

    // The descriptor bytes the fake serves for a device.
    static QByteArray DeviceDescriptor(const Device& device);
    static QByteArray ConfigurationDescriptor(const Device& device);

    // Devices come and go; the id names one in the other calls.
    int plug(const Device& device);
    // Unplugging ends every transfer of the device with "no device"; replugging puts it back
    // at its place.
    void unplug(int id);
    void replug(int id);

    // Completes the oldest transfer in flight on the endpoint with the bytes; with none in
    // flight the packet waits for the next one.
    void sendPacket(int id, int endpoint, const QByteArray& bytes);
    // Ends the oldest transfer in flight on the endpoint with a status; false when none flies.
    bool endTransfer(int id, int endpoint, int status);
    // Reader transfers in flight on the endpoint (-1: any endpoint of the device).
    int inFlight(int id, int endpoint = -1) const;

    // From now on the responder sees the device's control requests and interrupt-OUT transfers
    // first (null: none again). The host keeps a reference.
    void respond(int id, std::shared_ptr<UsbResponder> responder);
    // The answer to requests with these fields (index -1: any wIndex).
    void answer(int id, quint8 requestType, quint8 request, quint16 value, int index, const Answer& answer);
    // The next call of the named backend function fails with the error: "open",
    // "claimInterface", "setConfiguration", "submitTransfer", "getDeviceList", "init"; the system's
    // list ("systemDevices") fails by throwing.
    void failNext(const QString& call, int error);

    QList<Setup> controlTransfers(int id = -1) const;
    // Text records of the other device calls: "claim 1 0", "release 1 0", "detach 1 0",
    // "altsetting 1 0 0", "setconfig 1 1", "clearhalt 1 81", "reset 1", "interrupt 1 02 0102".
    QStringList calls(int id = -1) const;
    void clearRecords();

    int openHandles() const;
    // Transfers allocated and not freed.
    int liveTransfers() const;
    // Device lists handed out and freed (a pass frees its list when it is done).
    int listsFreed() const;

    // UsbBackend
    int init() override;
    void exit() override;
    bool hasHotplug() override { return false; }
    ssize_t getDeviceList(libusb_device*** list) override;
    void freeDeviceList(libusb_device** list, int unrefDevices) override;
    int getDeviceDescriptor(libusb_device* device, libusb_device_descriptor* descriptor) override;
    uint8_t getBusNumber(libusb_device* device) override;
    uint8_t getDeviceAddress(libusb_device* device) override;
    int getPortNumbers(libusb_device* device, uint8_t* ports, int length) override;
    int getActiveConfigDescriptor(libusb_device* device, libusb_config_descriptor** config) override;
    int getConfigDescriptor(libusb_device* device, uint8_t index, libusb_config_descriptor** config) override;
    void freeConfigDescriptor(libusb_config_descriptor* config) override;
    int open(libusb_device* device, libusb_device_handle** handle) override;
    void close(libusb_device_handle* handle) override;
    int getConfiguration(libusb_device_handle* handle, int* configuration) override;
    int setConfiguration(libusb_device_handle* handle, int configuration) override;
    int getStringDescriptorAscii(libusb_device_handle* handle, uint8_t index, unsigned char* data, int length) override;
    int detachKernelDriver(libusb_device_handle* handle, int interfaceNumber) override;
    int claimInterface(libusb_device_handle* handle, int interfaceNumber) override;
    int releaseInterface(libusb_device_handle* handle, int interfaceNumber) override;
    int setInterfaceAltSetting(libusb_device_handle* handle, int interfaceNumber, int alternateSetting) override;
    int clearHalt(libusb_device_handle* handle, unsigned char endpoint) override;
    int resetDevice(libusb_device_handle* handle) override;
    int interruptTransfer(libusb_device_handle* handle, unsigned char endpoint, unsigned char* data, int length,
                          int* transferred, unsigned int timeoutMs) override;
    libusb_transfer* allocTransfer(int isoPackets) override;
    void freeTransfer(libusb_transfer* transfer) override;
    int submitTransfer(libusb_transfer* transfer) override;
    int cancelTransfer(libusb_transfer* transfer) override;
    int handleEventsTimeout(timeval* timeout) override;
    int handleEventsTimeoutCompleted(timeval* timeout, int* completed) override;
    QList<SystemUsbDevice> systemDevices() override;

private:
    struct FakeDevice;
    struct FakeHandle;
    struct FakeConfig;

    FakeDevice* Find(int id) const;
    FakeHandle* HandleOf(libusb_device_handle* handle) const;
    int Fail(const char* call);
    void Record(int id, const QString& text);
    Answer ControlAnswer(const FakeDevice& device, const Setup& setup) const;
    void Finish(libusb_transfer* transfer, int status);
    void Deliver(FakeDevice& device, int endpoint, const QByteArray& bytes);
    int HandleEvents(timeval* timeout, int* completed);

    mutable std::mutex theMutex;
    std::condition_variable theChange;
    std::list<FakeDevice> theDevices;
    std::set<FakeHandle*> theHandles;
    std::map<libusb_config_descriptor*, std::unique_ptr<FakeConfig>> theConfigs;
    std::set<libusb_transfer*> theTransfers;
    std::deque<libusb_transfer*> theReady;
    bool theHandling = false;
    QMap<QString, int> theFailures;
    QList<Setup> theSetups;
    QList<QPair<int, QString>> theCalls;
    int theNextId = 1;
    int theListsFreed = 0;
};
