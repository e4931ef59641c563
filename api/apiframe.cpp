// The exports of the call frame itself: the last error, the trace switch and the connection.

#include "api/apiboundary.h"
#include "api/apitext.h"
#include "api/apitrace.h"
#include "api/include/vornapi.h"

#include "evk/client/evkrequest.h"
#include "evk/evkcomms/clientsocket.h"

void HXApiGetLastError(char* buffer, int length)
{
    NoThrowVoid([&] { CopyOut(LastError::Text(), buffer, length); });
}

void HXApiEnableApiTrace(unsigned short enable)
{
    NoThrowVoid([&] { ApiTrace::Enable(enable != 0); });
}

unsigned short HXApiIsDriverConnected(void)
{
    return NoThrow<unsigned short>(0, []() -> unsigned short {
        ApiTrace() << "Entering HXApiIsDriverConnected";
        const unsigned short connected = EVKRequest::theConnected.load() ? 1 : 0;
        // Where the library looked for the driver, for a program that says why it gives up.
        const QString failure = connected ? QString() : ClientSocket::ConnectFailure(QString());
        if (!failure.isEmpty())
            LastError::Set(QStringLiteral("No connection to the driver at ") + failure);
        ApiTrace() << "Leaving HXApiIsDriverConnected rc=" << connected;
        return connected;
    });
}
