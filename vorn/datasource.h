#pragma once

// The data-source singleton: the daemon's one transport object, made by the application-created
// hook on the primary thread. Transports post every packet to it as a DataEvent; it captures
// the packet when a raw capture runs and hands it to its decoder, whose contacts go to the
// device's connection. The API verbs reach the transport through it. It also registers the
// devices no transport finds, once the event loop runs: the virtual and the serial devices.

#include "vorn/rawcapture.h"

#include "evk/evkcommon/evksql.h"

#include <QObject>
#include <QString>
#include <QTimer>

class DataEvent;

class DataSource : public QObject, public EVKSql
{
    Q_OBJECT
public:
    ~DataSource() override;

    // Decodes one packet; primary thread only.
    virtual void DataSink(DataEvent& event) = 0;
    // The transport's shutdown; it may be called more than once.
    virtual void Terminate() = 0;

    // Makes the singleton (the USB transport, with the registry as its output); once only, on
    // the primary thread.
    static void Factory();

    // Starts the raw capture into path (primary thread), opened with the daemon's rights or
    // through open (RawCapture::Start). Throws "Already recording" or "Unable to open log file
    // <path>".
    static void RecordRawStart(const QString& path);
    static void RecordRawStart(const QString& path, const RawCapture::Opener& open);
    // Ends a running raw-data capture; nothing when none runs. From any thread: the file is
    // closed on the primary thread.
    static void RecordRawEnd();

    // Registers the virtual devices of the singleton again about 1 ms later, on the primary thread.
    static void StartTestTimer();
    // The pattern with "%1" replaced by n: "hid.%1.mode" and 2 give "hid.2.mode".
    static QString MakeKey(const QString& pattern, int n);

    static DataSource* theInstance;
    // Runs between RecordRawStart and RecordRawEnd; used on the primary thread only.
    static RawCapture theRawCapture;

protected:
    // Also starts the virtual-device and serial timers.
    DataSource();

    // Every DataEvent posted to the singleton, on the primary thread.
    void customEvent(QEvent* event) override;

private slots:
    void OnVirtualTimer();
    // Registers every device whose port_type is "serial" under its rs232.port; its connection
    // then starts the serial thread.
    void OnStartRS232();

private:
    QTimer virtualTimer;
    QTimer rs232Timer;
};
