#pragma once

// One reader per bulk or interrupt IN endpoint of a claimed interface: it keeps its transfers in
// flight and posts every completed one as a DataEvent to the transport. All transfers of a
// device are listed under its handle, whoever's reader they belong to; when the last one of a
// device ends for good the device is closed (one "disconnected" notice, the handle released),
// and each reader says sigFinished once its own transfers are all gone, so that nothing reaches
// a reader after the transport deleted it.

#include <QByteArray>
#include <QObject>
#include <QString>

#include <vector>

#include <libusb-1.0/libusb.h>

class VORN_libusb;

class VORN_libusb_Reader : public QObject
{
    Q_OBJECT
public:
    VORN_libusb_Reader();
    ~VORN_libusb_Reader() override;

    // Submits concurrentTransfers transfers; a reader none of whose transfers could be
    // submitted finishes at once.
    virtual void Start();

    static void LIBUSB_CALL callback(libusb_transfer* transfer);
    // The handler for interrupt endpoints with a non-empty readErrorDisposition: such a reader
    // delivers no data; errors and the device's end it handles as callback does.
    static void LIBUSB_CALL callback_new(libusb_transfer* transfer);

    // Drops the failed transfer and cancels the device's others; the last one to end closes
    // the device (logging closingText, when given).
    void HandleTransferError(libusb_transfer* transfer, const char* closingText);
    // The bytes of one completed transfer to the transport.
    void ReadEpilog(int length, const unsigned char* bytes);
    void DoHIDReportDescriptorSelectionRule(int length);

    // The transfers in flight: cancel all, those of one handle, or count them.
    static void CancelAllTransfers();
    static void CancelTransfersOf(libusb_device_handle* handle);
    static size_t ActiveTransferCount();

    libusb_device* device = nullptr;
    libusb_device_handle* handle = nullptr;
    QString manufacturer;
    int packetSize = 0;
    int vid = 0;
    int pid = 0;
    int interfaceNumber = 0;
    int endpointAddress = 0;
    int timeoutMs = 0;
    bool isBulk = false;
    unsigned concurrentTransfers = 1;
    QString readErrorDisposition;
    QString controllerId;
    QString location;
    QString bindKey;
    QString bindPrefix;
    bool disableGetMaxContacts = false;
    bool disableSetDeviceMode = false;
    QString selectionRule;
    VORN_libusb* transport = nullptr;
    // The device handle of its connection, set when the connection is registered.
    QString connectionId;

signals:
    void sigFinished();

private:
    // Takes the transfer out of the lists and frees it; then closes the device when it was the
    // device's last (closingText, when given, logged), and finishes the reader when it was the
    // reader's last.
    void EndTransfer(libusb_transfer* transfer, const char* closingText, bool cancelOthers);
    // One completion; deliver: whether completed data go to the transport.
    void Completed(libusb_transfer* transfer, bool deliver);
    // A reader that ends while its device stays open gives its handle reference back.
    void ReleaseOwnReference();
    bool Resubmit(libusb_transfer* transfer);
    void CloseDevice(const char* closingText);
    QString Describe() const;

    std::vector<std::vector<unsigned char>> buffers;
    // Under the transfer table's lock: this reader's transfers not yet ended, and whether it
    // has said sigFinished.
    int inFlight = 0;
    bool finished = false;
};
