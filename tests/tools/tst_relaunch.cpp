/*
 * Checks that the relaunch tool waits for a process to end and then starts an application with the
 * argument "restartedFromSleep". The built program is run against a small shell script that
 * records its arguments in a file, which shows a real launch. Relaunch::run() is also called in
 * process with a recording command runner, which shows the exact command without starting it and
 * allows a short limit on the checks.
 */
#include "tools/relaunch/relaunch.h"

#include "outputcapture.h"
#include "platformfakes.h"
#include "toolfixtures.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

class TestRelaunch : public QObject
{
    Q_OBJECT
private slots:
    void init();

    void commandLine_data();
    void commandLine();
    void launchesOnceTheProcessEnded();
    void inProcess_data();
    void inProcess();

private:
    // A program that writes its arguments, one a line, to <itself>.args.
    QString recorder() const { return theFolder->path() + "/app"; }
    QString recorded() const { return recorder() + ".args"; }
    bool runRelaunch(QProcess& relaunch, const QStringList& arguments);

    std::unique_ptr<QTemporaryDir> theFolder;
};

// Runs before each data row, so a recording left by an earlier row cannot pass for a new one.
void TestRelaunch::init()
{
    theFolder = std::make_unique<QTemporaryDir>();
    QVERIFY(theFolder->isValid());
    // The script writes to a ".part" file and renames it when done, so once the ".args" file
    // exists it is complete and a polling test cannot read half of it.
    QVERIFY(writeFile(recorder(), "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args.part\"\nmv \"$0.args.part\" \"$0.args\"\n"));
    QVERIFY(QFile::setPermissions(recorder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

// Runs the relaunch program to its end with the event loop running, so this process's own
// children that it waits for are reaped meanwhile.
bool TestRelaunch::runRelaunch(QProcess& relaunch, const QStringList& arguments)
{
    // Created before the start so that the signal cannot be missed.
    QSignalSpy finished(&relaunch, qOverload<int, QProcess::ExitStatus>(&QProcess::finished));
    relaunch.start(RELAUNCH_PATH, arguments);
    return relaunch.waitForStarted() && finished.wait(20000);
}

void TestRelaunch::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments"); // "<app>": the recording program
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("printed");
    QTest::addColumn<bool>("launches");

    const QByteArray wrong = "Wrong number of arguments\n";
    QTest::newRow("none") << QStringList() << 1 << wrong << false;
    QTest::newRow("one") << QStringList{"<app>"} << 1 << wrong << false;
    QTest::newRow("three") << QStringList{"<app>", "1", "2"} << 1 << wrong << false;
    // 2147483647 is the largest signed 32-bit number and lies above the highest pid Linux hands
    // out, so no process can have it.
    QTest::newRow("pid not running") << QStringList{"<app>", "2147483647"} << 0
                                     << QByteArray("Relaunching: <app>\nWhen process with pid 2147483647 terminates\n") << true;
    // Text that is no number is printed as given and counts as a process that has ended.
    QTest::newRow("letters as pid") << QStringList{"<app>", "abc"} << 0
                                    << QByteArray("Relaunching: <app>\nWhen process with pid abc terminates\n") << true;
}

void TestRelaunch::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QByteArray, printed);
    QFETCH(bool, launches);
    // The rows are built once, before init() has made the folder, so they carry a placeholder that
    // is replaced here.
    arguments.replaceInStrings("<app>", recorder());
    printed.replace("<app>", QFile::encodeName(recorder()));

    QProcess relaunch;
    QVERIFY(runRelaunch(relaunch, arguments));
    QCOMPARE(relaunch.exitCode(), status);
    QCOMPARE(relaunch.readAllStandardOutput(), printed);
    if (launches) {
        // The launched script runs on its own and may finish after relaunch has exited, hence the
        // polling.
        QTRY_VERIFY_WITH_TIMEOUT(pathExists(recorded()), 10000);
        QCOMPARE(readFile(recorded()), QByteArray("restartedFromSleep\n"));
    } else {
        QVERIFY(!pathExists(recorded()));
    }
}

// The watched process is a child of this test, and an ended child keeps its pid until its parent
// reaps it. runRelaunch() keeps the event loop going for that reason; a blocking wait would leave
// the pid in place.
void TestRelaunch::launchesOnceTheProcessEnded()
{
    QProcess watched;
    QSignalSpy ended(&watched, qOverload<int, QProcess::ExitStatus>(&QProcess::finished));
    watched.start("sleep", {"1"});
    QVERIFY(watched.waitForStarted());
    const QString pid = QString::number(watched.processId());

    QProcess relaunch;
    QVERIFY(runRelaunch(relaunch, {recorder(), pid}));
    QCOMPARE(relaunch.exitCode(), 0);
    QCOMPARE(relaunch.readAllStandardOutput(),
             "Relaunching: " + QFile::encodeName(recorder()) + "\nWhen process with pid " + pid.toLatin1() + " terminates\n");
    // The signal has already arrived when relaunch returns, which shows that it did not exit
    // before the sleep was over.
    QCOMPARE(ended.size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(pathExists(recorded()), 10000);
    QCOMPARE(readFile(recorded()), QByteArray("restartedFromSleep\n"));
}

void TestRelaunch::inProcess_data()
{
    QTest::addColumn<QString>("application");
    QTest::addColumn<QString>("pid"); // "<alive>": a process that outlives the checks
    QTest::addColumn<QStringList>("started");

    QTest::newRow("outlives the checks") << "/opt/App" << "<alive>" << QStringList();
    // A path ending in ".app" is turned into the program inside it, named after the folder:
    // "/opt/Tool.app" gives "Tool" under Contents/MacOS.
    QTest::newRow("bundle folder: its program") << "/opt/Tool.app" << "abc"
                                                << QStringList{"/opt/Tool.app/Contents/MacOS/Tool", "restartedFromSleep"};
    // Pid 0 does not hold the launch back, and a path without ".app" is started as it is.
    QTest::newRow("plain program") << "/opt/tool" << "0" << QStringList{"/opt/tool", "restartedFromSleep"};
}

void TestRelaunch::inProcess()
{
    QFETCH(QString, application);
    QFETCH(QString, pid);
    QFETCH(QStringList, started);

    QProcess alive;
    if (pid == "<alive>") {
        // Twenty seconds far exceed the three checks of 10 ms, so run() gives up waiting; it still
        // returns 0 but launches nothing.
        alive.start("sleep", {"20"});
        QVERIFY(alive.waitForStarted());
        pid = QString::number(alive.processId());
    }
    RecordingCommandRunner runner;
    ScopedPlatformFake<CommandRunner> guard(&runner);
    OutputCapture out;
    // Three checks 10 ms apart; a launch that is due comes at the first.
    QCOMPARE(Relaunch::run({application, pid}, 3, 10), 0);
    QCOMPARE(out.text(), ("Relaunching: " + application + "\nWhen process with pid " + pid + " terminates\n").toUtf8());
    // Does nothing in the rows where no process was started.
    alive.kill();
    alive.waitForFinished();

    const QList<RecordingCommandRunner::Call> calls = runner.calls();
    QCOMPARE(calls.size(), started.isEmpty() ? 0 : 1);
    if (!started.isEmpty()) {
        // The application has to outlive the relaunch tool, so it must be started detached.
        QVERIFY(calls.first().detached);
        QCOMPARE(QStringList{calls.first().program} + calls.first().arguments, started);
    }
}

QTEST_GUILESS_MAIN(TestRelaunch)
#include "tst_relaunch.moc"
