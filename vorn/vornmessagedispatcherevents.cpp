// The verbs of event registrations, programs, logging and the daemon itself: all answered on the
// dispatch thread.

#include "vorn/vornmessagedispatcher.h"

#include "vorn/clientevents.h"
#include "vorn/daemonlog.h"
#include "vorn/datasource.h"
#include "vorn/peerfiles.h"

#include "evk/evkcommon/evkargs.h"
#include "evk/evkcommon/evkdatastore.h"
#include "evk/evkcommon/evkerror.h"
#include "evk/evkcommon/evkidentity.h"
#include "evk/evkcommon/evklog.h"
#include "evk/evkcommon/evkparsedargs.h"
#include "evk/evkcommon/evksettings.h"
#include "evk/evkcommon/evkstart.h"

#include <QDir>
#include <QFile>

#include <cstring>

namespace {
// filedebug's levels and their log options.
int logOptionsOfLevel(int level)
{
    const int verbose = EVKLog::Cmd | EVKLog::Err | EVKLog::Dbg | EVKLog::Trc;
    static const int options[] = {0, EVKLog::Err, verbose, verbose | EVKLog::DebugHigh, verbose | EVKLog::Sql,
                                  verbose | EVKLog::Sql | EVKLog::DebugHigh};
    return level >= 1 && level <= 5 ? options[level] : -1;
}
}

void VORNMessageDispatcher::GetDriverVersion(const EVKParsedArgs&)
{
    QString version = evkRelease + QLatin1Char('_') + evkBuild;
    EVKArgs::MakeArg(SQLResult(), QStringLiteral("version"), version.replace(QLatin1Char('_'), QLatin1Char('.')));
}

void VORNMessageDispatcher::PostPointerEvent(const EVKParsedArgs& args)
{
    const QByteArray bytes = QByteArray::fromBase64(args.NamedScalar(QStringLiteral("encoded"), false).toLatin1());
    _PointerEvent event;
    std::memset(&event, 0, sizeof event);
    std::memcpy(&event, bytes.constData(), std::min(size_t(bytes.size()), sizeof event));
    ClientEvents::PostEvent(event);
}

void VORNMessageDispatcher::RegisterEvent(const EVKParsedArgs& args)
{
    const quint64 types = args.NamedScalar(QStringLiteral("types"), false).toULongLong();
    const QString& handle = args.NamedScalar(QStringLiteral("handle"), false);
    const QString& context = args.NamedScalar(QStringLiteral("context"), false);
    ClientEvents::Register(theNode, handle, context, types);
}

void VORNMessageDispatcher::UnregisterEvent(const EVKParsedArgs& args)
{
    if (args.HasNamedArg(QStringLiteral("handle")))
        ClientEvents::UnregisterFunction(theNode, args.NamedScalar(QStringLiteral("handle"), false));
    if (args.HasNamedArg(QStringLiteral("context")))
        ClientEvents::UnregisterContext(theNode, args.NamedScalar(QStringLiteral("context"), false));
}

// The log file in the client's folder is opened with the client's rights; the log then reopens
// that very file through its descriptor, so a link put in its place afterwards changes nothing.
// Everything is checked before anything changes: a refused level or file leaves the log open
// where it was.
void VORNMessageDispatcher::FileDebug(const EVKParsedArgs& args)
{
    const QString& levelText = args.NamedScalar(QStringLiteral("level"), false);
    const int level = levelText.toInt();
    const QString& folder = args.NamedScalar(QStringLiteral("logpath"), false);
    if (level == 0) {
        EVKLog::LoggingOff();
        return;
    }
    const int options = logOptionsOfLevel(level);
    if (options < 0)
        EVKThrow(QStringLiteral("Invalid level %1").arg(levelText));
    const QString file = ConcatNativePath(folder, _EVKGetProgramNameBase() + QStringLiteral(".log"));
    if (!QDir::isAbsolutePath(folder))
        EVKThrow(QStringLiteral("Unable to open file %1").arg(file));
    QFile log;
    OpenCallerFile(file, PeerFiles::Append, log);
    EVKLog::LoggingOff();
    EVKLog::SetLogPath(folder);
    std::vector<QString> report;
    EVKLog::LoggingOn(report, QStringLiteral("/proc/self/fd/%1").arg(log.handle()));
    DaemonLog::SetOptions(options);
}

void VORNMessageDispatcher::MousePortInterfaceEnable(const EVKParsedArgs& args)
{
    ClientEvents::MousePortInterfaceEnable(theNode, args.NamedBool(QStringLiteral("state"), false));
}

void VORNMessageDispatcher::UtilsUnload(const EVKParsedArgs&)
{
    ClientEvents::PostConfiguration(_ConfigUtilsUnload);
}

void VORNMessageDispatcher::RegisterProgram(const EVKParsedArgs& args)
{
    const QString& program = args.NamedScalar(QStringLiteral("program"), false);
    const bool asRunning = args.NamedBool(QStringLiteral("registerasrunning"), false);
    const bool failIfRunning = args.NamedBool(QStringLiteral("failifrunning"), false);
    const bool signalRunning = args.NamedBool(QStringLiteral("signalrunningapps"), false);
    const unsigned value = args.NamedScalar(QStringLiteral("value"), false).toUInt();
    ClientEvents::RegisterProgram(theNode, program, asRunning, failIfRunning, signalRunning, value);
}

void VORNMessageDispatcher::GetHistory(const EVKParsedArgs&)
{
    DatabaseRequest(QStringLiteral("select * from vorn_history\n"), eNoTransaction);
}

void VORNMessageDispatcher::ApiUninstall(const EVKParsedArgs&)
{
    if (DataSource::theInstance)
        DataSource::theInstance->Terminate();
}

void VORNMessageDispatcher::Notify(const EVKParsedArgs& args)
{
    ClientEvents::PostDeviceStatusMessage(args.NamedScalar(QStringLiteral("msg"), false), 1);
}

void VORNMessageDispatcher::BootLog(const EVKParsedArgs& args)
{
    const bool on = args.NamedBool(QStringLiteral("on"), false);
    const QString value = on ? QStringLiteral("y") : QStringLiteral("n");
    for (const char* key : {"logdebug", "logdebughigh", "logtrace", "logerrors"})
        EVKSettings::SetSetting(QStringLiteral("vorn"), QString::fromLatin1(key), value);
    EVKArgs::MakeArg(SQLResult(), QStringLiteral("result"),
                     on ? QStringLiteral("Bootlogging enabled") : QStringLiteral("Bootlogging disabled"));
}
