#include "evk/evkcommon/evkstart.h"

#include "evk/evkcommon/backupagent.h"
#include "evk/evkcommon/evkclientpart.h"
#include "evk/evkcommon/evkerror.h"
#include "evk/evkcommon/evkhooks.h"
#include "evk/evkcommon/evkidentity.h"
#include "evk/evkcommon/evklog.h"
#include "evk/evkcommon/evknode.h"
#include "evk/evkcommon/evkprimarythread.h"
#include "evk/evkcommon/evkservice.h"
#include "evk/evkcommon/evksettings.h"
#include "evk/evkcommon/evksql.h"
#include "evk/evkcommon/messagedispatcher.h"
#include "evk/evkcomms/clientcommsthread.h"
#include "evk/evkcomms/commonsocket.h"
#include "evk/evkcomms/configuredport.h"
#include "evk/evkcomms/serversocket.h"
#include "platform/pathmapper.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkProxy>
#include <QSettings>
#include <QTranslator>

#include <memory>

QObject* theEVKMainObject = nullptr;
QObject* theEVKMainObject2 = nullptr;
ServerSocket* gServerSocket = nullptr;
bool gIsServer = false;
bool evkHasGui = false;
QString evkPassed;
bool evkMainObjectInitCalled = false;
QTranslator translator;
QString evkBuild;
QString evkRelease;

namespace {
// QCoreApplication keeps a reference to its argument count for its whole life.
int theApplicationArgc = 0;
// Started with the program's objects; ended first, so that no backup tick reaches the database
// as it closes.
std::unique_ptr<BackupAgent> theBackupAgent;

void createApplication(int argc, char** argv, EVKAppType appType)
{
    if (QCoreApplication::instance())
        return; // the host program's own object is used
    theApplicationArgc = argc;
    // Lives until the process ends.
    if (appType == eEVKAppWindowless)
        new QCoreApplication(theApplicationArgc, argv);
    else
        EVKClientPart::Instance().CreateApplication(theApplicationArgc, argv, appType);
}

// A server that listens nowhere serves nobody: the start fails, naming the port.
[[noreturn]] void listenFailed(int port)
{
    const QString text = gServerSocket->serverError() == QAbstractSocket::AddressInUseError
        ? QStringLiteral("Port %1 is taken: another program listens on it").arg(port)
        : QStringLiteral("Cannot listen on port %1: %2").arg(port).arg(gServerSocket->errorString());
    EVKLog(EVKLog::Always) << text;
    _EVKThrow(text, __FILE__, __LINE__);
}

void startServer()
{
    const int port = ConfiguredListeningPort();
    EVKLog(EVKLog::Dbg) << "port=" << port;
    gServerSocket = new ServerSocket;
    const int remoteDefault = _EVKGetProgramName().left(4) != QLatin1String("vorn") ? 1 : 0;
    const int remote = EVKSettings::GetSetting(QStringLiteral("evk"), QStringLiteral("toip.client"), remoteDefault);
    const QHostAddress address(remote ? QHostAddress::Any : QHostAddress::LocalHost);
    gServerSocket->listen(address, quint16(port));
    // The program may listen elsewhere instead (the daemon on the loopback alone).
    EVKListeningCallback();
    if (!gServerSocket->isListening())
        listenFailed(port);
}

void deleteAndClear(QObject*& object)
{
    delete object;
    object = nullptr;
}
}

void EVKInit(const QString& build, const QString& release)
{
    EVKSetPrimaryThread();
    // System-scope settings stay inside $VORN_ROOT from the first read on.
    PathMapper::useMappedSystemSettings();
    EVKSettings::Init();
    EVKLog(EVKLog::Trc) << "EVKInit()";
    evkRelease = release;
    evkBuild = build;
    MessageDispatcher::Register();
}

int EVKExec(int argc, char** argv, bool initialiseDatabase, bool clientComms, bool server, EVKAppType appType,
            bool runAsService, bool backupAgent, bool spare, int (*execFunction)())
{
    EVKLog(EVKLog::Trc) << "EVKExec()";
    evkHasGui = appType == eEVKAppMainWindow;
    EVKLog(EVKLog::Trc) << "EVKExec: checking args";

    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLatin1(argv[i]);
        // "-lang" and its word are consumed; the interface language is a user setting.
        if (argument == QLatin1String("-lang") && i + 1 < argc) {
            ++i;
            continue;
        }
        evkPassed = argument;
    }

    if (runAsService) {
        EVKService* service = new EVKService(argc, argv, _EVKGetProgramName(), EVKGetServiceDescription());
        service->SetFlags(evkHasGui, server, clientComms, initialiseDatabase, backupAgent, spare);
        // The shell's own status: a service stopped by a signal or a control command ends with 0.
        const int result = service->exec();
        delete service;
        return result;
    }

    createApplication(argc, argv, appType);
    gIsServer = server;
    const bool started = start_with_exceptions(initialiseDatabase, clientComms, server, appType, backupAgent, spare);
    if (!execFunction || !started)
        return 0;
    const int result = execFunction();
    terminate_with_exceptions();
    return result;
}

bool start_with_exceptions(bool initialiseDatabase, bool clientComms, bool server, EVKAppType appType,
                           bool backupAgent, bool)
{
    EVKLog(EVKLog::Always) << "EVK started: log path is " << EVKLog::GetLogFilePath();
    EVKLog(EVKLog::Trc) << "start_with_exceptions()";
    qRegisterMetaType<EVKNODE>("EVKNODE");
    EVKSetApplicationProxy();

    if (server)
        startServer();
    if (initialiseDatabase)
        EVKSql::InitDbms(true);

    EVKClientPart& client = EVKClientPart::Instance();
    if (appType == eEVKAppMainWindow) {
        client.CreateMainWindows();
    } else {
        theEVKMainObject = CreateMainObject(false);
        client.InitMainObject(theEVKMainObject);
    }

    if (!EVKAppCreatedCallback())
        return false;

    client.StartRequests(theEVKMainObject);
    if (theEVKMainObject2)
        client.StartRequests(theEVKMainObject2);
    if (clientComms) {
        ClientCommsInit(0, QString());
        client.RequestsStarted(theEVKMainObject);
        if (theEVKMainObject2)
            client.RequestsStarted(theEVKMainObject2);
    }
    if (backupAgent)
        theBackupAgent = std::make_unique<BackupAgent>();
    return true;
}

void terminate_with_exceptions()
{
    EVKLog(EVKLog::Trc) << "terminate_with_exceptions()";
    theBackupAgent.reset();
    EVKClientPart& client = EVKClientPart::Instance();
    client.StopRequests(theEVKMainObject);
    if (theEVKMainObject2)
        client.StopRequests(theEVKMainObject2);
    EVKSql::TerminateDbms(true);
    ClientCommsTerminate();
    // A request that Stop left running ends now that its connection is gone; it refers to the
    // main objects, and to state that goes with the process.
    client.WaitForRequestThread();
    delete gServerSocket;
    gServerSocket = nullptr;
    deleteAndClear(theEVKMainObject);
    deleteAndClear(theEVKMainObject2);
}

bool EVKProcessStdArgs(int argc, char** argv)
{
    EVKSettings::SetApplicationFolderPath(argc, argv);
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLatin1(argv[i]);
        if (argument.left(6) == QLatin1String("level="))
            evkLevelOverride = argument.mid(6);
    }
    return true;
}

void EVKSetApplicationProxy()
{
    QSettings settings(QSettings::UserScope, QStringLiteral("dorvik"), QStringLiteral("evk"));
    const QString host = settings.value(QStringLiteral("proxy/host"), QString()).toString();
    if (host.isEmpty())
        return;
    const QString port = settings.value(QStringLiteral("proxy/port"), QString()).toString();
    const QString user = settings.value(QStringLiteral("proxy/user"), QString()).toString();
    const QString password = settings.value(QStringLiteral("proxy/password"), QString()).toString();

    QNetworkProxy proxy(QNetworkProxy::Socks5Proxy, host, quint16(port.toInt()));
    if (!user.isEmpty())
        proxy.setUser(user);
    if (!password.isEmpty())
        proxy.setPassword(password);
    QNetworkProxy::setApplicationProxy(proxy);
}

QString EVKGetPassed()
{
    return evkPassed;
}
