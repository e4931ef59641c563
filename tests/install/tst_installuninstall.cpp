// "VORN Uninstall" of a suite laid by "cmake --install": run as installed, it asks the running
// agent to quit before it removes anything, and leaves nothing of what the install laid; a suite
// of the package manager it does not touch, and says to remove the package.
#include "installedtree.h"
#include "probeclient.h"
#include "testports.h"

#include <QtTest>

#include <unistd.h>

class TestInstallUninstall : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void aPackagedSuiteIsLeftToThePackageManager();
    void theAgentQuitsAndTheInstallGoesWhole();

private:
    QProcessEnvironment environment() const;
    void start(QProcess& process, const QString& program, const QStringList& arguments = QStringList());

    InstalledTree theTree;
    QTemporaryDir theHome;
    quint16 thePort = 0;
    QProcess theDaemon;
    QProcess theAgent;
};

namespace {
const char kUninstaller[] = "/Library/Application Support/VORN/VORN Uninstall.app/Contents/MacOS/VORN Uninstall";
const char kPackageMarker[] = "/Library/Application Support/VORN/package";

void stop(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(10000))
        process.kill();
    process.waitForFinished(5000);
}
}

void TestInstallUninstall::initTestCase()
{
    if (::geteuid() != 0)
        QSKIP("the uninstaller runs as root");
    QVERIFY2(theTree.install(), qPrintable(theTree.error()));
    thePort = testports::ReservePort();
    QVERIFY(thePort != 0);
    QDir().mkpath(theTree.path("/Library/Preferences/vorn"));
    QFile ini(theTree.path("/Library/Preferences/vorn/vorn.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[vorn]\nlisteningport=" + QByteArray::number(thePort) + "\n");
}

void TestInstallUninstall::cleanupTestCase()
{
    stop(theAgent);
    stop(theDaemon);
}

QProcessEnvironment TestInstallUninstall::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("VORN_ROOT", theTree.root());
    environment.insert("HOME", theHome.path());
    environment.insert("XDG_CONFIG_HOME", theHome.filePath(".config"));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.remove("DISPLAY");
    return environment;
}

void TestInstallUninstall::start(QProcess& process, const QString& program, const QStringList& arguments)
{
    process.setProcessEnvironment(environment());
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    QVERIFY2(process.waitForStarted(), qPrintable(program));
}

void TestInstallUninstall::aPackagedSuiteIsLeftToThePackageManager()
{
    QFile marker(theTree.path(kPackageMarker));
    QVERIFY(marker.open(QIODevice::WriteOnly));
    marker.write("vorn\n");
    marker.close();
    for (const QStringList& arguments : {QStringList(), QStringList{"-s"}, QStringList{"-auth"}}) {
        QProcess uninstaller;
        start(uninstaller, theTree.path(kUninstaller), arguments);
        QVERIFY(uninstaller.waitForFinished(10000));
        const QByteArray said = uninstaller.readAll();
        QVERIFY2(uninstaller.exitCode() == 1, said.constData());
        QVERIFY2(said.contains("remove it with the package manager (sudo apt remove vorn)"), said.constData());
    }
    for (const QString& path : theTree.listed())
        QVERIFY2(QFileInfo::exists(theTree.path(path)), qPrintable(path));
    QVERIFY(marker.remove());
}

void TestInstallUninstall::theAgentQuitsAndTheInstallGoesWhole()
{
    const QStringList listed = theTree.listed();
    QVERIFY(listed.size() > 20);
    start(theDaemon, theTree.path("/Library/Application Support/VORN/vorn"), {"-e"});
    start(theAgent, theTree.path("/Library/Application Support/VORN/VORN Daemon.app/Contents/MacOS/VORN Daemon"));
    // The primary agent publishes the monitor layout once it holds its names.
    ProbeClient probe;
    QVERIFY(probe.start(thePort));
    QTRY_VERIFY_WITH_TIMEOUT(
        !probe.call("getsetting", {"name=monitorsetupcount", "is_device=n", "id=0"}).vector("value").value(0).isEmpty(),
        20000);
    probe.stop();

    // In a process-id space of its own, the uninstaller's killall reaches no process of this
    // machine: the agent can only have gone because the uninstaller's first step asked it to.
    QProcess uninstaller;
    start(uninstaller, "unshare", {"--pid", "--fork", "--mount-proc", "--kill-child", theTree.path(kUninstaller), "-s"});
    QVERIFY(theAgent.waitForFinished(10000));
    QCOMPARE(theAgent.exitStatus(), QProcess::NormalExit);
    QCOMPARE(theAgent.exitCode(), 0);
    QVERIFY(uninstaller.state() == QProcess::Running);
    // The daemon's own log would come back after its folder goes.
    stop(theDaemon);

    QVERIFY(uninstaller.waitForFinished(25000));
    const QByteArray said = uninstaller.readAll();
    QVERIFY2(uninstaller.exitCode() == 0, said.constData());
    for (const QString& path : listed)
        QVERIFY2(!QFileInfo::exists(theTree.path(path)) && !QFileInfo(theTree.path(path)).isSymLink(), qPrintable(path));
    for (const char* folder : {"/Applications", "/usr", "/lib", "/Library/Application Support", "/Library/Preferences/vorn"})
        QVERIFY2(!QFileInfo::exists(theTree.path(folder)), qPrintable(theTree.allFiles().join('\n')));
}

QTEST_GUILESS_MAIN(TestInstallUninstall)
#include "tst_installuninstall.moc"
