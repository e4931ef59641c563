// The generic requests and the sleep of the internal API, and the internal operations on the
// local daemon built on them.

#include "api/apiboundary.h"
#include "api/apieventthread.h"
#include "api/apilibrary.h"
#include "api/apitext.h"
#include "api/include/vornapiinternal.h"
#include "api/internalrequest.h"

#include "evk/client/evkrequest.h"
#include "evk/evkcommon/evkargs.h"
#include "evk/evkcommon/evkfileutils.h"
#include "evk/evkcommon/evkparsedargs.h"
#include "evk/evkcomms/clientcommsthread.h"

#include <QDir>

#include <limits>

namespace {
const QString kItemSeparator = QString(QChar(0x04));
const int kInstallPollMs = 1000;

// A request whose reply is not read; its failure stays in the last error.
void Notice(const QString& mode, std::initializer_list<std::pair<QString, QString>> items = {})
{
    NoThrowVoid([&] { InternalRequest(QString(), RequestItems(mode, items), nullptr); });
}

// The history's entries as rows of a table: label, gap, text.
QString HistoryTable(const QString& history)
{
    QString table = QStringLiteral("<table>") + history + QStringLiteral("</table>");
    table.replace(QStringLiteral("&nbsp;"), QString());
    table.replace(QStringLiteral("<b>"), QStringLiteral("<tr><td align='right';><b>"));
    table.replace(QStringLiteral("</b>"), QStringLiteral("</b></td><td width='20'></td><td>"));
    table.replace(QStringLiteral("<br>"), QStringLiteral("</td></tr>"));
    return table;
}

unsigned short SettingsFile(const QString& mode, const QString& path)
{
    return NoThrow<unsigned short>(0, [&]() -> unsigned short {
        const auto items = RequestItems(mode, {{QStringLiteral("filepath"), path}, {QStringLiteral("cwd"), QDir::currentPath()}});
        return InternalRequest(QString(), items, nullptr) ? 1 : 0;
    });
}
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

void InternalApiSetStopWaits(int ms)
{
    APIEventThread::theStopWaitMs = ms;
    EVKRequest::theStopWaitMs = ms;
    ClientCommsThread::theStopWaitMs = ms;
}

void HXApiDisplayChange()
{
    Notice(QStringLiteral("display_change"));
}

void HXApiDeviceChange()
{
    Notice(QStringLiteral("device_change"));
}

void HXApiUninstall()
{
    Notice(QStringLiteral("api_uninstall"));
}

void IHXApiNotify(const QString& text)
{
    Notice(QStringLiteral("notify"), {{QStringLiteral("msg"), text}});
}

void IHXApiUSBAttach(bool attach)
{
    Notice(QStringLiteral("usbattach"), {{QStringLiteral("attach"), attach ? QStringLiteral("y") : QStringLiteral("n")}});
}

QString HXApiGetHistory()
{
    return NoThrow(QString(), [] {
        EVKParsedArgs reply;
        if (!InternalRequest(RequestItems(QStringLiteral("gethistory")), reply))
            return QString();
        // The history is one row; more would leave no single value to show.
        const std::vector<QString>& rows = reply.NamedVector(QStringLiteral("history"));
        if (rows.size() > 1)
            return QString();
        return HistoryTable(rows.empty() ? QString() : rows.front());
    });
}

void HXApiWait4Install()
{
    NoThrowVoid([] {
        for (;;) {
            EVKParsedArgs reply;
            if (InternalRequest(RequestItems(QStringLiteral("wait4install")), reply)
                && !reply.NamedBool(QStringLiteral("running"), true))
                return;
            EVKSleep(kInstallPollMs);
        }
    });
}

unsigned short HXApiDumpSettings(const QString& path)
{
    return SettingsFile(QStringLiteral("dumpsettings"), path);
}

unsigned short HXApiLoadSettings(const QString& path)
{
    return SettingsFile(QStringLiteral("loadsettings"), path);
}

bool HXApiSendRS232(unsigned char handle, const unsigned char* data, unsigned int length, unsigned int delayMs)
{
    return NoThrow(false, [&] {
        if (length > unsigned(std::numeric_limits<int>::max())) {
            LastError::Set(QStringLiteral("Invalid value for length"));
            return false;
        }
        if (!data && length > 0) {
            LastError::Set(QStringLiteral("Invalid value for data"));
            return false;
        }
        const QByteArray bytes(reinterpret_cast<const char*>(data), int(length));
        const auto items = RequestItems(QStringLiteral("sendrs232"), {{QStringLiteral("id"), QString::number(handle)},
                                                                      {QStringLiteral("data"), QString::fromLatin1(bytes.toBase64())},
                                                                      {QStringLiteral("delayms"), QString::number(delayMs)}});
        return InternalRequest(QString(), items, nullptr);
    });
}

bool HXApiClientCommsInit(const QString& target)
{
    return NoThrow(false, [&] {
        // Closed, there is no framework whose connection threads could take it.
        if (!ApiLibrary::evkOk.load()) {
            LastError::Set(QStringLiteral("Not Connected"));
            return false;
        }
        return ClientCommsInit(0, target);
    });
}
