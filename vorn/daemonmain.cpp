// The daemon's entry point: its options, its identity, the database, then the framework's
// service runner; and the program hooks the daemon defines (the framework's defaults serve the
// others).

#include "vorn/blowfishcommand.h"
#include "vorn/daemonlog.h"
#include "vorn/daemonmemory.h"
#include "vorn/datasource.h"
#include "vorn/shutdownsignal.h"
#include "vorn/vorn.h"
#include "vorn/vorndatabase.h"
#include "vorn/vornmessagedispatcher.h"

#include "api/include/vornport.h"
#include "evk/evkcommon/evkerror.h"
#include "evk/evkcommon/evkhooks.h"
#include "evk/evkcommon/evkidentity.h"
#include "evk/evkcommon/evklog.h"
#include "evk/evkcommon/evksettings.h"
#include "evk/evkcommon/evksql.h"
#include "evk/evkcommon/evkstart.h"
#include "evk/evkcommon/qtservice.h"
#include "evk/evkcomms/commonsocket.h"
#include "evk/evkcomms/serversocket.h"

#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QThread>

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace {
const char* const BUILD = "463";
const char* const RELEASE = "06_00";
const int kAutoLogOptions = EVKLog::Err | EVKLog::Dbg | EVKLog::Trc;
bool theDBInitRequired = false;
bool theDBInitOnly = false;

void setIdentity()
{
    EVKSetUseAllUsers(true);
    EVKSetProgramName(QStringLiteral("vorn"));
    EVKSetIniName(QStringLiteral("vorn"));
    EVKSetDataFolder(QStringLiteral("vorn"), QString());
    EVKInit(QString::fromLatin1(BUILD), QString::fromLatin1(RELEASE));
}

void deleteDatabase(int argc, char** argv)
{
    int count = argc;
    std::unique_ptr<QCoreApplication> app(new QCoreApplication(count, argv));
    setIdentity();
    const QString path = VORNDatabasePath();
    if (QFile::exists(path))
        QFile::remove(path);
}

int qapp_exec()
{
    return QCoreApplication::exec();
}

// The command line the service shell gets: that of the process without the words the daemon
// acts on itself before the service starts.
class ShellCommandLine
{
public:
    ShellCommandLine(int argc, char** argv)
    {
        for (int i = 0; i < argc; ++i) {
            if (i == 0 || (std::strcmp(argv[i], "testdbupdate") != 0 && std::strcmp(argv[i], "-dbinitonly") != 0)) {
                theArgv.push_back(argv[i]);
                theWords << QString::fromLocal8Bit(argv[i]);
            }
        }
        theArgv.push_back(nullptr);
    }
    int argc() const { return int(theArgv.size()) - 1; }
    char** argv() { return theArgv.data(); }
    const QStringList& words() const { return theWords; }

private:
    std::vector<char*> theArgv;
    QStringList theWords;
};
}

// False ends the process with status 0. The first "-blowfish" or "-bootstrap" ends the scan.
bool ProcessArgs(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (std::strcmp(argument, "-blowfish") == 0) {
            BlowFish(argc, argv);
            return false;
        }
        if (std::strcmp(argument, "testdbupdate") == 0) {
            theDBInitRequired = true;
        } else if (std::strcmp(argument, "-dbinitonly") == 0) {
            theDBInitRequired = true;
            theDBInitOnly = true;
        } else if (std::strcmp(argument, "-bootstrap") == 0) {
            deleteDatabase(argc, argv);
            return false;
        }
    }
    return true;
}

QObject* CreateMainObject(bool)
{
    return new VORN;
}

// The root daemon serves this machine alone, whatever the framework's remote setting says.
void EVKListeningCallback()
{
    if (!gServerSocket || !gServerSocket->isListening() || gServerSocket->serverAddress() == QHostAddress(QHostAddress::LocalHost))
        return;
    const quint16 port = gServerSocket->serverPort();
    gServerSocket->close();
    EVKLog(EVKLog::Always) << "Listening on 127.0.0.1 only";
    gServerSocket->listen(QHostAddress(QHostAddress::LocalHost), port);
}

bool EVKAppCreatedCallback()
{
    DataSource::Factory();
    ShutdownSignal::Install();
    new DaemonMemory(gServerSocket, QCoreApplication::instance());
    return true;
}

namespace {
int run(int argc, char** argv)
{
    DaemonMemory::ConfigureAllocator();
    QCoreApplication::setApplicationVersion(QStringLiteral("6.0"));
    if (!ProcessArgs(argc, argv))
        return 0;
    ShellCommandLine shell(argc, argv);
    // Help, and an option the service shell does not take, before the database is touched.
    if (const std::optional<int> answer = QtServiceBase::answerCommandLine(QStringLiteral("vorn"), shell.words()))
        return *answer;
    setIdentity();
    if (DaemonLog::Options() == 0) {
        gAutoLogging = true;
        DaemonLog::SetOptions(kAutoLogOptions);
    }
    EVKSetProgramCaption(QStringLiteral("vorn"));
    EVKSetUseAllUsers(true);
    EVKSetDatabaseSettingsRecord(QStringLiteral("vorn_settings"));
    VORNMessageDispatcher::Register();
    EVKAddSchemaName(QStringLiteral("vorn"));
    EVKSetServiceDescription(QStringLiteral("VORN Driver"));
    CommonSocket::theDefaultPort = kVornDaemonPort;

    if (!VORNDatabaseInitialised(argc, argv))
        theDBInitRequired = true;
    // A failed update must not start the service.
    if (theDBInitRequired && !UpdateDatabase(argc, argv))
        return 1;
    if (theDBInitOnly) {
        EVKSql::TerminateDbms(true);
        return 0;
    }
    QThread::currentThread()->setPriority(QThread::TimeCriticalPriority);
    ShutdownSignal::Catch();
    return EVKExec(shell.argc(), shell.argv(), true, false, true, eEVKAppWindowless, true, true, false, qapp_exec);
}
}

int main(int argc, char** argv)
{
    try {
        return run(argc, argv);
    } catch (...) {
        // Whatever the start threw ends the process with one line and status 1, not an abort.
        const QString text = EVKCurrentExceptionText();
        if (EVKSettings::initDone)
            EVKLog(EVKLog::Err) << "vorn stopped: " << text;
        std::fprintf(stderr, "vorn stopped: %s\n", text.toLocal8Bit().constData());
        return 1;
    }
}
