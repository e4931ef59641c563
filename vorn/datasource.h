#pragma once

// The data-source singleton: the daemon's one transport object, made by the application-created
// hook on the primary thread. Packets reach it there; the API verbs reach the transport through
// it.

#include "evk/evkcommon/evksql.h"

#include <QFile>
#include <QObject>

class DataSource : public QObject, public EVKSql
{
    Q_OBJECT
public:
    ~DataSource() override;

    // The transport's shutdown; it may be called more than once.
    virtual void Terminate() = 0;

    // Makes the singleton (the USB transport); once only, on the primary thread.
    static void Factory();
    // Ends a running raw-data capture; nothing when none runs. From any thread: the file is
    // closed on the primary thread.
    static void RecordRawEnd();

    static DataSource* theInstance;
    // Open while a capture runs; used on the primary thread only.
    static QFile theRawRecordFile;

protected:
    DataSource();
};
