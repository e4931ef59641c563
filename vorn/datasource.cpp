#include "vorn/datasource.h"

#include "vorn/usb/usbdatasource.h"

#include "evk/client/evkmainwindow.h"
#include "evk/evkcommon/evkassert.h"

#include <QMetaObject>

DataSource* DataSource::theInstance = nullptr;
QFile DataSource::theRawRecordFile;

namespace {
void closeRawRecord()
{
    if (DataSource::theRawRecordFile.isOpen())
        DataSource::theRawRecordFile.close();
}
}

DataSource::DataSource()
    : QObject(nullptr)
    , EVKSql(EVKNODE(0, QString()))
{
}

DataSource::~DataSource()
{
    if (theInstance == this)
        theInstance = nullptr;
}

void DataSource::Factory()
{
    EVK_ASSERT(!theInstance);
    theInstance = new USBDataSource;
}

void DataSource::RecordRawEnd()
{
    if (EVKIsPrimaryThread() || !theInstance) {
        closeRawRecord();
        return;
    }
    QMetaObject::invokeMethod(theInstance, &closeRawRecord, Qt::QueuedConnection);
}
