// The gestures app's start-up checks in-process: each refusal shows its one-"Quit" box, at least
// 400 pixels wide, and ends the process with status 0 before the app goes on. Its installer modes:
// the uninstall's pass for every user and that pass's clean-up.

#include "dialogfakes.h"
#include "fakedriver.h"
#include "platformfakes.h"

#include "vorn-gestures/app/appgestureshell.h"
#include "vorn-gestures/app/installoptions.h"
#include "vorn-gestures/app/qmainwidget.h"

#include "platform/pathmapper.h"

#include <QtTest>

using namespace vorngestures;

Q_DECLARE_METATYPE(vorntuio::InstallerMode)

class TestGesturesAppStart : public QObject
{
    Q_OBJECT
private slots:
    void refusals_data();
    void refusals();
    void uninstallRunsEveryUsersPass();
    void theModeWords_data();
    void theModeWords();

private:
    AppGestureShell theShell;
};

void TestGesturesAppStart::refusals_data()
{
    QTest::addColumn<int>("minor");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<bool>("driverCompatible");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("informative");
    QTest::newRow("macOS 10.5") << 5 << true << true << true << "Incompatible system version"
                                << "This version of VORN Gestures requires Mac OS X 10.6 or later.";
    QTest::newRow("no library") << 14 << false << false << true << "Incompatible VORN version"
                                << "This version of VORN Gestures requires VORN version 6.";
    QTest::newRow("incomplete library") << 14 << true << false << true << "Incompatible VORN version"
                                        << "This version of VORN Gestures is not compatible with the installed copy of VORN 6.";
    QTest::newRow("driver before 6.0.0") << 14 << true << true << false << "VORN Gestures critical error"
                                         << "This version of VORN Gestures requires VORN 06.00.0000 or later.";
}

void TestGesturesAppStart::refusals()
{
    QFETCH(int, minor);
    QFETCH(bool, loaded);
    QFETCH(bool, complete);
    QFETCH(bool, driverCompatible);
    QFETCH(QString, text);
    QFETCH(QString, informative);
    GestureShell::setInstance(&theShell);
    AnsweringDialogRunner runner;
    vornkit::DialogRunner::setInstance(&runner);
    QList<int> exits;
    StartupChecks checks = StartupChecks::system();
    checks.osxMinorVersion = [minor] { return minor; };
    checks.apiLoaded = [loaded] { return loaded; };
    checks.apiComplete = [complete] { return complete; };
    checks.driverVersionCompatible = [driverCompatible] { return driverCompatible; };
    checks.exitProcess = [&exits](int code) { exits << code; };
    QMainWidget::setStartupChecks(checks);

    QMainWidget::instance()->initializeApplication();
    QCOMPARE(runner.dialogs.size(), 1);
    const RecordedDialog& box = runner.dialogs.first();
    QCOMPARE(box.text, text);
    QVERIFY2(box.informativeText.startsWith(informative), qPrintable(box.informativeText));
    QCOMPARE(box.buttons, QStringList{QStringLiteral("Quit")});
    QVERIFY(box.width >= 400);
    QCOMPARE(exits, QList<int>{0});
    // Nothing went on: no menu, no connection.
    QVERIFY(!QMainWidget::instance()->trayMenu());
    QCOMPARE(fakedriver::calls("HXApiOpen"), 0);

    QMainWidget::destroyInstance();
    vornkit::DialogRunner::setInstance(nullptr);
    GestureShell::setInstance(nullptr);
}

void TestGesturesAppStart::uninstallRunsEveryUsersPass()
{
    QTemporaryDir root;
    qputenv("VORN_ROOT", root.path().toLocal8Bit());
    RecordingCommandRunner commands;
    FakeUserIdentity users;
    RecordingSystemLog log;
    ScopedPlatformFake<CommandRunner> commandGuard(&commands);
    ScopedPlatformFake<UserIdentity> userGuard(&users);
    ScopedPlatformFake<SystemLog> logGuard(&log);
    using vorntuio::InstallerMode;

    // A user's run starts nothing for the others.
    vorntuio::performInstallerMode(InstallerMode::Uninstall, gesturesInstallerProduct());
    QVERIFY(commands.calls().isEmpty());

    users.privileged = true;
    users.users = {{1001, "ann", "/home/ann"}, {1002, "bo", "/home/bo"}};
    vorntuio::performInstallerMode(InstallerMode::Uninstall, gesturesInstallerProduct());
    const QList<RecordingCommandRunner::Call> calls = commands.calls();
    QCOMPARE(calls.size(), 2);
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(calls.at(i).program, QStringLiteral("sudo"));
        QVERIFY(calls.at(i).detached);
        QCOMPARE(calls.at(i).arguments, QStringList({"-u", QStringLiteral("#%1").arg(1001 + i),
                                                     PathMapper::runningExecutable(), "-uninstall", "-phase2"}));
    }
    QVERIFY(log.entries().last().message.startsWith("Failed to remove launch agent plist. Error: "));
    qputenv("VORN_ROOT", "/");
}

void TestGesturesAppStart::theModeWords_data()
{
    using vorntuio::InstallerMode;
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<InstallerMode>("mode");
    QTest::newRow("phase 2 alone") << QStringList({"-phase2"}) << InstallerMode::None;
    QTest::newRow("uninstall, user pass") << QStringList({"-phase2", "-uninstall"}) << InstallerMode::UninstallPhase2;
    QTest::newRow("uninstall then install") << QStringList({"-uninstall", "-install", "-phase2"}) << InstallerMode::InstallPhase2;
    QTest::newRow("install then uninstall") << QStringList({"-install", "-uninstall"}) << InstallerMode::Uninstall;
    QTest::newRow("other case") << QStringList({"-Install"}) << InstallerMode::None;
}

void TestGesturesAppStart::theModeWords()
{
    QFETCH(QStringList, arguments);
    QFETCH(vorntuio::InstallerMode, mode);
    QList<QByteArray> bytes{"VORN Gestures"};
    for (const QString& argument : arguments)
        bytes << argument.toLatin1();
    QVector<const char*> argv;
    for (const QByteArray& word : bytes)
        argv << word.constData();
    QCOMPARE(vorntuio::installerModeOf(argv.size(), argv.data(), true), mode);
}

QTEST_MAIN(TestGesturesAppStart)
#include "tst_gesturesappstart.moc"
