/*
 * Tests the platform services partly against the host, by comparing them with what Qt, libc and
 * files in /etc report, and partly with fakes. Each service is reached through a static
 * instance(), and a ScopedPlatformFake swaps that instance for the length of a scope. A fake
 * therefore has to be declared before its guard, so that it outlives it. The base of ntpTimeTag
 * lasts for the whole process, so the order of the calls matters there.
 */
#include "platformfakes.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <pwd.h>
#include <unistd.h>

class TestPlatformServices : public QObject
{
    Q_OBJECT
private slots:
    void machineIdIsTheHostMachineId();
    void fakesReplaceAndRestoreTheSystemService();
    void processTableListsRunningProcesses();
    void commandRunnerPassesArgumentsLiterally();
    void commandRunnerReportsOutcomes_data();
    void commandRunnerReportsOutcomes();
    void userIdentityIsTheProcessUser();
    void timeTagsCountFromTheFirstWallClockReading();
    void clockOfTheHost();
    void sessionNoticesReachEveryObserver();
    void detachedStartInAWorkingFolder();
    void accessibilityIsNotTrustedAndCountsPrompts();
};

void TestPlatformServices::machineIdIsTheHostMachineId()
{
    // Stays empty when neither file gives an id, and then the service has to return an empty text
    // too.
    QString expected;
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            expected = QString::fromLatin1(file.readLine()).trimmed();
            if (!expected.isEmpty())
                break;
        }
    }
    QCOMPARE(MachineId::instance().platformUuid(), expected);
}

void TestPlatformServices::fakesReplaceAndRestoreTheSystemService()
{
    // Kept to show later that the very same object is back, not just an equal one.
    MachineId* system = &MachineId::instance();
    FakeMachineId fake;
    fake.id = "feedface";
    {
        ScopedPlatformFake<MachineId> guard(&fake);
        // The cast gives both sides the same pointer type, which QCOMPARE needs.
        QCOMPARE(&MachineId::instance(), static_cast<MachineId*>(&fake));
        QCOMPARE(MachineId::instance().platformUuid(), QString("feedface"));
    }
    QCOMPARE(&MachineId::instance(), system);

    RecordingSystemLog log;
    {
        ScopedPlatformFake<SystemLog> guard(&log);
        SystemLog::instance().write(SystemLog::Error, "vorn", "service failed");
    }
    // The entries are read after the guard has gone, which works because the log lives in the
    // outer scope.
    QCOMPARE(log.entries().size(), 1);
    QCOMPARE(log.entries().first().identity, QString("vorn"));
    QCOMPARE(log.entries().first().message, QString("service failed"));
    QCOMPARE(log.entries().first().level, SystemLog::Error);
}

void TestPlatformServices::processTableListsRunningProcesses()
{
    QProcess child;
    child.start("sleep", {"7.25"});
    // Without this wait the table could be read before the child has become "sleep".
    QVERIFY(child.waitForStarted());

    const QList<ProcessInfo> table = ProcessTable::instance().processes();
    bool foundSelf = false;
    bool foundChild = false;
    for (const ProcessInfo& p : table) {
        foundSelf |= p.pid == QCoreApplication::applicationPid();
        if (p.pid == child.processId()) {
            foundChild = true;
            QCOMPARE(p.name, QString("sleep"));
            // Only the end is compared, as the program may be listed with its folder, such as
            // "/usr/bin/sleep 7.25".
            QVERIFY2(p.commandLine.endsWith("sleep 7.25"), qPrintable(p.commandLine));
            QCOMPARE(p.realUid, uint(getuid()));
            QCOMPARE(p.parentPid, QCoreApplication::applicationPid());
        }
    }
    // Checked outside the loop, because an empty table would skip every check inside it.
    QVERIFY(foundSelf);
    QVERIFY(foundChild);
    QVERIFY(ProcessTable::instance().isRunning(child.processId()));

    child.kill();
    // Also collects the exit status. Until then a killed child stays in the system's table as a
    // zombie and its pid is still taken.
    child.waitForFinished();
    QVERIFY(!ProcessTable::instance().isRunning(child.processId()));
}

void TestPlatformServices::commandRunnerPassesArgumentsLiterally()
{
    // No shell: quotes, substitutions and separators reach the program as they are.
    const CommandResult result = CommandRunner::instance().run("printf", {"%s|", "$(id)", "a b;rm x", "'q'"});
    QCOMPARE(result.outcome, CommandResult::Finished);
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.standardOutput, QByteArray("$(id)|a b;rm x|'q'|"));
}

void TestPlatformServices::commandRunnerReportsOutcomes_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("timeout");
    // The enum travels as int, which QTest can store and print without registering a type.
    QTest::addColumn<int>("outcome");
    QTest::addColumn<int>("exitCode");

    QTest::newRow("success") << "true" << QStringList() << 5000 << int(CommandResult::Finished) << 0;
    QTest::newRow("failure exit code") << "false" << QStringList() << 5000 << int(CommandResult::Finished) << 1;
    // The exit code is -1 wherever the program did not end by itself with a code: not started,
    // timed out or crashed.
    QTest::newRow("missing program") << "/nonexistent/program" << QStringList() << 5000 << int(CommandResult::NotStarted) << -1;
    QTest::newRow("killed at the timeout") << "sleep" << QStringList{"10"} << 200 << int(CommandResult::TimedOut) << -1;
    // $$ is the pid of the shell, so sh itself dies from the signal instead of returning a code.
    QTest::newRow("crash") << "sh" << QStringList{"-c", "kill -SEGV $$"} << 5000 << int(CommandResult::Crashed) << -1;
}

void TestPlatformServices::commandRunnerReportsOutcomes()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(int, timeout);
    QFETCH(int, outcome);
    QFETCH(int, exitCode);

    QElapsedTimer clock;
    clock.start();
    const CommandResult result = CommandRunner::instance().run(program, arguments, timeout);
    QCOMPARE(int(result.outcome), outcome);
    QCOMPARE(result.exitCode, exitCode);
    // Finishing is not enough: "false" finishes with exit code 1 and has not succeeded.
    QCOMPARE(result.succeeded(), outcome == CommandResult::Finished && exitCode == 0);
    // For the timeout row this shows that the run ended near its 200 ms and did not wait for the
    // 10 s of sleep.
    QVERIFY(clock.elapsed() < 5000);
}

void TestPlatformServices::userIdentityIsTheProcessUser()
{
    const UserIdentity& users = UserIdentity::instance();
    QCOMPARE(users.currentUid(), uint(getuid()));
    // Privilege follows the effective uid, while the identity above follows the real one; the two
    // differ in a set-uid program.
    QCOMPARE(users.isPrivileged(), geteuid() == 0);
    passwd* entry = getpwuid(getuid());
    // A uid without a passwd entry gives an empty name, not an error.
    QCOMPARE(users.currentUserName(), entry ? QString::fromLocal8Bit(entry->pw_name) : QString());
    // Listed accounts start at uid 1000, leave out 65534 and have a name. An empty list passes.
    for (const UserAccount& account : users.localUsers()) {
        QVERIFY(account.uid >= 1000);
        QVERIFY(account.uid != 65534);
        QVERIFY(!account.name.isEmpty());
    }
}

// The base is taken at the first ntpTimeTag of the process: nothing in this program calls it
// before this test.
void TestPlatformServices::timeTagsCountFromTheFirstWallClockReading()
{
    FakeSystemClock clock;
    clock.realtime = 1000 * qint64(1000000000) + 750000000; // 1970 + 1000.75 s
    clock.monotonic = 5000000000ULL;
    {
        ScopedPlatformFake<SystemClock> guard(&clock);
        // This call ties 5 s of monotonic time to second 1000 of the wall clock. A tag holds
        // seconds in its upper 32 bits and the fraction, in units of 1/2^32 s, in the lower 32.
        const quint64 first = ntpTimeTag();
        // The wall clock's fraction of a second is dropped.
        QCOMPARE(first >> 32, quint64(1000 + kNtpEpochOffsetSeconds));
        QCOMPARE(first & 0xFFFFFFFF, quint64(0));

        // Later tags follow the host time only: a wall clock set back changes nothing.
        clock.realtime = 0;
        clock.monotonic += 1500000000ULL;
        // 1.5 s after the base gives second 1001 and half of 2^32, which is 0x80000000.
        const quint64 later = ntpTimeTag();
        QCOMPARE(later >> 32, quint64(1001 + kNtpEpochOffsetSeconds));
        QCOMPARE(later & 0xFFFFFFFF, quint64(0x80000000));
        // Now 1.999999999 s after the base: still second 1001, with the fraction just below its
        // limit.
        clock.monotonic += 499999999ULL;
        const quint64 justBefore = ntpTimeTag();
        QCOMPARE(justBefore >> 32, quint64(1001 + kNtpEpochOffsetSeconds));
        QVERIFY((justBefore & 0xFFFFFFFF) > 0xFFFFFF00ULL);
        // The last nanosecond carries into the seconds and leaves a fraction of 0.
        clock.monotonic += 1;
        QCOMPARE(ntpTimeTag(), quint64(1002 + kNtpEpochOffsetSeconds) << 32);
    }
    // The system clocks on that base: tags keep growing.
    const quint64 a = ntpTimeTag();
    const quint64 b = ntpTimeTag();
    QVERIFY(b >= a);
}

void TestPlatformServices::clockOfTheHost()
{
    const double before = hostTimeSeconds();
    sleepSeconds(0.02);
    QVERIFY(hostTimeSeconds() - before >= 0.02);
    QElapsedTimer timer;
    timer.start();
    // Zero and negative lengths have to return without a real wait.
    sleepSeconds(0);
    sleepSeconds(-1);
    QVERIFY(timer.elapsed() < 1000);

    // The time of day in milliseconds, the microseconds kept as the fraction.
    FakeSystemClock clock;
    // 12.345678999 s is 12345.678 ms: the last 999 ns are cut off, as rounding would give
    // 12345.679.
    clock.realtime = 12 * qint64(1000000000) + 345678999;
    ScopedPlatformFake<SystemClock> guard(&clock);
    QCOMPARE(timeOfDayMilliseconds(), 12345.678);
}

void TestPlatformServices::sessionNoticesReachEveryObserver()
{
    QList<QPair<int, bool>> notices;
    // The returned number is the handle for removal. The lambdas hold a reference to the local
    // list, so both observers are removed before the function ends.
    const int first = Workspace::addSessionObserver([&](bool active) { notices.append({1, active}); });
    const int second = Workspace::addSessionObserver([&](bool active) { notices.append({2, active}); });
    Workspace::postSessionNotice(false);
    Workspace::removeSessionObserver(first);
    Workspace::postSessionNotice(true);
    Workspace::removeSessionObserver(second);
    Workspace::postSessionNotice(false);
    // The first notice reaches both in the order they were added, the second only the observer
    // still there, the third nobody. The extra parentheses keep the commas of the list from
    // splitting the macro's arguments.
    QCOMPARE(notices, (QList<QPair<int, bool>>{{1, false}, {2, false}, {2, true}}));
    // The system's session is always the active one, with no application in front.
    QVERIFY(Workspace::instance().isSessionActive());
    QCOMPARE(Workspace::instance().activeApplicationBundleName(), QString());
}

void TestPlatformServices::detachedStartInAWorkingFolder()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString output = folder.filePath("cwd");
    // With sh -c, the argument after the script becomes $0, so the output path needs no quoting
    // inside the script. A detached program hands back no output, hence the file.
    QVERIFY(CommandRunner::instance().startDetached("sh", {"-c", "pwd > \"$0\"", output}, folder.path()));
    // Waits for content, not for the file: the shell creates it empty before pwd writes to it.
    QTRY_VERIFY_WITH_TIMEOUT(QFile(output).size() > 0, 10000);
    QFile file(output);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The temporary path may lead through a link, so it is resolved before comparing it with the
    // folder the shell prints.
    QCOMPARE(QString::fromLocal8Bit(file.readAll()).trimmed(), QFileInfo(folder.path()).canonicalFilePath());
}

void TestPlatformServices::accessibilityIsNotTrustedAndCountsPrompts()
{
    Accessibility& accessibility = Accessibility::instance();
    // The count lives in the shared instance, so it is set to zero first. Asking with false adds
    // nothing to it, and each call with true adds one.
    accessibility.clearPrompts();
    QVERIFY(!accessibility.isProcessTrusted(false));
    QCOMPARE(accessibility.prompts(), 0);
    QVERIFY(!accessibility.isProcessTrusted(true));
    QVERIFY(!accessibility.isProcessTrusted(true));
    QCOMPARE(accessibility.prompts(), 2);
}

QTEST_GUILESS_MAIN(TestPlatformServices)
#include "tst_platformservices.moc"
