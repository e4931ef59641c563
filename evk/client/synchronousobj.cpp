#include "evk/client/synchronousobj.h"

#include "evk/client/evkmainobject.h"
#include "evk/client/evkrequest.h"
#include "evk/client/synchronousrequest.h"
#include "evk/evkcomms/clientsocket.h"

#include <QCoreApplication>
#include <QDialog>

std::set<SynchronousObj*>& SynchronousObj::theObjs = *new std::set<SynchronousObj*>;
QMutex& SynchronousObj::theObjectsMutex = *new QMutex;

namespace {
const char* const kSource = "../client/synchronousobj";
const int kPumpMs = 10;
}

SynchronousObj::SynchronousObj(const QString& target)
    : theMsgType(0, QStringLiteral("<unassigned>"))
    , theError(QStringLiteral("working"), QString::fromLatin1(kSource), 16)
    , theTarget(target)
{
    QMutexLocker lock(&theObjectsMutex);
    theObjs.insert(this);
}

SynchronousObj::~SynchronousObj()
{
    QMutexLocker lock(&theObjectsMutex);
    theObjs.erase(this);
}

// Each target has its own connection state; the default target's is the client's.
bool SynchronousObj::Connected() const
{
    return theTarget.isEmpty() ? EVKRequest::theConnected.load() : ClientSocket::IsConnected(theTarget);
}

bool SynchronousObj::Exec()
{
    QDialog* dialog = dynamic_cast<QDialog*>(this);
    if (!Connected()) {
        QMutexLocker lock(&theMutex);
        theError = EVKError(QStringLiteral("Not Connected"), QString::fromLatin1(kSource), 75);
        return false;
    }
    SynchronousRequest::Factory(dialog, theArgs, theMsgType, this, theTarget);
    QMutexLocker lock(&theMutex);
    for (;;) {
        if (theError != "working")
            return theError == "ok!";
        if (dialog && EVKIsPrimaryThread()) {
            lock.unlock();
            QCoreApplication::processEvents(QEventLoop::AllEvents, kPumpMs);
            lock.relock();
            if (!Connected()) {
                theError = EVKError(QStringLiteral("Not Connected"), QString::fromLatin1(kSource), 90);
                return false;
            }
            continue;
        }
        theCondition.wait(&theMutex);
    }
}

void SynchronousObj::Epilog(const EVKError& error, const EVKParsedArgs& reply)
{
    {
        QMutexLocker lock(&theMutex);
        theError = error;
        theReply = reply;
    }
    // Outside the lock, so that the caller does not wake only to wait for it; the object cannot
    // go meanwhile, as its destructor waits for theObjectsMutex that SafeEpilog holds.
    theCondition.wakeAll();
}

void SynchronousObj::SafeEpilog(SynchronousObj* object, const EVKError& error, const EVKParsedArgs& reply)
{
    QMutexLocker lock(&theObjectsMutex);
    if (theObjs.count(object))
        object->Epilog(error, reply);
}
