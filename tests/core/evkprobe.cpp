// A small framework program for the start, shutdown and log tests: it starts through EVKExec as
// its options say and writes what it sees as trace lines, so the tests can read the order of
// events from its log.
//
//   evkprobe [--name N] [--server] [--database] [--client-comms] [--backup] [--service]
//            [--no-description] [--refuse] [--no-exec] [--exit CODE] [--port P] [--apptype T]
//            [--null-main] [--paths] [--handler] [--log FLAGS TEXT]... -- [arguments for EVKExec]

#include "evk/client/evkmainobject.h"
#include "evk/evkcommon/evkdatastore.h"
#include "evk/evkcommon/evkhooks.h"
#include "evk/evkcommon/evkidentity.h"
#include "evk/evkcommon/evklog.h"
#include "evk/evkcommon/evksettings.h"
#include "evk/evkcommon/evkstart.h"
#include "evk/evkcomms/commonsocket.h"
#include "evk/evkcomms/serversocket.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {
struct Options
{
    QString name = QStringLiteral("vorn");
    bool server = false;
    bool database = false;
    bool clientComms = false;
    bool backup = false;
    bool service = false;
    bool description = true;
    bool refuse = false;
    bool exec = true;
    int exitCode = 0;
    int port = 0;
    int appType = eEVKAppWindowless;
    bool nullMain = false;
    bool paths = false;
    bool handler = false;
    std::vector<std::pair<int, QString>> lines;
};

Options options;

void trace(const QString& text)
{
    EVKLog(EVKLog::Trc) << "probe: " << text;
}

void reportWindow()
{
    if (QMainWindow* window = _EVKGetMainWindow1()) {
        // The frame position (what move() sets), then the client geometry (what setGeometry() sets).
        const QRect client = window->geometry();
        std::printf("window=%s|%d,%d|%d,%d %dx%d\n", qPrintable(window->windowTitle()), window->x(), window->y(),
                    client.x(), client.y(), client.width(), client.height());
    }
}

class ProbeMain : public QObject
{
public:
    ProbeMain()
    {
        trace(QStringLiteral("main object created"));
        // Runs only once the event loop does.
        QTimer::singleShot(0, [] {
            trace(QStringLiteral("event loop ran"));
            reportWindow();
            std::fflush(stdout);
            QCoreApplication::exit(options.exitCode);
        });
    }
    ~ProbeMain() override { trace(QStringLiteral("main object deleted")); }
};

// What the apps do: Qt's messages go to the framework log.
void logMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    EVKLog(EVKLog::Err) << message;
    std::fprintf(stderr, "%s\n", qPrintable(message));
}

int runEventLoop()
{
    return QCoreApplication::exec();
}

Options parse(int argc, char** argv, std::vector<char*>& passed)
{
    Options parsed;
    passed.push_back(argv[0]);
    int i = 1;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        const QString option = QString::fromLocal8Bit(argv[i]);
        auto next = [&] { return QString::fromLocal8Bit(argv[++i]); };
        if (option == "--name") parsed.name = next();
        else if (option == "--server") parsed.server = true;
        else if (option == "--database") parsed.database = true;
        else if (option == "--client-comms") parsed.clientComms = true;
        else if (option == "--backup") parsed.backup = true;
        else if (option == "--service") parsed.service = true;
        else if (option == "--no-description") parsed.description = false;
        else if (option == "--refuse") parsed.refuse = true;
        else if (option == "--no-exec") parsed.exec = false;
        else if (option == "--exit") parsed.exitCode = next().toInt();
        else if (option == "--port") parsed.port = next().toInt();
        else if (option == "--apptype") parsed.appType = next().toInt();
        else if (option == "--null-main") parsed.nullMain = true;
        else if (option == "--paths") parsed.paths = true;
        else if (option == "--handler") parsed.handler = true;
        else if (option == "--log") {
            const int flags = next().toInt(nullptr, 0);
            parsed.lines.emplace_back(flags, next());
        }
    }
    for (++i; i < argc; ++i)
        passed.push_back(argv[i]);
    passed.push_back(nullptr);
    return parsed;
}
}

QObject* CreateMainObject(bool)
{
    if (options.nullMain)
        return nullptr;
    if (options.appType == eEVKAppMainWindow) {
        QMainWindow* window = new QMainWindow;
        EVKMainObjectInit(window);
        return window;
    }
    return new ProbeMain;
}

bool EVKAppCreatedCallback()
{
    trace(QStringLiteral("app created"));
    if (options.nullMain || options.appType == eEVKAppMainWindow) {
        QTimer::singleShot(0, [] {
            reportWindow();
            std::fflush(stdout);
            QCoreApplication::exit(options.exitCode);
        });
    }
    return !options.refuse;
}

void EVKListeningCallback()
{
    trace(QStringLiteral("listening on %1:%2").arg(gServerSocket->serverAddress().toString()).arg(gServerSocket->serverPort()));
    QObject::connect(gServerSocket, &QObject::destroyed, [] { trace(QStringLiteral("server deleted")); });
}

int main(int argc, char** argv)
{
    static std::vector<char*> passed; // EVKExec's arguments outlive the application object
    options = parse(argc, argv, passed);
    if (options.handler)
        qInstallMessageHandler(logMessage);

    EVKSetUseAllUsers(true);
    EVKSetProgramName(options.name);
    EVKSetIniName(QStringLiteral("vorn"));
    EVKSetDataFolder(QStringLiteral("vorn"), QString());
    EVKInit(QStringLiteral("465"), QStringLiteral("06_00"));
    EVKSetProgramCaption(QStringLiteral("vorn"));
    EVKAddSchemaName(QStringLiteral("vorn"));
    if (options.description)
        EVKSetServiceDescription(QStringLiteral("VORN Driver"));
    CommonSocket::theDefaultPort = options.port;

    for (const auto& line : options.lines)
        EVKLog(line.first) << line.second;
    if (options.paths) {
        std::printf("store=%s\nini=%s\nlog=%s\n", qPrintable(EVKDataStore()), qPrintable(EVKSettings::theSettingsFile),
                    qPrintable(EVKLog::GetLogFilePath()));
        return 0;
    }
    if (!options.lines.empty())
        return 0;

    const int result = EVKExec(int(passed.size()) - 1, passed.data(), options.database, options.clientComms,
                               options.server, EVKAppType(options.appType), options.service, options.backup, false,
                               options.exec ? runEventLoop : nullptr);
    std::printf("result=%d\npassed=%s\nserver=%d\nmain=%s\n", result, qPrintable(EVKGetPassed()), int(gIsServer),
                theEVKMainObject ? "alive" : "none");
    return result;
}
