#include "api/apieventthread.h"

#include "api/apieventsink.h"
#include "api/apireconnectthread.h"
#include "api/apitrace.h"

#include "evk/evkcomms/clientsocket.h"

#include <algorithm>
#include <cstring>

APIEventThread* APIEventThread::theInstance = nullptr;
int APIEventThread::theStopWaitMs = 5000;
QBasicMutex APIEventThread::theMutex;

std::vector<APIEventThread::Row>& APIEventThread::Table()
{
    // Never destroyed: an event thread left running at exit may still read it.
    static std::vector<Row>& theCallbacks = *new std::vector<Row>;
    return theCallbacks;
}

void APIEventThread::RegisterEvent(unsigned char handle, unsigned long context, unsigned long types,
                                   HXApiCallback callback)
{
    QMutexLocker lock(&theMutex);
    Table().push_back(Row{handle, context, types, callback});
}

void APIEventThread::UnregisterEvent(HXApiCallback callback)
{
    QMutexLocker lock(&theMutex);
    std::vector<Row>& table = Table();
    table.erase(std::remove_if(table.begin(), table.end(), [&](const Row& row) { return row.function == callback; }),
                table.end());
}

void APIEventThread::UnregisterEvent(unsigned long context)
{
    QMutexLocker lock(&theMutex);
    std::vector<Row>& table = Table();
    table.erase(std::remove_if(table.begin(), table.end(), [&](const Row& row) { return row.context == context; }),
                table.end());
}

std::vector<APIEventThread::Row> APIEventThread::Rows()
{
    QMutexLocker lock(&theMutex);
    return Table();
}

QString APIEventThread::HandleText(HXApiCallback callback)
{
    return QString::number(quint64(reinterpret_cast<quintptr>(callback)));
}

void APIEventThread::Create()
{
    // The stopped thread of an earlier open. After a callback closed the library it may still be
    // returning from that callback; on that very thread (it opens again) it is left to end.
    if (theInstance && theInstance != QThread::currentThread()) {
        theInstance->wait();
        delete theInstance;
    }
    new APIEventThread; // deleted by the next Create
}

void APIEventThread::Stop()
{
    if (!theInstance)
        return;
    emit theInstance->sigTerminate();
    theInstance->quit();
    // A callback that closes the library: its thread ends once the callback returns.
    if (QThread::currentThread() != theInstance && !theInstance->wait(theStopWaitMs))
        ApiTrace() << "APIEventThread: still in a callback; not waited for";
}

APIEventThread::APIEventThread()
    : theSink(new APIEventSink)
{
    theInstance = this;
    ClientSocket::SetConnectionWatcher(QString(), this);
    // From now on every slot runs on the thread itself, whatever the opening thread does.
    moveToThread(this);
    connect(theSink.get(), &APIEventSink::sigReceivedEvent, this, &APIEventThread::OnReceivedEvent);
    connect(this, &APIEventThread::sigTerminate, this, &APIEventThread::OnQuit);
    start(QThread::TimeCriticalPriority);
}

APIEventThread::~APIEventThread()
{
    if (theInstance == this)
        theInstance = nullptr;
}

void APIEventThread::run()
{
    exec();
    WaitForReconnects();
}

void APIEventThread::OnQuit()
{
    quit();
}

void APIEventThread::OnConnectStateChange(bool connected)
{
    _PointerEvent record;
    std::memset(&record, 0, sizeof record);
    record.type = _EventTypeConfiguration;
    record._pe._configEvent.subKind = connected ? _ConfigDriverConnected : _ConfigDriverDisconnected;
    // Delivered at once on this thread, with no lock held.
    Deliver(reinterpret_cast<const char*>(&record));
}

void APIEventThread::OnReceivedEvent(const QByteArray& bytes)
{
    const int records = bytes.size() / kPointerEventSize;
    for (int i = 0; i < records; ++i)
        Deliver(bytes.constData() + i * kPointerEventSize);
}

void APIEventThread::Deliver(const char* bytes)
{
    _PointerEvent record;
    std::vector<Row> rows;
    {
        QMutexLocker lock(&theMutex);
        std::memcpy(&record, bytes, sizeof record);
        rows = Table();
    }
    ApiTrace(EVKLog::Trc) << "OnReceivedEvent() hDevice = " << int(record.hDevice);

    unsigned long wanted = 0;
    std::vector<const Row*> selected;
    for (const Row& row : rows) {
        wanted |= row.types;
        if ((row.types & record.type) != 0 && (row.device == 0 || row.device == record.hDevice))
            selected.push_back(&row);
    }
    if (record.type == _EventTypeConfiguration && record._pe._configEvent.subKind == _ConfigDriverConnected
        && wanted != 0) {
        APIReconnectThread* reconnect = new APIReconnectThread(rows);
        connect(reconnect, &QThread::finished, this, &APIEventThread::OnReconnectFinished);
        theReconnects.push_back(reconnect);
        reconnect->start();
    }
    for (const Row* row : selected)
        row->function(row->context, &record);
}

void APIEventThread::OnReconnectFinished()
{
    QThread* finished = qobject_cast<QThread*>(sender());
    const auto found = std::find(theReconnects.begin(), theReconnects.end(), finished);
    if (found == theReconnects.end())
        return;
    theReconnects.erase(found);
    finished->wait();
    delete finished;
}

void APIEventThread::WaitForReconnects()
{
    for (APIReconnectThread* reconnect : theReconnects) {
        reconnect->wait();
        delete reconnect;
    }
    theReconnects.clear();
}
