// A service program for the service-shell tests. Its command line goes to the shell unchanged, so
// the detached copy sees the same; everything else comes from the environment, which the copy
// inherits:
//   SVCPROBE_MODE    "framework": the framework's service (EVKExec, program "vorn");
//                    otherwise a plain QtService named SVCPROBE_NAME (default "probe")
//   SVCPROBE_FLAGS   the service flags (plain service)
//   SVCPROBE_RECORD  a file that gets one line per hook called and per system-log line
//   SVCPROBE_LOG     a message the plain service logs when it starts
//   SVCPROBE_QUIT    the plain service ends its event loop once started

#include "evk/evkcommon/evkidentity.h"
#include "evk/evkcommon/evkstart.h"
#include "evk/evkcommon/qtservice.h"
#include "evk/evkcomms/commonsocket.h"
#include "platform/systemlog.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

namespace {
void record(const QString& line)
{
    const QString path = qEnvironmentVariable("SVCPROBE_RECORD");
    if (path.isEmpty())
        return;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(line.toUtf8() + '\n');
}

class RecordingLog : public SystemLog
{
public:
    void write(Level level, const QString& identity, const QString& message) override
    {
        record(QStringLiteral("syslog %1 %2 %3").arg(int(level)).arg(identity, message));
    }
};

class ProbeService : public QtService<QCoreApplication>
{
public:
    ProbeService(int argc, char** argv, const QString& name)
        : QtService<QCoreApplication>(argc, argv, name)
    {
        setServiceDescription(QStringLiteral("Probe service"));
        setServiceFlags(ServiceFlags(qEnvironmentVariableIntValue("SVCPROBE_FLAGS")));
    }

protected:
    void start() override
    {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        record(QStringLiteral("start pid=%1 umask=%2 running=%3")
                   .arg(QCoreApplication::applicationPid())
                   .arg(mask, 3, 8, QLatin1Char('0'))
                   .arg(QtServiceController(serviceName()).isRunning()));
        if (qEnvironmentVariableIsSet("SVCPROBE_LOG"))
            logMessage(qEnvironmentVariable("SVCPROBE_LOG"), Warning);
        if (qEnvironmentVariableIsSet("SVCPROBE_QUIT"))
            QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    }
    void stop() override { record(QStringLiteral("stop")); }
    void pause() override { record(QStringLiteral("pause")); }
    void resume() override { record(QStringLiteral("resume")); }
    void processCommand(int code) override { record(QStringLiteral("command %1").arg(code)); }
};

int runFramework(int argc, char** argv)
{
    EVKSetUseAllUsers(true);
    EVKSetProgramName(QStringLiteral("vorn"));
    EVKSetIniName(QStringLiteral("vorn"));
    EVKSetDataFolder(QStringLiteral("vorn"), QString());
    EVKInit(QStringLiteral("465"), QStringLiteral("06_00"));
    EVKSetProgramCaption(QStringLiteral("vorn"));
    EVKSetServiceDescription(QStringLiteral("VORN Driver"));
    return EVKExec(argc, argv, false, false, false, eEVKAppWindowless, true, false, false, nullptr);
}
}

// The framework's main object; the framework's shutdown deletes it.
class ProbeMain : public QObject
{
public:
    ProbeMain() { record(QStringLiteral("main pid=%1").arg(QCoreApplication::applicationPid())); }
    ~ProbeMain() override { record(QStringLiteral("main deleted")); }
};

QObject* CreateMainObject(bool)
{
    return new ProbeMain;
}

int main(int argc, char** argv)
{
    static RecordingLog log;
    SystemLog::setInstance(&log);
    if (qEnvironmentVariable("SVCPROBE_MODE") == QLatin1String("framework"))
        return runFramework(argc, argv);
    const QString name = qEnvironmentVariable("SVCPROBE_NAME", QStringLiteral("probe"));
    ProbeService service(argc, argv, name);
    return service.exec();
}
