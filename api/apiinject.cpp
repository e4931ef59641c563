// Touch injection: queued on the local daemon's post thread, never waiting for the daemon.

#include "api/apiboundary.h"
#include "api/apilibrary.h"
#include "api/apipostthread.h"
#include "api/apitrace.h"
#include "api/include/vornapi.h"

#include "evk/evkcommon/evkargs.h"

namespace {
const unsigned long long kDefaultInjectFlags = _InjectToClients | _InjectPositions;
}

unsigned short HXApiInjectTouchEx(unsigned char handle, unsigned int x, unsigned int y, unsigned int stylus,
                                  unsigned short touching, unsigned long long injectFlags)
{
    return NoThrow<unsigned short>(1, [&]() -> unsigned short {
        ApiTrace() << "Entering HXApiInjectTouch";
        // Closed, there is no post thread to take it, nor a daemon to reach.
        if (!ApiLibrary::evkOk.load()) {
            LastError::Set(QStringLiteral("Not Connected"));
            return 1;
        }
        std::vector<QString> entry;
        EVKArgs::MakeArg(entry, QStringLiteral("mode"), QStringLiteral("injecttouch"));
        EVKArgs::MakeArg(entry, QStringLiteral("id"), QString::number(handle));
        EVKArgs::MakeArg(entry, QStringLiteral("x"), QString::number(x));
        EVKArgs::MakeArg(entry, QStringLiteral("y"), QString::number(y));
        EVKArgs::MakeArg(entry, QStringLiteral("st"), QString::number(stylus));
        EVKArgs::MakeArg(entry, QStringLiteral("touching"), QString::number(touching));
        EVKArgs::MakeArg(entry, QStringLiteral("inject_flags"), QString::number(injectFlags));
        APIPostThread::Instance(QString())->Post(entry, true);
        ApiTrace() << "Leaving HXApiInjectTouch";
        return 1;
    });
}

unsigned short HXApiInjectTouch(unsigned char handle, unsigned int x, unsigned int y, unsigned int stylus,
                                unsigned short touching)
{
    return HXApiInjectTouchEx(handle, x, y, stylus, touching, kDefaultInjectFlags);
}
