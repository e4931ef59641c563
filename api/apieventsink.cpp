#include "api/apieventsink.h"

APIEventSink* APIEventSink::theInstance = nullptr;
QMutex APIEventSink::theMutex;

APIEventSink::APIEventSink()
{
    QMutexLocker lock(&theMutex);
    theInstance = this;
}

APIEventSink::~APIEventSink()
{
    QMutexLocker lock(&theMutex);
    if (theInstance == this)
        theInstance = nullptr;
}

void APIEventSink::Emit(const QByteArray& records)
{
    QMutexLocker lock(&theMutex);
    if (theInstance)
        emit theInstance->sigReceivedEvent(records);
}
