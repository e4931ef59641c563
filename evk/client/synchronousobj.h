#pragma once

// A blocking call: the caller sets the message type and arguments, Exec sends the message to the
// server through the request thread and waits until the reply or an error is there. The error is
// also the state: "working" while the call is outstanding, "ok!" on success, any other text on
// failure ("Not Connected" at once when the target is not connected). One object serves one call.
//
//   SynchronousObj call(QString());
//   call.theMsgType = EVKMessageType(eMsgAPIOperation);
//   EVKArgs::MakeArg(call.theArgs, "mode", "getsetting");
//   if (call.Exec()) value = call.theReply.NamedScalar("value", true);

#include "evk/evkcommon/evkerror.h"
#include "evk/evkcommon/evkmessagetype.h"
#include "evk/evkcommon/evkparsedargs.h"

#include <QMutex>
#include <QString>
#include <QWaitCondition>

#include <set>
#include <vector>

class SynchronousObj
{
public:
    // The empty target is the default server's connection.
    explicit SynchronousObj(const QString& target);
    virtual ~SynchronousObj();

    SynchronousObj(const SynchronousObj&) = delete;
    SynchronousObj& operator=(const SynchronousObj&) = delete;

    // Sends the message and blocks until the outcome; true exactly when it is success. Never on the
    // request thread. Part of a dialog on the primary thread, it pumps events while it waits.
    bool Exec();
    // Delivers the outcome and wakes the caller; the object must outlive the call (SafeEpilog sees
    // to that).
    void Epilog(const EVKError& error, const EVKParsedArgs& reply);
    // Delivers the outcome only to an object that still exists.
    static void SafeEpilog(SynchronousObj* object, const EVKError& error, const EVKParsedArgs& reply);

    std::vector<QString> theArgs;
    EVKParsedArgs theReply;
    EVKMessageType theMsgType;
    EVKError theError;
    const QString theTarget;
    QMutex theMutex;
    QWaitCondition theCondition;

    // Never destroyed: a request that the end of request processing left running may still
    // answer its call, and that caller end its object, while the process ends.
    static std::set<SynchronousObj*>& theObjs;
    static QMutex& theObjectsMutex;

private:
    bool Connected() const;
};
