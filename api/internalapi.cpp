// The generic requests and the sleep of the internal API.

#include "api/apiboundary.h"
#include "api/apitext.h"
#include "api/include/vornapiinternal.h"
#include "api/internalrequest.h"

#include "evk/evkcommon/evkargs.h"
#include "evk/evkcommon/evkfileutils.h"

namespace {
const QString kItemSeparator = QString(QChar(0x04));
}

unsigned short InternalApiGeneric(const char* argsText, QByteArray& reply)
{
    return InternalApiGenericWithTarget(QString(), argsText, reply);
}

unsigned short InternalApiGenericWithTarget(const QString& target, const char* argsText, QByteArray& reply)
{
    return NoThrow<unsigned short>(0, [&]() -> unsigned short {
        std::vector<QString> items;
        EVKArgs::FromString(items, FromC(argsText), kItemSeparator);
        return InternalRequest(target, items, &reply) ? 1 : 0;
    });
}

void InternalApiSleep(int ms)
{
    if (ms > 0)
        EVKSleep(ms);
}
