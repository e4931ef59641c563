#pragma once

// The data-source singleton: the daemon's one transport object, made by the application-created
// hook on the primary thread. Transports post every packet to it as a DataEvent; it captures
// the packet when a raw capture runs and hands it to its decoder, whose contacts go to the
// device's connection. The API verbs reach the transport through it.

#include "vorn/rawcapture.h"

#include "evk/evkcommon/evksql.h"

#include <QObject>
#include <QString>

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

    // Makes the singleton (the USB transport); once only, on the primary thread.
    static void Factory();

    // Starts the raw capture into path (primary thread), opened with the daemon's rights or
    // through open (RawCapture::Start). Throws "Already recording" or "Unable to open log file
    // <path>".
    static void RecordRawStart(const QString& path);
    static void RecordRawStart(const QString& path, const RawCapture::Opener& open);
    // Ends a running raw-data capture; nothing when none runs. From any thread: the file is
    // closed on the primary thread.
    static void RecordRawEnd();

    // One decoded contact to the connection of its bind key; dropped when there is none.
    static void TouchReport(DataEvent& event);
    // The pattern with "%1" replaced by n: "hid.%1.mode" and 2 give "hid.2.mode".
    static QString MakeKey(const QString& pattern, int n);

    static DataSource* theInstance;
    // Runs between RecordRawStart and RecordRawEnd; used on the primary thread only.
    static RawCapture theRawCapture;

protected:
    DataSource();

    // Every DataEvent posted to the singleton, on the primary thread.
    void customEvent(QEvent* event) override;
};
