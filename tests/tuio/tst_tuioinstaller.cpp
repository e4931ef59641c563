// The program's installer modes: the command line's cases, the installer's pass as root in-process
// (a subprocess would run sudo for the machine's users), and "-uninstall" and each user's pass as
// real runs of the program in folders of the test's own.

#include "platformfakes.h"

#include "appkit/installer/installermodes.h"
#include "vorn-tuio/tuioinstallerproduct.h"

#include "platform/loginitems.h"
#include "platform/pathmapper.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace vorntuio;

Q_DECLARE_METATYPE(InstallerMode)

class TestTuioInstaller : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void modeOfTheCommandLine_data();
    void modeOfTheCommandLine();
    void installAsRoot();
    void installAsAUserStartsNoSudo();
    void uninstallInProcess();
    void programRuns();

private:
    QStringList logLines() const;
    QString makeBundle();

    std::unique_ptr<QTemporaryDir> theRoot;
    std::unique_ptr<RecordingSystemLog> theLogFake;
    std::unique_ptr<RecordingCommandRunner> theCommandsFake;
    FakeUserIdentity theUsers;
    RecordingLoginItems theLoginItems;
};

void TestTuioInstaller::init()
{
    theRoot = std::make_unique<QTemporaryDir>();
    qputenv("VORN_ROOT", theRoot->path().toLocal8Bit());
    theLogFake = std::make_unique<RecordingSystemLog>();
    theCommandsFake = std::make_unique<RecordingCommandRunner>();
    theUsers = FakeUserIdentity();
    theLoginItems = RecordingLoginItems();
    SystemLog::setInstance(theLogFake.get());
    CommandRunner::setInstance(theCommandsFake.get());
    UserIdentity::setInstance(&theUsers);
    LoginItems::setInstance(&theLoginItems);
}

void TestTuioInstaller::cleanup()
{
    SystemLog::setInstance(nullptr);
    CommandRunner::setInstance(nullptr);
    UserIdentity::setInstance(nullptr);
    LoginItems::setInstance(nullptr);
    PathMapper::setRunningExecutable(QString());
    qputenv("VORN_ROOT", "/");
}

QStringList TestTuioInstaller::logLines() const
{
    QStringList lines;
    for (const auto& entry : theLogFake->entries())
        lines << entry.message;
    return lines;
}

QString TestTuioInstaller::makeBundle()
{
    const QString folder = theRoot->filePath("build/VORN TUIO.app/Contents/MacOS");
    QDir().mkpath(folder);
    const QString executable = folder + "/VORN TUIO";
    QFile file(executable);
    file.open(QIODevice::WriteOnly);
    PathMapper::setRunningExecutable(executable);
    return executable;
}

void TestTuioInstaller::modeOfTheCommandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<InstallerMode>("mode");
    QTest::newRow("none") << QStringList() << InstallerMode::None;
    QTest::newRow("unrelated, a process serial number") << QStringList({"-psn_0_12345", "x"}) << InstallerMode::None;
    QTest::newRow("phase 2 alone") << QStringList({"-phase2"}) << InstallerMode::None;
    QTest::newRow("install") << QStringList({"-install"}) << InstallerMode::Install;
    QTest::newRow("install, phase 2 before it") << QStringList({"-phase2", "-install"}) << InstallerMode::InstallPhase2;
    QTest::newRow("install then uninstall") << QStringList({"-install", "-uninstall"}) << InstallerMode::Uninstall;
    QTest::newRow("uninstall then install") << QStringList({"-uninstall", "-install"}) << InstallerMode::Install;
    QTest::newRow("uninstall with phase 2") << QStringList({"-uninstall", "-phase2"}) << InstallerMode::Uninstall;
    QTest::newRow("double dash") << QStringList({"--install"}) << InstallerMode::None;
    QTest::newRow("other case") << QStringList({"-Uninstall", "-INSTALL"}) << InstallerMode::None;
    QTest::newRow("prefix") << QStringList({"-installer"}) << InstallerMode::None;
    QTest::newRow("help before a mode") << QStringList({"-h", "-install"}) << InstallerMode::None;
    QTest::newRow("help after a mode") << QStringList({"-uninstall", "--help"}) << InstallerMode::None;
}

void TestTuioInstaller::modeOfTheCommandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(InstallerMode, mode);
    QList<QByteArray> bytes{"VORN TUIO"};
    for (const QString& argument : arguments)
        bytes << argument.toUtf8();
    std::vector<const char*> argv;
    for (const QByteArray& b : bytes)
        argv.push_back(b.constData());
    QCOMPARE(installerModeOf(int(argv.size()), argv.data()), mode);
    // The program's own path counts as an argument too.
    const char* self[] = {"-uninstall"};
    QCOMPARE(installerModeOf(1, self), InstallerMode::Uninstall);
}

void TestTuioInstaller::installAsRoot()
{
    const QString executable = makeBundle();
    theUsers.privileged = true;
    theUsers.users = {{1001, "ann", "/home/ann"}, {1002, "bo", "/home/bo"}};
    theLoginItems.lists[LoginItems::Global] = {{"g.desktop", "VORN TUIO", executable}};
    performInstallerMode(InstallerMode::Install, tuioInstallerProduct());

    QCOMPARE(logLines().value(0), QStringLiteral("Removing old VORN TUIO global login item if it exists"));
    QCOMPARE(theLoginItems.changes, QStringList({"remove Global " + executable}));
    const QList<RecordingCommandRunner::Call> calls = theCommandsFake->calls();
    QCOMPARE(calls.size(), 2);
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(calls.at(i).program, QStringLiteral("sudo"));
        QVERIFY(calls.at(i).detached);
        QCOMPARE(calls.at(i).arguments,
                 QStringList({"-u", QStringLiteral("#%1").arg(1001 + i), executable, "-install", "-phase2"}));
    }
    const QFileInfo link(theRoot->filePath("Applications/Utilities/VORN TUIO.app"));
    QVERIFY(link.isSymLink());
    QCOMPARE(link.symLinkTarget(), theRoot->filePath("build/VORN TUIO.app"));

    // Again: the link is there, the line says so.
    performInstallerMode(InstallerMode::Install, tuioInstallerProduct());
    QVERIFY(logLines().last().startsWith("Failed to create symbolic link to VORN TUIO. Error: "));
}

void TestTuioInstaller::installAsAUserStartsNoSudo()
{
    makeBundle();
    performInstallerMode(InstallerMode::Install, tuioInstallerProduct());
    QVERIFY(theCommandsFake->calls().isEmpty());

    theUsers.uid = 1007;
    theLoginItems.lists[LoginItems::User] = {{"u.desktop", "VORN TUIO", "/x/VORN TUIO"}};
    performInstallerMode(InstallerMode::InstallPhase2, tuioInstallerProduct());
    QCOMPARE(logLines().last(), QStringLiteral("Removing VORN TUIO login item for user id 1007 if it exists"));
    QCOMPARE(theLoginItems.changes, QStringList({"remove User /x/VORN TUIO"}));
}

void TestTuioInstaller::uninstallInProcess()
{
    const QString plist = PathMapper::map(QString::fromLatin1(kLaunchAgentPlist));
    QVERIFY(QDir().mkpath(QFileInfo(plist).path()));
    QFile file(plist);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    performInstallerMode(InstallerMode::Uninstall, tuioInstallerProduct());
    QVERIFY(!QFileInfo::exists(plist));
    QVERIFY(logLines().isEmpty());
    performInstallerMode(InstallerMode::Uninstall, tuioInstallerProduct());
    QVERIFY(logLines().value(0).startsWith("Failed to remove launch agent plist. Error: "));
    QVERIFY(theLoginItems.changes.isEmpty());
}

void TestTuioInstaller::programRuns()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("VORN_ROOT", theRoot->path());
    environment.insert("HOME", theRoot->filePath("home"));
    environment.insert("XDG_CONFIG_HOME", theRoot->filePath("home/.config"));
    const QString plist = theRoot->path() + QString::fromLatin1(kLaunchAgentPlist);
    QVERIFY(QDir().mkpath(QFileInfo(plist).path()));
    QFile file(plist);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // This user's login item for the program, as the app writes one.
    qputenv("XDG_CONFIG_HOME", theRoot->filePath("home/.config").toLocal8Bit());
    LoginItems::setInstance(nullptr);
    QVERIFY(LoginItems::instance().add(LoginItems::User, QStringLiteral(TUIO_PATH), "VORN TUIO"));
    QVERIFY(LoginItems::instance().add(LoginItems::User, "/usr/bin/other", "Other"));
    qunsetenv("XDG_CONFIG_HOME");

    auto run = [&](const QStringList& arguments) {
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(TUIO_PATH), arguments);
        return program.waitForFinished(20000) && program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    };
    QCOMPARE(run({"-uninstall", "-phase2"}), 0);
    QVERIFY(!QFileInfo::exists(plist));
    QCOMPARE(run({"-uninstall"}), 0); // nothing left to delete: still 0

    QCOMPARE(run({"-install", "-phase2"}), 0);
    const QStringList left = QDir(theRoot->filePath("home/.config/autostart")).entryList(QDir::Files);
    QCOMPARE(left.size(), 1);
    QVERIFY(!QFileInfo::exists(theRoot->filePath("Applications/Utilities/VORN TUIO")));
}

QTEST_MAIN(TestTuioInstaller)
#include "tst_tuioinstaller.moc"
