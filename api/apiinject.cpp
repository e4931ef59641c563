// Touch injection: queued on a post thread (the local daemon's, or a named driver's), never
// waiting for the driver.

#include "api/apiboundary.h"
#include "api/apilibrary.h"
#include "api/apipostthread.h"
#include "api/apitrace.h"
#include "api/include/vornapi.h"
#include "api/include/vornapiinternal.h"

#include "evk/evkcommon/evkutils.h"


namespace {
const unsigned long long kDefaultInjectFlags = _InjectToClients | _InjectPositions;

// Appends the text and then the value in decimal.
char* PutItem(char* at, const char* text, unsigned long long value)
{
    while (*text)
        *at++ = *text++;
    return WriteDecimal(at, value);
}

// The entry's items joined with 0x05, written in one go: a flood of injections builds one
// string per touch, not one per item and number.
QString InjectEntry(unsigned char handle, unsigned int x, unsigned int y, unsigned int stylus, unsigned int touching,
                    unsigned long long injectFlags)
{
    char text[160];
    char* at = PutItem(text, "mode=injecttouch\x05id=", handle);
    at = PutItem(at, "\x05x=", x);
    at = PutItem(at, "\x05y=", y);
    at = PutItem(at, "\x05st=", stylus);
    at = PutItem(at, "\x05touching=", touching);
    at = PutItem(at, "\x05inject_flags=", injectFlags);
    return QString::fromLatin1(text, int(at - text));
}

// Queues the entry on the target's post thread. Closed, there is no post thread to take it,
// nor a driver to reach.
void Queue(const QString& target, const QString& entry, bool processEvents)
{
    if (!ApiLibrary::evkOk.load()) {
        LastError::Set(QStringLiteral("Not Connected"));
        return;
    }
    APIPostThread::Instance(target)->PostEntry(entry, processEvents);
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
