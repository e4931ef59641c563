// The driver's debug log level and version, and the touch threshold of tpk and weida controllers.

#include "utils/utilscommands.h"
#include "utils/utilsoutput.h"
#include "utils/utilsrequest.h"

#include "evk/evkcommon/evkargs.h"
#include "vornapi.h"
#include "vornapiinternal.h"

#include <QStringList>

#include <cstdlib>

int DoFileDebug(const Words& words)
{
    if (words.size() != 2)
        return Usage();
    const QByteArray level = words.at(1);
    if (level != "0" && level != "1" && level != "2" && level != "3")
        return Usage();
    const QByteArray home = qgetenv("HOME");
    std::vector<QString> items = RequestItems(QStringLiteral("filedebug"));
    EVKArgs::MakeArg(items, QStringLiteral("level"), TextOf(level));
    EVKArgs::MakeArg(items, QStringLiteral("logpath"), home.isNull() ? QString() : TextOf(home) + QStringLiteral("/Desktop/"));
    return GenericRequest(items) ? kStatusAccepted : FailedWithLastError();
}

int DoVersion(const Words& words)
{
    if (!WordCountIs(words, 1))
        return -1;
    QStringList line;
    DoVersion(line);
    OutLine(Local(line.value(0)));
    return 0;
}

int DoTPK(const Words& words)
{
    if (!WordCountIs(words, 3))
        return -1;
    const bool known = HasProtocol(gSelectedDevice, QStringLiteral("tpk")) || HasProtocol(gSelectedDevice, QStringLiteral("weida"));
    if (words.at(1) != "touch_threshold" || !known)
        return Usage();
    const int value = std::atoi(words.at(2).constData());
    OutLine("Setting threshold to " + QByteArray::number(value));
    std::vector<QString> items = DeviceRequestItems(QStringLiteral("setcooltouchthreshold"), gSelectedDevice);
    EVKArgs::MakeArg(items, QStringLiteral("val"), QString::number(quint32(value)));
    EVKParsedArgs reply;
    if (!GenericRequest(items, &reply))
        return FailedWithLastError();
    OutLine("Checked updated threshold = " + QByteArray::number(reply.NamedScalar(QStringLiteral("val"), true).toInt()));
    return 0;
}
