// Touch injection: queued on a post thread (the local daemon's, or a named driver's), never
// waiting for the driver.

#include "api/apiboundary.h"
#include "api/apilibrary.h"
#include "api/apipostthread.h"
#include "api/apitrace.h"
#include "api/include/vornapi.h"
#include "api/include/vornapiinternal.h"

#include "evk/evkcommon/evkargs.h"

namespace {
const unsigned long long kDefaultInjectFlags = _InjectToClients | _InjectPositions;

std::vector<QString> InjectEntry(unsigned char handle, unsigned int x, unsigned int y, unsigned int stylus,
                                 unsigned int touching, unsigned long long injectFlags)
{
    std::vector<QString> entry;
    EVKArgs::MakeArg(entry, QStringLiteral("mode"), QStringLiteral("injecttouch"));
    EVKArgs::MakeArg(entry, QStringLiteral("id"), QString::number(handle));
    EVKArgs::MakeArg(entry, QStringLiteral("x"), QString::number(x));
    EVKArgs::MakeArg(entry, QStringLiteral("y"), QString::number(y));
    EVKArgs::MakeArg(entry, QStringLiteral("st"), QString::number(stylus));
    EVKArgs::MakeArg(entry, QStringLiteral("touching"), QString::number(touching));
    EVKArgs::MakeArg(entry, QStringLiteral("inject_flags"), QString::number(injectFlags));
    return entry;
}

// Queues the entry on the target's post thread. Closed, there is no post thread to take it,
// nor a driver to reach.
void Queue(const QString& target, const std::vector<QString>& entry, bool processEvents)
{
    if (!ApiLibrary::evkOk.load()) {
        LastError::Set(QStringLiteral("Not Connected"));
        return;
    }
    APIPostThread::Instance(target)->Post(entry, processEvents);
}
}

unsigned short HXApiInjectTouchEx(unsigned char handle, unsigned int x, unsigned int y, unsigned int stylus,
                                  unsigned short touching, unsigned long long injectFlags)
{
    return NoThrow<unsigned short>(1, [&]() -> unsigned short {
        ApiTrace() << "Entering HXApiInjectTouch";
        Queue(QString(), InjectEntry(handle, x, y, stylus, touching, injectFlags), true);
        ApiTrace() << "Leaving HXApiInjectTouch";
        return 1;
    });
}

unsigned short HXApiInjectTouch(unsigned char handle, unsigned int x, unsigned int y, unsigned int stylus,
                                unsigned short touching)
{
    return HXApiInjectTouchEx(handle, x, y, stylus, touching, kDefaultInjectFlags);
}

bool HXApiInjectTouchEx2(unsigned char handle, const QString& target, unsigned int x, unsigned int y,
                         unsigned int stylus, bool touching, unsigned long long injectFlags)
{
    return NoThrow(true, [&] {
        ApiTrace() << "Entering HXApiInjectTouchEx2";
        Queue(target, InjectEntry(handle, x, y, stylus, touching ? 1 : 0, injectFlags), false);
        ApiTrace() << "Leaving HXApiInjectTouchEx2";
        return true;
    });
}
