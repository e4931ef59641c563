#include "evk/evkcommon/qtservice.h"

#include "evk/evkcommon/qtservice_p.h"
#include "evk/evkcommon/evkerror.h"
#include "evk/evkcommon/evklog.h"
#include "evk/evkcommon/qtservicesysprivate.h"
#include "platform/commandrunner.h"
#include "platform/commandwords.h"
#include "platform/pathmapper.h"
#include "platform/systemlog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTimer>

#include <cstdio>
#include <sys/stat.h>
#include <vector>

QtServiceBase* QtServiceBasePrivate::instance = nullptr;

namespace {
const int kMaxNameLength = 255;

QByteArray latin1(const QString& text)
{
    return text.toLatin1();
}

// The options exec() acts on, each in its short and its long form.
const char* const kOptions[] = {
    "-i", "-install", "-u", "-uninstall", "-v", "-version", "-e", "-exec", "-t", "-terminate",
    "-stop", "-p", "-pause", "-r", "-resume", "-c", "-command", "-s", "-start",
};

bool isOption(const QString& word)
{
    for (const char* option : kOptions) {
        if (word == QLatin1String(option))
            return true;
    }
    return false;
}

// The framework's build-level argument, handled before the shell.
void removeLevel(QStringList& args)
{
    if (args.size() >= 3 && args.at(1).startsWith(QLatin1String("level=")))
        args.removeAt(1);
}

// The program file of this process: what the service re-runs of itself, whatever argv[0] says.
QString ownExecutable(const QString& fallback)
{
    const QString target = PathMapper::runningExecutable();
    return target.isEmpty() ? fallback : target;
}
}

// ---- QtServiceBasePrivate -----------------------------------------------------------------------

QtServiceBasePrivate::QtServiceBasePrivate(const QString& name)
    : controller(name)
{
}

QtServiceBasePrivate::~QtServiceBasePrivate()
{
    delete sysd;
}

QByteArray QtServiceBasePrivate::usage(const QString& program)
{
    return "\n" + latin1(program)
           + " -[i|u|e|s|v|h]\n"
             "\t-i(nstall) [account] [password]\t: Install the service, optionally using given account and password\n"
             "\t-u(ninstall)\t: Uninstall the service.\n"
             "\t-e(xec)\t\t: Run as a regular application. Useful for debugging.\n"
             "\t-s(tart)    \t: Start the service.\n"
             "\t-stop       \t: Stop the service.\n"
             "\t-t(erminate)\t: Stop the service.\n"
             "\t-c(ommand) num\t: Send command code num to the service.\n"
             "\t-v(ersion)\t: Print version and status information.\n"
             "\t-h(elp)   \t: Show this help\n"
             "\tNo arguments\t: Start the service.\n";
}

void QtServiceBasePrivate::startService()
{
    q_ptr->start();
}

int QtServiceBasePrivate::run(bool asService, const QStringList& argList)
{
    // The bytes of the arguments live until the application object is gone.
    std::vector<QByteArray> storage;
    std::vector<char*> argv;
    for (const QString& argument : argList)
        storage.push_back(argument.toLocal8Bit());
    for (QByteArray& argument : storage)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    int argc = int(storage.size());

    if (asService)
        sysInit();
    q_ptr->createApplication(argc, argv.data());
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        if (asService)
            sysCleanup();
        return -1;
    }
    if (asService)
        sysSetPath();

    QtServiceStarter starter(this);
    QTimer::singleShot(0, &starter, &QtServiceStarter::slotStart);
    int result = 1;
    try {
        result = q_ptr->executeApplication();
    } catch (...) {
        // What an event handler threw ends the service with one line, not with an abort.
        EVKLog(EVKLog::Err) << "The service stopped on an exception: " << EVKCurrentExceptionText();
    }
    // The control server goes first: its sockets need the application's event dispatcher.
    if (asService)
        sysCleanup();
    delete app;
    return result;
}

bool QtServiceBasePrivate::start()
{
    if (sendCmd(controller.serviceName(), QStringLiteral("alive")))
        return false; // an instance runs already
    qputenv("QTSERVICE_RUN", "1");

    QProcess process;
    process.setProgram(ownExecutable(filePath()));
    process.setArguments(args.mid(1));
    process.setWorkingDirectory(PathMapper::map(QStringLiteral("/")));
    // A service outlives the terminal or pipe that started it: nothing of theirs is kept open.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    return process.startDetached();
}

bool QtServiceBasePrivate::install(const QString&, const QString&)
{
    PathMapper::useMappedSystemSettings();
    QSettings settings(QSettings::SystemScope, QStringLiteral("QtSoftware"));
    settings.beginGroup(QStringLiteral("services"));
    settings.beginGroup(controller.serviceName());
    settings.setValue(QStringLiteral("path"), filePath());
    settings.setValue(QStringLiteral("description"), serviceDescription);
    settings.setValue(QStringLiteral("automaticStartup"), int(startupType));
    settings.endGroup();
    settings.endGroup();
    settings.sync();
    if (settings.status() == QSettings::AccessError) {
        std::fprintf(stderr, "Cannot install \"%s\". Cannot write to: %s. Check permissions.\n",
                     latin1(controller.serviceName()).constData(), latin1(settings.fileName()).constData());
    }
    return settings.status() == QSettings::NoError;
}

QString QtServiceBasePrivate::filePath() const
{
    if (args.isEmpty())
        return QString();
    const QString program = args.first();
    QDir folder;
    if (program.startsWith(QLatin1Char('/'))) {
        folder = QDir(QFileInfo(program).absolutePath());
    } else if (!program.contains(QLatin1Char('/'))) {
        folder = QDir(QString()); // the current folder, unless PATH has the program
        const QByteArray path = qgetenv("PATH");
        if (!path.isNull()) {
            for (const QString& entry : QString::fromLocal8Bit(path).split(QLatin1Char(':'))) {
                if (QFileInfo::exists(entry + QLatin1Char('/') + program)) {
                    folder = QDir(QFileInfo(entry).absoluteFilePath());
                    break;
                }
            }
        }
    } else {
        folder = QDir::current();
        folder.cd(program.left(program.lastIndexOf(QLatin1Char('/'))));
    }
    return folder.absoluteFilePath(QFileInfo(program).fileName());
}

void QtServiceBasePrivate::sysInit()
{
    sysd = new QtServiceSysPrivate;
    sysd->serviceFlags = serviceFlags;
    ::umask(027);
}

void QtServiceBasePrivate::sysSetPath()
{
    if (sysd)
        sysd->setPath(socketPath(controller.serviceName()));
}

void QtServiceBasePrivate::sysCleanup()
{
    if (!sysd)
        return;
    sysd->close();
    delete sysd;
    sysd = nullptr;
}

// ---- QtServiceBase ------------------------------------------------------------------------------

QtServiceBase::QtServiceBase(int argc, char** argv, const QString& name)
{
    QtServiceBasePrivate::instance = this;
    QString checked = name;
    if (checked.length() > kMaxNameLength) {
        qWarning("QtService: 'name' is longer than 255 characters.");
        checked.truncate(kMaxNameLength);
    }
    if (checked.contains(QLatin1Char('\\'))) {
        qWarning("QtService: 'name' contains backslashes '\\'.");
        checked.replace(QLatin1Char('\\'), QChar(0));
    }
    d_ptr = new QtServiceBasePrivate(checked);
    d_ptr->q_ptr = this;
    for (int i = 0; i < argc; ++i)
        d_ptr->args.append(QString::fromLocal8Bit(argv[i]));
}

QtServiceBase::~QtServiceBase()
{
    delete d_ptr;
    QtServiceBasePrivate::instance = nullptr;
}

QString QtServiceBase::serviceName() const
{
    return d_ptr->controller.serviceName();
}

QString QtServiceBase::serviceDescription() const
{
    return d_ptr->serviceDescription;
}

void QtServiceBase::setServiceDescription(const QString& description)
{
    d_ptr->serviceDescription = description;
}

QtServiceController::StartupType QtServiceBase::startupType() const
{
    return d_ptr->startupType;
}

void QtServiceBase::setStartupType(QtServiceController::StartupType type)
{
    d_ptr->startupType = type;
}

QtServiceBase::ServiceFlags QtServiceBase::serviceFlags() const
{
    return d_ptr->serviceFlags;
}

void QtServiceBase::setServiceFlags(ServiceFlags flags)
{
    if (d_ptr->serviceFlags == flags)
        return;
    d_ptr->serviceFlags = flags;
    if (d_ptr->sysd)
        d_ptr->sysd->serviceFlags = flags;
}

QtServiceBase* QtServiceBase::instance()
{
    return QtServiceBasePrivate::instance;
}

void QtServiceBase::stop()
{
}

void QtServiceBase::pause()
{
}

void QtServiceBase::resume()
{
}

void QtServiceBase::processCommand(int)
{
}

std::optional<int> QtServiceBase::answerCommandLine(const QString& serviceName, const QStringList& arguments)
{
    QStringList args = arguments;
    removeLevel(args);
    if (args.size() < 2 || isOption(args.at(1)))
        return std::nullopt;
    const QString option = args.at(1);
    const CommandWords words(serviceName, QString::fromLatin1(QtServiceBasePrivate::usage(args.at(0))));
    if (CommandWords::isHelp(option) || option == QLatin1String("-help"))
        return words.help();
    return words.refuse(QStringLiteral("unknown option \"%1\"").arg(option));
}

int QtServiceBase::exec()
{
    QStringList& args = d_ptr->args;
    removeLevel(args);
    if (const std::optional<int> answer = answerCommandLine(serviceName(), args))
        return *answer;

    const QByteArray name = latin1(serviceName());
    QtServiceController& controller = d_ptr->controller;
    if (args.size() >= 2) {
        const QString option = args.at(1);
        const QString program = args.at(0);
        if (option == QLatin1String("-i") || option == QLatin1String("-install")) {
            if (controller.isInstalled()) {
                std::fprintf(stderr, "The service %s is already installed\n", name.constData());
                return 0;
            }
            if (!d_ptr->install(args.value(2), args.value(3))) {
                std::fprintf(stderr, "The service %s could not be installed\n", name.constData());
                return -1;
            }
            std::printf("The service %s has been installed under: %s\n", name.constData(),
                        latin1(d_ptr->filePath()).constData());
            // Failure actions of another platform's service manager; no such program here.
            CommandRunner::instance().run(QStringLiteral("cmd"),
                                          {QStringLiteral("/c"), QStringLiteral("sc"), QStringLiteral("failure"),
                                           serviceName(), QStringLiteral("actions="), QStringLiteral("restart/100"),
                                           QStringLiteral("reset="), QStringLiteral("86400")},
                                          5000);
            return 0;
        }
        if (option == QLatin1String("-u") || option == QLatin1String("-uninstall")) {
            if (!controller.isInstalled()) {
                std::fprintf(stderr, "The service %s is not installed\n", name.constData());
                return 0;
            }
            if (!controller.uninstall()) {
                std::fprintf(stderr, "The service %s could not be uninstalled\n", name.constData());
                return -1;
            }
            std::printf("The service %s has been uninstalled.\n", name.constData());
            return 0;
        }
        if (option == QLatin1String("-v") || option == QLatin1String("-version")) {
            std::printf("The service\n\t%s\n\t%s\n\n", name.constData(), latin1(program).constData());
            std::printf("is %s", controller.isInstalled() ? "installed" : "not installed");
            std::printf(" and %s\n\n", controller.isRunning() ? "running" : "not running");
            return 0;
        }
        if (option == QLatin1String("-e") || option == QLatin1String("-exec")) {
            args.removeAt(1);
            const int result = d_ptr->run(false, args);
            if (result == -1)
                qErrnoWarning("The service could not be executed.");
            return result;
        }
        if (option == QLatin1String("-t") || option == QLatin1String("-terminate") || option == QLatin1String("-stop")) {
            if (!controller.stop())
                qErrnoWarning("The service could not be stopped.");
            return 0;
        }
        if (option == QLatin1String("-p") || option == QLatin1String("-pause")) {
            controller.pause();
            return 0;
        }
        if (option == QLatin1String("-r") || option == QLatin1String("-resume")) {
            controller.resume();
            return 0;
        }
        if (option == QLatin1String("-c") || option == QLatin1String("-command")) {
            controller.sendCommand(args.value(2).toInt()); // 0 when absent or not a number
            return 0;
        }
    }

    if (qEnvironmentVariableIsSet("QTSERVICE_RUN")) {
        const int result = d_ptr->run(true, args);
        if (result == -1)
            qErrnoWarning("The service failed to run.");
        return result;
    }
    if (!d_ptr->start()) {
        std::fprintf(stderr, "The service %s could not start\n", name.constData());
        return -4;
    }
    return 0;
}

void QtServiceBase::logMessage(const QString& message, MessageType type, int, uint, const QByteArray&)
{
    QtServiceSysPrivate* sysd = d_ptr->sysd;
    if (!sysd)
        return;
    if (sysd->ident.isEmpty())
        sysd->ident = encodeName(serviceName()).toLocal8Bit();
    const SystemLog::Level level = type == Error     ? SystemLog::Error
                                   : type == Warning ? SystemLog::Warning
                                                     : SystemLog::Information;
    const QString identity = QString::fromLocal8Bit(sysd->ident);
    for (const QString& line : message.split(QLatin1Char('\n')))
        SystemLog::instance().write(level, identity, line);
}
