// The diagnostics steps that ask the daemon: each appends its lines to the caller's report, a
// failed request as one line with the last error text.

#include "api/apiboundary.h"
#include "api/include/vornapiinternal.h"
#include "api/internalrequest.h"

#include "evk/evkcommon/evkdatastore.h"
#include "evk/evkcommon/evkparsedargs.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {
const int kLastErrorLength = 1023;
const int kDriverVersionBytes = 16;
const int kReleaseBytes = 64;

// Sends the request; on failure appends the last error and returns false.
bool Ask(QStringList& report, const std::vector<QString>& items, EVKParsedArgs& reply)
{
    if (InternalRequest(items, reply))
        return true;
    report << LastError::Text().left(kLastErrorLength);
    return false;
}

void Step(QStringList& report, const std::vector<QString>& items)
{
    NoThrowVoid([&] {
        EVKParsedArgs reply;
        Ask(report, items, reply);
    });
}

// The daemon gives vendor and product as four hexadecimal digits; anything else must not become
// part of a file name.
bool IsUsbId(const QString& text)
{
    static const QRegularExpression fourHexDigits(QStringLiteral("^[0-9a-fA-F]{4}$"));
    return fourHexDigits.match(text).hasMatch();
}

void WriteReport(QStringList& report, const QString& path, const std::vector<QString>& lines)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        report << QStringLiteral("Unable to open ") + path;
        return;
    }
    for (const QString& line : lines)
        file.write(line.toUtf8() + '\n');
}
}

void DoFileDebug(QStringList& report, const QString& level, QTemporaryDir& folder)
{
    Step(report, RequestItems(QStringLiteral("filedebug"),
                              {{QStringLiteral("level"), level}, {QStringLiteral("logpath"), folder.path()}}));
}

void DoUSBDevices(QStringList& report)
{
    NoThrowVoid([&] {
        EVKParsedArgs reply;
        if (!Ask(report, RequestItems(QStringLiteral("usbdevices")), reply))
            return;
        for (const QString& device : reply.NamedVector(QStringLiteral("device")))
            report << QString::fromLatin1(device.toLatin1().constData());
    });
}

void DoRecordRaw(QStringList& report, QTemporaryDir& folder)
{
    const QString path = ConcatNativePath(folder.path(), QStringLiteral("vorn.raw.txt"));
    Step(report, RequestItems(QStringLiteral("recordraw"), {{QStringLiteral("logpath"), path}}));
}

void DoRecordRawEnd()
{
    NoThrowVoid([] { InternalRequest(QString(), RequestItems(QStringLiteral("recordrawend")), nullptr); });
}

void DoGet(QStringList& report, int handle)
{
    NoThrowVoid([&] {
        EVKParsedArgs reply;
        const auto items = RequestItems(QStringLiteral("vornutilsget"),
                                        {{QStringLiteral("id"), QString::number(handle)}, {QStringLiteral("name"), QStringLiteral("*")}});
        if (!Ask(report, items, reply))
            return;
        const std::vector<QString>& names = reply.NamedVector(QStringLiteral("name"));
        const std::vector<QString>& values = reply.NamedVector(QStringLiteral("value"));
        for (size_t i = 0; i < names.size(); ++i)
            report << names[i] + QStringLiteral(": ") + (i < values.size() ? values[i] : QString());
    });
}

void DoVersion(QStringList& report)
{
    NoThrowVoid([&] {
        char version[kDriverVersionBytes] = {};
        char release[kReleaseBytes] = {};
        HXApiGetDriverVersion(version);
        HXApiGetSetting(0, "Release", release, sizeof release);
        report << QString::fromLatin1(version) + QLatin1Char('.') + QString::fromLatin1(release);
    });
}

void DoDumpHID(QStringList& report, int handle, QTemporaryDir& folder)
{
    NoThrowVoid([&] {
        EVKParsedArgs reply;
        const auto items = RequestItems(QStringLiteral("diagnostics"),
                                        {{QStringLiteral("id"), QString::number(handle)}, {QStringLiteral("test"), QStringLiteral("dumphid")}});
        if (!Ask(report, items, reply) || !reply.HasNamedArg(QStringLiteral("vid")))
            return;
        const QString& vid = reply.NamedScalar(QStringLiteral("vid"), true);
        const QString& pid = reply.NamedScalar(QStringLiteral("pid"), true);
        if (!IsUsbId(vid) || !IsUsbId(pid)) {
            report << QStringLiteral("Unexpected USB identity \"%1\" \"%2\" of device %3").arg(vid, pid).arg(handle);
            return;
        }
        const QString name = QStringLiteral("vorn_%1_%2_%3.hid").arg(handle).arg(vid, pid);
        WriteReport(report, ConcatNativePath(folder.path(), name), reply.NamedVector(QStringLiteral("report")));
    });
}
