#include "api/internalrequest.h"

#include "api/apicall.h"

#include "evk/evkcommon/evkparsedargs.h"

bool InternalRequest(const QString& target, const std::vector<QString>& items, QByteArray* reply, QString* error)
{
    ApiCall call("InternalApiGeneric", QString(), target);
    call.Args(items);
    if (!call.Exec()) {
        if (error)
            *error = call.Error();
        return false;
    }
    if (reply)
        *reply = call.Reply().Raw();
    call.Leave();
    return true;
}

bool InternalRequest(const std::vector<QString>& items, EVKParsedArgs& reply)
{
    QByteArray bytes;
    if (!InternalRequest(QString(), items, &bytes))
        return false;
    reply.FromRaw(bytes);
    return true;
}
