#include "vorn/datasource.h"

#include "vorn/dataevent.h"

#include "evk/evkcommon/evkerror.h"
#include "evk/evkcommon/evklog.h"
#include "evk/evkcommon/evkprimarythread.h"
#include "evk/evkcommon/tsanannotations.h"

#include <QMetaObject>

DataSource* DataSource::theInstance = nullptr;
RawCapture DataSource::theRawCapture;

namespace {
void closeRawRecord()
{
    DataSource::theRawCapture.End();
}
}

DataSource::DataSource()
    : QObject(nullptr)
    , EVKSql(EVKNODE(0, QString()))
{
    virtualTimer.setSingleShot(true);
    virtualTimer.setInterval(1);
    connect(&virtualTimer, &QTimer::timeout, this, &DataSource::OnVirtualTimer);
    virtualTimer.start();
    rs232Timer.setSingleShot(true);
    rs232Timer.setInterval(1);
    connect(&rs232Timer, &QTimer::timeout, this, &DataSource::OnStartRS232);
    rs232Timer.start();
}

DataSource::~DataSource()
{
    if (theInstance == this)
        theInstance = nullptr;
}

void DataSource::RecordRawStart(const QString& path)
{
    theRawCapture.Start(path);
}

void DataSource::RecordRawStart(const QString& path, const RawCapture::Opener& open)
{
    theRawCapture.Start(path, open);
}

void DataSource::RecordRawEnd()
{
    if (EVKIsPrimaryThread() || !theInstance) {
        closeRawRecord();
        return;
    }
    QMetaObject::invokeMethod(theInstance, &closeRawRecord, Qt::QueuedConnection);
}

QString DataSource::MakeKey(const QString& pattern, int n)
{
    return pattern.arg(n, 0, 10, QLatin1Char(' '));
}

void DataSource::customEvent(QEvent* event)
{
    if (event->type() != DataEvent::kType)
        return;
    // Made on the transport's thread.
    EVK_HAPPENS_AFTER(event);
    DataEvent& packet = *static_cast<DataEvent*>(event);
    theRawCapture.Record(packet);
    // An error must not leave the event loop: the packet is lost, the next one tries again.
    try {
        DataSink(packet);
    } catch (const EVKError& error) {
        EVKLog(EVKLog::Err) << "DataSource: packet of " << packet.bindKey << " not decoded: " << QString(error);
    }
}
