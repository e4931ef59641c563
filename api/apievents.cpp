// Event registration and posting: the daemon learns a registration first, then the library's
// table gets its row, so a refused registration leaves no row behind.

#include "api/apiboundary.h"
#include "api/apicall.h"
#include "api/apieventthread.h"
#include "api/apilibrary.h"
#include "api/include/vornapi.h"

#include <QByteArray>

unsigned short HXApiRegisterEvent(unsigned char handle, unsigned long context, unsigned long types,
                                  HXApiCallback callback)
{
    return NoThrow<unsigned short>(0, [&]() -> unsigned short {
        if (!callback) {
            LastError::Set(QStringLiteral("Invalid value for callback"));
            return 0;
        }
        if (!ApiLibrary::evkOk.load()) {
            // Kept for the re-registration that follows the first connection.
            if (types != _EventTypeConfiguration) {
                LastError::Set(
                    QStringLiteral("HXApiRegisterEvent called before HXApiOpen; only allowed for _EventConfiguration"));
                return 0;
            }
            APIEventThread::RegisterEvent(handle, context, types, callback);
            return 1;
        }
        ApiCall call("HXApiRegisterEvent");
        call.Arg(QStringLiteral("mode"), QStringLiteral("registerevent"))
            .Arg(QStringLiteral("types"), QString::number(types))
            .Arg(QStringLiteral("handle"), APIEventThread::HandleText(callback))
            .Arg(QStringLiteral("context"), QString::number(context));
        if (!call.Exec())
            return 0;
        APIEventThread::RegisterEvent(handle, context, types, callback);
        call.Leave();
        return 1;
    });
}

unsigned short HXApiUnregisterEvent(HXApiCallback callback)
{
    return NoThrow<unsigned short>(0, [&]() -> unsigned short {
        ApiCall call("HXApiUnregisterEvent");
        call.Arg(QStringLiteral("mode"), QStringLiteral("unregisterevent"))
            .Arg(QStringLiteral("handle"), APIEventThread::HandleText(callback));
        if (!call.Exec())
            return 0;
        APIEventThread::UnregisterEvent(callback);
        call.Leave();
        return 1;
    });
}

unsigned short HXApiUnregisterEventContext(unsigned long context)
{
    return NoThrow<unsigned short>(0, [&]() -> unsigned short {
        ApiCall call("HXApiUnregisterEventContext");
        call.Arg(QStringLiteral("mode"), QStringLiteral("unregisterevent"))
            .Arg(QStringLiteral("context"), QString::number(context));
        if (!call.Exec())
            return 0;
        APIEventThread::UnregisterEvent(context);
        call.Leave();
        return 1;
    });
}

unsigned short HXApiPostPointerEvent(const _PointerEvent* record)
{
    return NoThrow<unsigned short>(0, [&]() -> unsigned short {
        if (!record) {
            LastError::Set(QStringLiteral("Invalid value for record"));
            return 0;
        }
        const QByteArray bytes(reinterpret_cast<const char*>(record), sizeof *record);
        ApiCall call("HXApiPostPointerEvent");
        call.Arg(QStringLiteral("mode"), QStringLiteral("postpointerevent"))
            .Arg(QStringLiteral("encoded"), QString::fromLatin1(bytes.toBase64()));
        if (!call.Exec())
            return 0;
        call.Leave();
        return 1;
    });
}
