#include "evk/evkcommon/qtservice.h"
#include "evk/evkcommon/qtservice_p.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>

namespace {
const QString kProbe = QStringLiteral(SVCPROBE_PATH);

const QByteArray kUsage = QtServiceBasePrivate::usage(kProbe);

QByteArray versionText(const QString& name, const char* state)
{
    return "The service\n\t" + name.toLatin1() + "\n\t" + kProbe.toLatin1() + "\n\nis " + state + "\n\n";
}

bool processAlive(qint64 pid)
{
    // A finished detached process is reaped by init; until then it shows as a zombie.
    QFile status(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = status.readAll();
    return !line.mid(line.lastIndexOf(')') + 2, 1).startsWith('Z');
}

struct Result
{
    bool finished = false;
    int exitCode = -1;
    QByteArray output;
    QByteArray errors;
};

// One test's world: a fresh short VORN_ROOT shared by this process (the controller) and by the
// probe processes, which also inherit the probe's settings from this environment.
class ServiceWorld
{
public:
    explicit ServiceWorld(const QString& mode = QString(), int flags = 0)
    {
        qputenv("VORN_ROOT", QFile::encodeName(theRoot.path()));
        qputenv("SVCPROBE_RECORD", QFile::encodeName(recordFile()));
        qputenv("SVCPROBE_MODE", mode.toLatin1());
        qputenv("SVCPROBE_FLAGS", QByteArray::number(flags));
        qunsetenv("SVCPROBE_LOG");
        qunsetenv("SVCPROBE_QUIT");
        qunsetenv("QTSERVICE_RUN");
        theName = mode == QLatin1String("framework") ? QStringLiteral("vorn") : QStringLiteral("probe");
    }

    ~ServiceWorld()
    {
        // Whatever a test left running ends here, by its id.
        for (qint64 pid : pids()) {
            if (processAlive(pid))
                ::kill(pid_t(pid), SIGKILL);
        }
    }

    QString root() const { return theRoot.path(); }
    QString name() const { return theName; }
    QString recordFile() const { return theRoot.filePath(QStringLiteral("record.txt")); }
    QString socket() const { return ::socketPath(theName); }
    QtServiceController controller() const { return QtServiceController(theName); }

    Result run(const QStringList& arguments) const
    {
        QProcess probe;
        probe.start(kProbe, arguments);
        Result result;
        result.finished = probe.waitForFinished(15000);
        if (!result.finished) {
            probe.kill();
            probe.waitForFinished();
        }
        result.exitCode = probe.exitCode();
        result.output = probe.readAllStandardOutput();
        result.errors = probe.readAllStandardError();
        return result;
    }

    QStringList recorded() const
    {
        QFile file(recordFile());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // The ids of the service processes the record names.
    QList<qint64> pids() const
    {
        QList<qint64> found;
        const QRegularExpression pid(QStringLiteral("pid=(\\d+)"));
        for (const QString& line : recorded()) {
            const QRegularExpressionMatch match = pid.match(line);
            if (match.hasMatch())
                found << match.captured(1).toLongLong();
        }
        return found;
    }

private:
    QTemporaryDir theRoot;
    QString theName;
};
}

class TestServiceRun : public QObject
{
    Q_OBJECT
private slots:
    void frameworkServiceRunsDetached();
    void controlOptionsReachTheService();
    void suspendableAndUnstoppable();
    void execRunsInTheForeground();
    void optionsWithoutAService_data();
    void optionsWithoutAService();
    void usageNamesEveryOption();
    void installRecordAndControllerStart();
    void installFailsWhenTheRecordCannotBeWritten();
};

void TestServiceRun::frameworkServiceRunsDetached()
{
    ServiceWorld world(QStringLiteral("framework"));
    QtServiceController controller = world.controller();

    // The launching process only starts the copy, and reports that start as a success.
    const Result launch = world.run({});
    QVERIFY(launch.finished);
    QCOMPARE(launch.exitCode, 0);
    QCOMPARE(launch.output, QByteArray());
    QCOMPARE(launch.errors, QByteArray());
    QTRY_VERIFY_WITH_TIMEOUT(controller.isRunning(), 10000);
    QTRY_COMPARE(world.pids().size(), 1);
    const qint64 pid = world.pids().first();
    QVERIFY(pid != QCoreApplication::applicationPid());
    QVERIFY(sendCmd(world.name(), QStringLiteral("alive")));

    // The socket is made under the service's file-creation mask 027.
    const QFileDevice::Permissions permissions = QFileInfo(world.socket()).permissions();
    QVERIFY(QFileInfo(world.socket()).exists());
    QVERIFY(!(permissions & (QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther)));
    QVERIFY(world.socket().startsWith(world.root() + "/var/tmp/vorn."));

    QCOMPARE(world.run({"-v"}).output, versionText("vorn", "not installed and running"));

    const Result second = world.run({});
    QCOMPARE(second.errors, QByteArray("The service vorn could not start\n"));
    QTRY_VERIFY(!world.recorded().isEmpty());
    QCOMPARE(world.pids(), QList<qint64>{pid}); // no second copy

    const Result stop = world.run({"-t"});
    QCOMPARE(stop.errors, QByteArray());
    QTRY_VERIFY_WITH_TIMEOUT(!processAlive(pid), 10000);
    QVERIFY(!QFile::exists(world.socket()));
    QVERIFY(!controller.isRunning());
    // "terminate" ran the framework's shutdown, which deletes the main object.
    QCOMPARE(world.recorded(), (QStringList{QString("main pid=%1").arg(pid), "main deleted"}));
}

void TestServiceRun::controlOptionsReachTheService()
{
    ServiceWorld world;
    qputenv("SVCPROBE_LOG", "first\n\nthird");
    QCOMPARE(world.run({}).exitCode, 0);
    QTRY_VERIFY_WITH_TIMEOUT(world.controller().isRunning(), 10000);
    QTRY_COMPARE(world.recorded().size(), 4);
    const qint64 pid = world.pids().first();
    // The control channel listens before start runs; the mask is the service's.
    QCOMPARE(world.recorded().first(), QString("start pid=%1 umask=027 running=1").arg(pid));
    // A message logged by the service, line by line, under its encoded name (warning level).
    QCOMPARE(world.recorded().mid(1), (QStringList{"syslog 1 probe first", "syslog 1 probe ", "syslog 1 probe third"}));

    const Result second = world.run({});
    QCOMPARE(second.exitCode, 252); // -4
    QCOMPARE(second.errors, QByteArray("The service probe could not start\n"));

    for (const QStringList& arguments : {QStringList{"-c", "12"}, QStringList{"-command"}, QStringList{"-c", "abc"},
                                         QStringList{"-p"}, QStringList{"-resume"}})
        QCOMPARE(world.run(arguments).exitCode, 0);
    QTRY_COMPARE(world.recorded().mid(4), (QStringList{"command 12", "command 0", "command 0"}));

    QCOMPARE(world.run({"-stop"}).exitCode, 0);
    QTRY_VERIFY_WITH_TIMEOUT(!processAlive(pid), 10000);
    QCOMPARE(world.recorded().last(), QString("stop"));
    QVERIFY(!QFile::exists(world.socket()));
}

void TestServiceRun::suspendableAndUnstoppable()
{
    ServiceWorld world(QString(), QtServiceBase::CanBeSuspended | QtServiceBase::CannotBeStopped);
    QCOMPARE(world.run({"-s"}).exitCode, 0);
    QTRY_VERIFY_WITH_TIMEOUT(world.controller().isRunning(), 10000);
    QTRY_COMPARE(world.pids().size(), 1);

    QCOMPARE(world.run({"-pause"}).exitCode, 0);
    QCOMPARE(world.run({"-r"}).exitCode, 0);
    QTRY_COMPARE(world.recorded().mid(1), (QStringList{"pause", "resume"}));

    const Result stop = world.run({"-terminate"});
    QCOMPARE(stop.exitCode, 0);
    QVERIFY2(stop.errors.contains("The service could not be stopped."), stop.errors.constData());
    QVERIFY(world.controller().isRunning());
    QVERIFY(!world.controller().stop());
    QCOMPARE(world.recorded().mid(1), (QStringList{"pause", "resume"}));
}

void TestServiceRun::execRunsInTheForeground()
{
    ServiceWorld world;
    qputenv("SVCPROBE_QUIT", "1");
    const mode_t mask = ::umask(0);
    ::umask(mask);

    const Result run = world.run({"-e"});
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 0);
    // In the calling process, without a control channel and with the caller's mask.
    QCOMPARE(world.recorded().size(), 1);
    QCOMPARE(world.recorded().first(),
             QString("start pid=%1 umask=%2 running=0").arg(world.pids().first()).arg(mask, 3, 8, QLatin1Char('0')));
    QVERIFY(!QFileInfo::exists(world.socket()));
}

void TestServiceRun::optionsWithoutAService_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QByteArray>("errors");
    const QByteArray version = versionText("probe", "not installed and not running");
    QTest::newRow("help") << QStringList{"-h"} << 0 << kUsage << QByteArray();
    QTest::newRow("help, long") << QStringList{"-help"} << 0 << kUsage << QByteArray();
    QTest::newRow("help, GNU form") << QStringList{"--help"} << 0 << kUsage << QByteArray();
    QTest::newRow("help after a level") << QStringList{"level=40", "-h"} << 0 << kUsage << QByteArray();
    QTest::newRow("unknown option") << QStringList{"-x"} << 2 << QByteArray() << "probe: unknown option \"-x\"\n" + kUsage;
    QTest::newRow("options are case-sensitive") << QStringList{"-V"} << 2 << QByteArray()
                                                << "probe: unknown option \"-V\"\n" + kUsage;
    QTest::newRow("level alone is an option") << QStringList{"level=40"} << 2 << QByteArray()
                                              << "probe: unknown option \"level=40\"\n" + kUsage;
    QTest::newRow("version") << QStringList{"-v"} << 0 << version << QByteArray();
    QTest::newRow("version after a level") << QStringList{"level=40", "-version"} << 0 << version << QByteArray();
    QTest::newRow("uninstall") << QStringList{"-u"} << 0 << QByteArray() << QByteArray("The service probe is not installed\n");
    QTest::newRow("pause") << QStringList{"-p"} << 0 << QByteArray() << QByteArray();
    QTest::newRow("command") << QStringList{"-c", "5"} << 0 << QByteArray() << QByteArray();
}

void TestServiceRun::optionsWithoutAService()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QByteArray, output);
    QFETCH(QByteArray, errors);
    ServiceWorld world;
    const Result run = world.run(arguments);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, status);
    QCOMPARE(run.output, output);
    QCOMPARE(run.errors, errors);
    QVERIFY(world.recorded().isEmpty());
}

// The wording users see; the run tests above only check that each option prints it.
void TestServiceRun::usageNamesEveryOption()
{
    const QByteArray usage = QtServiceBasePrivate::usage(QStringLiteral("svc"));
    QVERIFY(usage.startsWith("\nsvc -[i|u|e|s|v|h]\n"));
    for (const char* line : {"\t-i(nstall) [account] [password]\t: Install the service, optionally using given account and password\n",
                             "\t-u(ninstall)\t: Uninstall the service.\n", "\t-stop       \t: Stop the service.\n",
                             "\t-c(ommand) num\t: Send command code num to the service.\n"})
        QVERIFY2(usage.contains(line), line);
    QVERIFY(usage.endsWith("\t-h(elp)   \t: Show this help\n\tNo arguments\t: Start the service.\n"));
    QCOMPARE(usage.count('\n'), 12);
}

void TestServiceRun::installRecordAndControllerStart()
{
    ServiceWorld world;
    QtServiceController controller = world.controller();
    const Result install = world.run({"-install", "account", "password"});
    QCOMPARE(install.exitCode, 0);
    QCOMPARE(install.output, "The service probe has been installed under: " + kProbe.toLatin1() + "\n");
    QVERIFY(controller.isInstalled());
    QCOMPARE(controller.serviceFilePath(), kProbe);
    QCOMPARE(controller.serviceDescription(), QString("Probe service"));
    QCOMPARE(world.run({"-v"}).output, versionText("probe", "installed and not running"));
    // Installing again through the controller: the program says so and succeeds.
    QVERIFY(QtServiceController::install(kProbe));

    // The controller starts the recorded program, which starts the service.
    QVERIFY(controller.start());
    QTRY_VERIFY_WITH_TIMEOUT(controller.isRunning(), 10000);
    QVERIFY(!controller.start()); // already running
    QCOMPARE(world.run({"-v"}).output, versionText("probe", "installed and running"));
    QTRY_COMPARE(world.pids().size(), 1);

    QVERIFY(controller.stop());
    QTRY_VERIFY_WITH_TIMEOUT(!processAlive(world.pids().first()), 10000);
    const Result uninstall = world.run({"-uninstall"});
    QCOMPARE(uninstall.output, QByteArray("The service probe has been uninstalled.\n"));
    QVERIFY(!controller.isInstalled());
    QVERIFY(!controller.start()); // not installed
}

void TestServiceRun::installFailsWhenTheRecordCannotBeWritten()
{
    ServiceWorld world;
    // The folder of the system-wide settings is a file.
    QFile blocker(world.root() + "/etc/xdg");
    QVERIFY(QDir().mkpath(world.root() + "/etc"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    const Result install = world.run({"-i"});
    QCOMPARE(install.exitCode, 255); // -1
    QVERIFY2(install.errors.startsWith("Cannot install \"probe\". Cannot write to: " + world.root().toLatin1() +
                                       "/etc/xdg/QtSoftware.conf. Check permissions.\n"),
             install.errors.constData());
    QVERIFY(install.errors.endsWith("The service probe could not be installed\n"));
    QCOMPARE(install.output, QByteArray());
}

QTEST_GUILESS_MAIN(TestServiceRun)
#include "tst_servicerun.moc"
