// Macro requests: one USB transfer on a device (a legacy macro text), or a named macro.

#include "api/apiboundary.h"
#include "api/apitrace.h"
#include "api/include/vornapiinternal.h"
#include "api/internalrequest.h"

#include "evk/evkcommon/evkparsedargs.h"

namespace {
const int kLoggedErrorLength = 1023;

unsigned short SendMacro(const char* name, const QString& verb, unsigned char handle, const QString& macro,
                         QByteArray& response)
{
    ApiTrace() << "Entering " << name << " ";
    EVKParsedArgs reply;
    const auto items = RequestItems(verb, {{QStringLiteral("id"), QString::number(handle)}, {QStringLiteral("macro"), macro}});
    unsigned short result = 0;
    if (InternalRequest(items, reply)) {
        response = QByteArray::fromBase64(reply.NamedScalar(QStringLiteral("response_data"), true).toLatin1());
        result = 1;
    } else {
        ApiTrace() << "Server reports error:" << LastError::Text().left(kLoggedErrorLength);
    }
    ApiTrace() << "Leaving " << name;
    return result;
}
}

unsigned short HXApiSendLegacyMacroSynchronous(unsigned char handle, const QString& macro, QByteArray& response)
{
    return NoThrow<unsigned short>(0, [&] {
        return SendMacro("HXApiSendLegacyMacroSynchronous", QStringLiteral("sendlegacymacrosynchronous"), handle, macro,
                         response);
    });
}

unsigned short HXApiSendMacroSynchronous(unsigned char handle, const QString& macroName, QByteArray& response)
{
    return NoThrow<unsigned short>(0, [&] {
        return SendMacro("HXApiSendMacroSynchronous", QStringLiteral("sendmacrosynchronous"), handle, macroName, response);
    });
}
