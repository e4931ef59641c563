#include "api/internalrequest.h"

#include "api/apicall.h"

#include "evk/evkcommon/evkargs.h"
#include "evk/evkcommon/evkparsedargs.h"

std::vector<QString> RequestItems(const QString& mode, std::initializer_list<std::pair<QString, QString>> items)
{
    std::vector<QString> args;
    EVKArgs::MakeArg(args, QStringLiteral("mode"), mode);
    for (const auto& [name, value] : items)
        EVKArgs::MakeArg(args, name, value);
    return args;
}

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
