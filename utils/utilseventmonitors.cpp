// The monitors that print the driver's records until Ctrl+C (contacts, records of chosen types,
// toolbar touches) and the raw recording the driver writes while the command runs.

#include "utils/utilscommands.h"
#include "utils/utilseventlines.h"
#include "utils/utilsoutput.h"
#include "utils/utilsrequest.h"
#include "utils/utilswait.h"

#include "evk/evkcommon/evkargs.h"
#include "vornapi.h"
#include "vornapiinternal.h"

#include <QFile>

namespace {
const quint64 kAllTypes = ~quint64(0);
const int kToolbarLoopMs = 20;

void TouchesCallback(unsigned long, _PointerEvent* record)
{
    OutLine(TouchesLine(*record));
}

void EventsCallback(unsigned long, _PointerEvent* record)
{
    OutLine(EventsLine(*record));
}

void CBTestCallback(unsigned long, _PointerEvent* record)
{
    OutLine(ToolbarEventsLine(*record));
}

// The monitors' run: the mouse-port interface off for this client, the callback registered for
// the selected device, then until Ctrl+C.
int Monitor(unsigned long context, quint64 types, HXApiCallback callback)
{
    OutLine("Press Ctrl+C to terminate");
    HXApiMousePortInterfaceEnable(gSelectedDevice, 0);
    if (!HXApiRegisterEvent(gSelectedDevice, context, static_cast<unsigned long>(types), callback))
        return FailedWithLastError();
    RunUntilCtrlC();
    return 0;
}

QString RawRecordPath(const Words& words)
{
    if (words.size() == 2)
        return TextOf(words.at(1));
    const QByteArray home = qgetenv("HOME");
    const QString name = QStringLiteral("vorn.raw.txt");
    return home.isNull() ? name : QFile::decodeName(home) + QStringLiteral("/Desktop/") + name;
}
}

int DoTouches(const Words& words)
{
    if (!WordCountIs(words, 1))
        return -1;
    return Monitor(1, _EventTypeDigitiserEvent, TouchesCallback);
}

int DoEvents(const Words& words)
{
    if (words.size() != 1 && words.size() != 2)
        return Usage();
    quint64 mask = kAllTypes;
    if (words.size() == 2) {
        const std::optional<quint64> given = EventMask(words.at(1));
        if (!given)
            return Usage();
        mask = *given;
    }
    return Monitor(0, mask, EventsCallback);
}

int DoTestToolbarCallback(const Words& rest)
{
    if (!rest.isEmpty())
        return Usage();
    OutLine("Press Ctrl+C to terminate");
    if (!HXApiRegisterEvent(0, 0, _EventTypeToolbar, CBTestCallback))
        return FailedWithLastError();
    rununtilctrlc = 1;
    while (rununtilctrlc)
        InternalApiSleep(kToolbarLoopMs);
    return 0;
}

int DoRecordRaw(const Words& words)
{
    if (words.size() != 1 && words.size() != 2)
        return Usage();
    const QString path = RawRecordPath(words);
    if (!HXApiRegisterProgram("UTILS_RAW_RECORD", 1, 1, 0))
        return Failed("Already recording");
    std::vector<QString> items = RequestItems(QStringLiteral("recordraw"));
    EVKArgs::MakeArg(items, QStringLiteral("logpath"), path);
    if (!GenericRequest(items))
        return FailedWithLastError();
    OutLine("Press Ctrl+C to terminate");
    // The driver ends the recording when this client, which holds the registration, goes.
    RunUntilCtrlC();
    return kStatusAccepted;
}
