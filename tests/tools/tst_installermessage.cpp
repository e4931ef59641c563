/*
 * Runs the installer notifier against an install.log in a temporary root and checks what it logs,
 * shows and saves. init() points VORN_ROOT at a new folder and puts a recording system log in
 * place; a test then writes the log with the pid of a live process as the Installer's, calls run()
 * with a FakePrompter and compares the recorded texts, alerts and files. Further tests drive the
 * process lookup, the log follower and the real dialogs directly. The notifier works in the test's
 * own thread, so changes made during a run come from timers that its event loop fires.
 */
#include "tools/installermessage/dialogprompter.h"
#include "tools/installermessage/installerlogfollower.h"
#include "tools/installermessage/installermessage.h"
#include "tools/installermessage/messagestrings.h"
#include "tools/installermessage/processnamelookup.h"

#include "modalanswer.h"
#include "platformfakes.h"
#include "screenshot.h"
#include "toolfixtures.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>

#include <csignal>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Answers for the notifier: records the alert and gives a preset save location.
class FakePrompter : public InstallerPrompter
{
public:
    QStringList alerts;     // "title|message|button" per alert
    QStringList proposals;  // the proposed paths of the save panels
    QString answer;         // empty: the user cancels

    void alert(const QString& title, const QString& message, const QString& button) override
    {
        alerts << title + '|' + message + '|' + button;
    }
    // The proposal is recorded even when answer is empty, so a test can check what was offered to
    // a user who then cancels.
    QString saveLocation(const QString& proposedPath) override
    {
        proposals << proposedPath;
        return answer;
    }
};

// Entries under another identity are dropped, because the tests compare the whole list and an
// unrelated line would fail them.
QStringList messages(const RecordingSystemLog& log)
{
    QStringList texts;
    for (const RecordingSystemLog::Entry& entry : log.entries()) {
        if (entry.identity == "VORNInstallerMessage")
            texts << entry.message;
    }
    return texts;
}

// Expected once the log could be read. Rows with no log, or with a link or FIFO in its place from
// the start, expect an error instead of this line.
const char* const kLooking = "Looking for Installer pid by parsing install.log...";
}

class TestInstallerMessage : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void followsTheInstallation_data();
    void followsTheInstallation();
    void endsEarly_data();
    void endsEarly();
    void secondInstanceEndsAtOnce();
    void lookupByName_data();
    void lookupByName();
    void followerReadsWhatWasAppended();
    void replacedLogIsNotRead_data();
    void replacedLogIsNotRead();
    void savedCopyIsNoWiderThanTheLog_data();
    void savedCopyIsNoWiderThanTheLog();
    void dialogsScreenshots();

private:
    QString logPath() const { return theRoot->path() + "/private/var/log/install.log"; }
    QString indicatorPath() const { return theRoot->path() + "/private/tmp/vorn_installer_error"; }

    std::unique_ptr<QTemporaryDir> theRoot;
    std::unique_ptr<ScopedEnvironment> theRootVariable;
    // Declared before theLogGuard, which is given a pointer to it: members are destroyed in
    // reverse order, so the guard goes first.
    std::unique_ptr<RecordingSystemLog> theLog;
    std::unique_ptr<ScopedPlatformFake<SystemLog>> theLogGuard;
};

// QtTest calls this before each data row, so no row sees the files or the log entries of another.
void TestInstallerMessage::init()
{
    theRoot = std::make_unique<QTemporaryDir>();
    QVERIFY(theRoot->isValid());
    theRootVariable = std::make_unique<ScopedEnvironment>("VORN_ROOT", QFile::encodeName(theRoot->path()));
    theLog = std::make_unique<RecordingSystemLog>();
    theLogGuard = std::make_unique<ScopedPlatformFake<SystemLog>>(theLog.get());
}

// The guard goes before the log it was given a pointer to, which lives on until the next init()
// replaces it. The variable is restored before the folder it names is removed.
void TestInstallerMessage::cleanup()
{
    theLogGuard.reset();
    theRootVariable.reset();
    theRoot.reset();
}

void TestInstallerMessage::followsTheInstallation_data()
{
    // "<tag>" stands for "Installer[<pid of a sleep child>]"; "|" separates what the log holds
    // at the start from what is appended while the notifier follows it.
    QTest::addColumn<QByteArray>("log");
    // 20 seconds where the log holds a tagged result, which then has to end the run; 0.3 in the
    // rows without one, where the child's exit has to.
    QTest::addColumn<QString>("installerRuns"); // the sleep child's seconds
    QTest::addColumn<bool>("indicator");
    QTest::addColumn<bool>("alerts");
    QTest::addColumn<QByteArray>("saved"); // null: nothing saved

    QTest::newRow("failure in capitals") << QByteArray("boot\n<tag>: start\n<tag>: INSTALL FAILED\n") << "20" << false
                                         << true << QByteArray("<tag>: start\n<tag>: INSTALL FAILED\n");
    QTest::newRow("failure written while followed")
        << QByteArray("boot\n<tag>: start\n|<tag>: Install failed: disk full\n") << "20" << false << true
        << QByteArray("<tag>: start\n<tag>: Install failed: disk full\n");
    // The words count only on a line with the Installer's tag, so this row must end like one
    // without a result.
    QTest::newRow("failure words without the tag")
        << QByteArray("<tag>: start\nnote: Install Failed\n<tag>: copying\n") << "0.3" << false << false
        << QByteArray();
    QTest::newRow("success") << QByteArray("<tag>: start\n<tag>: Install Succeeded\n") << "20" << false << false
                             << QByteArray();
    // The indicator file makes a success raise the alert; without a result, two rows on, it raises
    // none.
    QTest::newRow("success and the indicator") << QByteArray("<tag>: start\n<tag>: install succeeded\n") << "20" << true
                                               << true << QByteArray("<tag>: start\n<tag>: install succeeded\n");
    QTest::newRow("Installer quits without a result") << QByteArray("<tag>: start\n<tag>: copying\n") << "0.3" << false
                                                      << false << QByteArray();
    QTest::newRow("indicator without a result") << QByteArray("<tag>: start\n") << "0.3" << true << false << QByteArray();
    // The pid followed is that of the log's last tag, so the failure of Installer[1] must not
    // count.
    QTest::newRow("an older installation's failure") << QByteArray("Installer[1]: Install Failed\n<tag>: start\n<tag>: Install Succeeded\n")
                                                     << "20" << false << false << QByteArray();
    // The copy starts at the first line with the pid, not at the latest run, and goes on to the
    // end of the log: lines of other processes stay in, and only "boot" is cut off.
    QTest::newRow("earlier installation with the same pid")
        << QByteArray("boot\n<tag>: old run\nInstaller[77]: other\n<tag>: new run\n<tag>: Install Failed\ntail\n") << "20"
        << false << true << QByteArray("<tag>: old run\nInstaller[77]: other\n<tag>: new run\n<tag>: Install Failed\ntail\n");
    QTest::newRow("result on a last line without newline") << QByteArray("<tag>: start\n<tag>: Install Failed") << "20"
                                                           << false << true
                                                           << QByteArray("<tag>: start\n<tag>: Install Failed");
    // The start has to be counted in bytes: the first line is 5 characters but 6 bytes, so a
    // character count would begin the copy one byte early, at the line end before the tag.
    QTest::newRow("UTF-8 after the start") << QByteArray("caf\xc3\xa9\n<tag>: Install Failed: \xc3\xa9t\xc3\xa9\n")
                                           << "20" << false << true
                                           << QByteArray("<tag>: Install Failed: \xc3\xa9t\xc3\xa9\n");
}

void TestInstallerMessage::followsTheInstallation()
{
    QFETCH(QByteArray, log);
    QFETCH(QString, installerRuns);
    QFETCH(bool, indicator);
    QFETCH(bool, alerts);
    QFETCH(QByteArray, saved);

    // A real child gives a pid that is alive at the start and ends by itself when its seconds are
    // over.
    QProcess installer;
    installer.start("sleep", {installerRuns});
    QVERIFY(installer.waitForStarted());
    const QByteArray tag = "Installer[" + QByteArray::number(installer.processId()) + "]";
    log.replace("<tag>", tag);
    // A null saved contains no tag and stays null, which the checks at the end read as "nothing
    // saved".
    saved.replace("<tag>", tag);
    const QList<QByteArray> parts = log.split('|');
    QVERIFY(writeFile(logPath(), parts.first()));
    if (indicator)
        QVERIFY(writeFile(indicatorPath()));
    // The timer can fire only while run() processes events, so the second part is appended during
    // the run. The references it captures are to locals that outlive run().
    if (parts.size() > 1) {
        QTimer::singleShot(50, this, [&] {
            QFile file(logPath());
            QVERIFY(file.open(QIODevice::Append));
            file.write(parts.at(1));
        });
    }

    FakePrompter prompter;
    prompter.answer = theRoot->path() + "/saved-install.log";
    InstallerMessage notifier(prompter);
    // Only the waits are shortened. The poll limit keeps its default, so a row has to end by its
    // result or by the child's exit.
    notifier.setPollInterval(5);
    notifier.setAlertPause(0);
    QCOMPARE(notifier.run(), 0);
    installer.kill();
    installer.waitForFinished();

    QCOMPARE(messages(*theLog), QStringList{kLooking});
    // Holds for every row: an indicator has to be removed even where no alert follows.
    QVERIFY(!pathExists(indicatorPath()));
    // Loaded the way the dialog test does it, so the comparison does not depend on the wording.
    const MessageStrings strings = MessageStrings::load();
    QCOMPARE(prompter.alerts, alerts ? QStringList{strings.title + '|' + strings.message + '|' + strings.button}
                                     : QStringList());
    // Each alert is followed by one save panel, and without an alert no panel may appear.
    QCOMPARE(prompter.proposals.size(), alerts ? 1 : 0);
    QCOMPARE(pathExists(prompter.answer), !saved.isNull());
    if (!saved.isNull())
        QCOMPARE(readFile(prompter.answer), saved);
}

void TestInstallerMessage::endsEarly_data()
{
    // The difference between null and empty matters: QByteArray("") is not null, so "empty log"
    // writes a file of 0 bytes while "no log" writes none.
    QTest::addColumn<QByteArray>("log"); // null: no log at all
    QTest::addColumn<QString>("saveAnswer");
    QTest::addColumn<int>("pollLimitMs");
    QTest::addColumn<QStringList>("logged");
    QTest::addColumn<int>("alerts");

    const QString looking = kLooking;
    QTest::newRow("no log") << QByteArray() << "" << InstallerMessage::kPollLimitMs
                            << QStringList{"InstallerMessage error: Couldn't read in install.log"} << 0;
    QTest::newRow("empty log") << QByteArray("") << "" << InstallerMessage::kPollLimitMs
                               << QStringList{looking, "Never found installer pid"} << 0;
    QTest::newRow("no closing bracket") << QByteArray("a\nInstaller[12: start\n") << "" << InstallerMessage::kPollLimitMs
                                        << QStringList{looking, "Never found installer pid"} << 0;
    // The last tag decides even when it is unusable: the valid 12 before it is not a fallback, and
    // the failure on the same line brings no alert.
    QTest::newRow("letters as pid") << QByteArray("Installer[12]: start\nInstaller[abc]: Install Failed\n") << ""
                                    << InstallerMessage::kPollLimitMs
                                    << QStringList{looking, "Installer pid was not a number!"} << 0;
    // The process in the tag stays alive and the log has no result, so only the 50 ms limit can
    // end this run. The other rows keep the default limit and have to end for their own reason.
    QTest::newRow("limit passes") << QByteArray("Installer[<self>]: start\n") << "" << 50 << QStringList{looking} << 0;
    // An empty answer is a cancelled panel: the alert and the proposal are still recorded.
    QTest::newRow("save cancelled") << QByteArray("Installer[<self>]: Install Failed\n") << "" << InstallerMessage::kPollLimitMs
                                    << QStringList{looking} << 1;
}

// The runs that end before an alert, or with one but nothing saved.
void TestInstallerMessage::endsEarly()
{
    QFETCH(QByteArray, log);
    QFETCH(QString, saveAnswer);
    QFETCH(int, pollLimitMs);
    QFETCH(QStringList, logged);
    QFETCH(int, alerts);

    if (!log.isNull()) {
        // This test runs as long as the limit: its own pid stands for an Installer that never ends.
        log.replace("<self>", QByteArray::number(QCoreApplication::applicationPid()));
        QVERIFY(writeFile(logPath(), log));
    }
    FakePrompter prompter;
    prompter.answer = saveAnswer;
    InstallerMessage notifier(prompter);
    notifier.setPollInterval(5);
    notifier.setPollLimit(pollLimitMs);
    notifier.setAlertPause(0);
    QCOMPARE(notifier.run(), 0);

    QCOMPARE(messages(*theLog), logged);
    QCOMPARE(prompter.alerts.size(), alerts);
    // The proposal is in the user's home, not under the temporary root, hence the next check that
    // nothing was written there.
    QCOMPARE(prompter.proposals, alerts ? QStringList{QDir::homePath() + "/Desktop/install.log"} : QStringList());
    QVERIFY(!pathExists(QDir::homePath() + "/Desktop/install.log"));
}

void TestInstallerMessage::secondInstanceEndsAtOnce()
{
    // A log that can be read and holds a failure: a run that did not stop at the process check
    // would log more than the one expected line.
    QVERIFY(writeFile(logPath(), "Installer[1]: Install Failed\n"));
    FakeProcessTable table;
    ScopedPlatformFake<ProcessTable> guard(&table);
    // What the kernel keeps of the name: its first 15 characters.
    table.table = {{10, "VORNInstallerMe", "VORNInstallerMessage"}, {11, "VORNInstallerMe", "VORNInstallerMessage"}};

    FakePrompter prompter;
    QCOMPARE(InstallerMessage(prompter).run(), 0);
    QCOMPARE(messages(*theLog), QStringList{"InstallerMessage already running"});
    QVERIFY(prompter.alerts.isEmpty());

    // One entry is the caller itself; it takes a second one to mean that another instance runs.
    table.table.removeLast();
    QVERIFY(!installerMessageAlreadyRunning());
}

void TestInstallerMessage::lookupByName_data()
{
    QTest::addColumn<QString>("name"); // "<null>" for a null name
    QTest::addColumn<int>("capacity");
    QTest::addColumn<bool>("nullArray");
    QTest::addColumn<bool>("nullCount");
    // 0 is success, -1 no match, -2 an unusable argument and -5 more matches than the array has
    // room for.
    QTest::addColumn<int>("result");
    QTest::addColumn<QList<int>>("pids");

    QTest::newRow("one match") << "vorn" << 4 << false << false << 0 << QList<int>{20};
    QTest::newRow("several in table order") << "VORN Daemon" << 4 << false << false << 0 << QList<int>{30, 31};
    // The 20 characters asked for are compared by their first 15, "VORNInstallerMe", which is all
    // the table holds. The next row differs in the 15th and must not match.
    QTest::newRow("long name on its first 15 characters") << "VORNInstallerMessage" << 4 << false << false << 0
                                                          << QList<int>{40};
    QTest::newRow("a name differing within 15 characters") << "VORNInstallerMx" << 4 << false << false << -1 << QList<int>();
    QTest::newRow("none") << "relaunch" << 4 << false << false << -1 << QList<int>();
    // Two processes match but one slot is given: the first pid is still stored and counted, and
    // the code tells that the list is cut short.
    QTest::newRow("more than the array holds") << "VORN Daemon" << 1 << false << false << -5 << QList<int>{30};
    QTest::newRow("null name") << "<null>" << 4 << false << false << -2 << QList<int>();
    QTest::newRow("null array") << "vorn" << 4 << true << false << -2 << QList<int>();
    QTest::newRow("capacity 0") << "vorn" << 0 << false << false << -2 << QList<int>();
    QTest::newRow("null match count") << "vorn" << 4 << false << true << -2 << QList<int>();
}

void TestInstallerMessage::lookupByName()
{
    QFETCH(QString, name);
    QFETCH(int, capacity);
    QFETCH(bool, nullArray);
    QFETCH(bool, nullCount);
    QFETCH(int, result);
    QFETCH(QList<int>, pids);

    FakeProcessTable table;
    ScopedPlatformFake<ProcessTable> guard(&table);
    // Pid 0 bears the name "vorn" and must be left out, and "vornd" must not match by its
    // beginning, so a lookup of "vorn" gives 20 alone.
    table.table = {{0, "vorn", "[vorn]"},   {20, "vorn", "vorn -e"},
                   {30, "VORN Daemon", ""}, {31, "VORN Daemon", ""},
                   {35, "vornd", ""},       {40, "VORNInstallerMe", "VORNInstallerMessage"}};

    const QByteArray nameBytes = name.toUtf8();
    // Neither -7 nor 99 is an expected result, so a slot, count or error the function failed to
    // set shows up in the comparisons.
    pid_t found[4] = {-7, -7, -7, -7};
    size_t count = 99;
    int error = 99;
    const int code = GetAllPIDsForProcessName(name == "<null>" ? nullptr : nameBytes.constData(),
                                              nullArray ? nullptr : found, size_t(capacity),
                                              nullCount ? nullptr : &count, &error);
    QCOMPARE(code, result);
    QCOMPARE(error, 0);
    // The rows that fail with -1 or -2 list no pids, so the count has to be set to 0 there too,
    // not left as it was.
    if (!nullCount)
        QCOMPARE(count, size_t(pids.size()));
    for (int i = 0; i < pids.size(); ++i)
        QCOMPARE(int(found[i]), pids.at(i));
    // The rest of what the caller gave is zeroed.
    for (int i = pids.size(); !nullArray && i < capacity; ++i)
        QCOMPARE(int(found[i]), 0);

    // The single lookup gives a pid only for exactly one match. "VORN Daemon" with capacity 1
    // lists one pid but has result -5, so -1 is expected, as it is when nothing matches.
    if (!nullArray && !nullCount && capacity > 0 && name != "<null>")
        QCOMPARE(int(GetPIDForProcessName(nameBytes.constData())), pids.size() == 1 && result == 0 ? pids.first() : -1);
}

void TestInstallerMessage::followerReadsWhatWasAppended()
{
    const QString path = theRoot->path() + "/install.log";
    // The log ends in the middle of a character: \xc3 is the first of the two bytes of "é".
    // Reading starts at 5, just behind "skip" and its line end.
    QVERIFY(writeFile(path, "skip\nline \xc3"));
    InstallerLogFollower follower(path, 5);
    QVERIFY(follower.open());
    QString text;
    // The return value counts bytes taken from the file, not characters added: "line " and the
    // lone \xc3 make 6, yet only 5 characters reach the text until the rest arrives.
    QCOMPARE(follower.readInto(text), qint64(6));
    QCOMPARE(text, QString("line "));

    // The rest of the character comes with the next chunk.
    QFile file(path);
    QVERIFY(file.open(QIODevice::Append));
    file.write("\xa9t\n");
    file.close();
    QCOMPARE(follower.readInto(text), qint64(3));
    QCOMPARE(text, QString::fromUtf8("line \xc3\xa9t\n"));
    QCOMPARE(follower.readInto(text), qint64(0));
    // The offset is a position in the file: 5 to start with, plus the 6 and 3 bytes read.
    QCOMPARE(follower.offset(), qint64(14));

    // Moved away, the file opened is still the one read, and nothing at the path is no replacement.
    QVERIFY(QFile::rename(path, path + ".moved"));
    QVERIFY(!follower.replaced());
    QFile moved(path + ".moved");
    QVERIFY(moved.open(QIODevice::Append));
    moved.write("more\n");
    moved.close();
    QCOMPARE(follower.readInto(text), qint64(5));
    QCOMPARE(text, QString::fromUtf8("line \xc3\xa9t\nmore\n"));
    // Another file at the path is one.
    QVERIFY(writeFile(path, "other\n"));
    QVERIFY(follower.replaced());
    // Even with another file at the path, reading goes on from the one opened, which has nothing
    // new.
    QCOMPARE(follower.readInto(text), qint64(0));
}

void TestInstallerMessage::replacedLogIsNotRead_data()
{
    QTest::addColumn<QString>("replacement"); // "link" to a private file, or "fifo"
    QTest::addColumn<bool>("fromTheStart");   // else put in place while the log is followed
    QTest::addColumn<QStringList>("logged");

    // A link or FIFO found at the start is reported like a missing log; one put there later ends
    // the following with a message of its own.
    const QStringList unread{"InstallerMessage error: Couldn't read in install.log"};
    const QStringList stopped{kLooking, "InstallerMessage error: install.log was replaced, stopped following it"};
    QTest::newRow("a link from the start") << "link" << true << unread;
    QTest::newRow("a FIFO from the start") << "fifo" << true << unread;
    QTest::newRow("a link while followed") << "link" << false << stopped;
    QTest::newRow("a FIFO while followed") << "fifo" << false << stopped;
}

// What is put at the log's path is never opened: not a link to another user's private file,
// whose failure line would otherwise be shown and saved, nor a FIFO, which would block the open.
void TestInstallerMessage::replacedLogIsNotRead()
{
    QFETCH(QString, replacement);
    QFETCH(bool, fromTheStart);
    QFETCH(QStringList, logged);

    // It outlasts the poll limit set below, so the run cannot end merely because the Installer has
    // quit.
    QProcess installer;
    installer.start("sleep", {"20"});
    QVERIFY(installer.waitForStarted());
    const QByteArray tag = "Installer[" + QByteArray::number(installer.processId()) + "]";
    // These lines bear the live child's tag, so reading them through the link or the FIFO would
    // raise the alert that the checks at the end rule out.
    const QByteArray failing = tag + ": start\n" + tag + ": Install Failed: secret\n";
    const QString secret = theRoot->path() + "/secret";
    QVERIFY(writeFile(secret, failing) && setMode(secret, 0600));

    // A FIFO's writer that gives every reader the failing lines, so that a blocked open returns.
    std::atomic<bool> stop{false};
    std::thread writer;
    // Needed for the rows that call replace() at once: there no writeFile() has made the log's
    // folder yet.
    QVERIFY(QDir().mkpath(QFileInfo(logPath()).path()));
    auto replace = [&] {
        // Neither a link nor a FIFO can be made at a path that is taken, so the log followed so
        // far goes first.
        QFile::remove(logPath());
        if (replacement == "link") {
            QVERIFY(QFile::link(secret, logPath()));
            return;
        }
        QVERIFY(::mkfifo(QFile::encodeName(logPath()).constData(), 0644) == 0);
        // The thread has its own copies of the lines and the path. Only stop is shared, so it has
        // to stay alive until the join below.
        writer = std::thread([&stop, failing, fifo = QFile::encodeName(logPath())] {
            // A reader that has gone makes the write fail, not the test end.
            sigset_t pipeSignal;
            sigemptyset(&pipeSignal);
            sigaddset(&pipeSignal, SIGPIPE);
            pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
            while (!stop) {
                // Opening a FIFO for writing without blocking fails while nobody reads it. The
                // loop therefore comes round to look at stop; a blocking open would wait for a
                // reader that should never come, and the join would hang.
                const int fd = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd < 0) {
                    ::usleep(1000);
                    continue;
                }
                ssize_t ignored = ::write(fd, failing.constData(), size_t(failing.size()));
                Q_UNUSED(ignored);
                ::close(fd);
            }
        });
    };
    if (fromTheStart) {
        replace();
    } else {
        QVERIFY(writeFile(logPath(), tag + ": start\n"));
        QTimer::singleShot(50, this, replace);
    }

    FakePrompter prompter;
    prompter.answer = theRoot->path() + "/saved-install.log";
    InstallerMessage notifier(prompter);
    notifier.setPollInterval(5);
    // Bounds the run if the replacement goes unnoticed; the missing "replaced" message then fails
    // the last check.
    notifier.setPollLimit(3000);
    notifier.setAlertPause(0);
    QCOMPARE(notifier.run(), 0);
    // Set before the join, as the writer loops until it sees it. The link rows start no thread,
    // hence the joinable() test.
    stop = true;
    if (writer.joinable())
        writer.join();
    installer.kill();
    installer.waitForFinished();

    QVERIFY(prompter.alerts.isEmpty());
    QVERIFY(!pathExists(prompter.answer));
    QCOMPARE(messages(*theLog), logged);
}

void TestInstallerMessage::savedCopyIsNoWiderThanTheLog_data()
{
    QTest::addColumn<int>("logMode");
    QTest::addColumn<int>("umask");
    // The log's mode less the bits in the umask: 0644 with 077 gives 0600, while 0640 with 002
    // stays 0640 because the log grants others nothing to take away.
    QTest::addColumn<int>("savedMode");

    QTest::newRow("a private log stays private") << 0600 << 022 << 0600;
    QTest::newRow("a readable log, the usual umask") << 0644 << 022 << 0644;
    QTest::newRow("the user's umask narrows it") << 0644 << 077 << 0600;
    QTest::newRow("a log for its group") << 0640 << 002 << 0640;
}

void TestInstallerMessage::savedCopyIsNoWiderThanTheLog()
{
    QFETCH(int, logMode);
    QFETCH(int, umask);
    QFETCH(int, savedMode);

    QVERIFY(writeFile(logPath(), "Installer[" + QByteArray::number(QCoreApplication::applicationPid())
                                     + "]: Install Failed\n"));
    // Set explicitly, because the mode of a newly written file depends on the umask the test was
    // started with.
    QVERIFY(setMode(logPath(), logMode));
    FakePrompter prompter;
    prompter.answer = theRoot->path() + "/Desktop/install.log";
    QVERIFY(QDir().mkpath(theRoot->path() + "/Desktop"));
    InstallerMessage notifier(prompter);
    notifier.setPollInterval(5);
    notifier.setAlertPause(0);
    // The umask belongs to the whole process, so it is changed for the run alone and put back
    // before any check can leave the function.
    const mode_t previous = ::umask(mode_t(umask));
    notifier.run();
    ::umask(previous);

    struct stat saved {};
    QVERIFY(::stat(QFile::encodeName(prompter.answer).constData(), &saved) == 0);
    // The mask takes in the set-id and sticky bits, so the copy must not gain one of those either.
    QCOMPARE(int(saved.st_mode & 07777), savedMode);
}

void TestInstallerMessage::dialogsScreenshots()
{
    const MessageStrings strings = MessageStrings::load();
    QVERIFY(!strings.title.isEmpty() && !strings.message.isEmpty() && !strings.button.isEmpty());
    DialogPrompter prompter;

    QStringList shown;
    // Has to be set up before alert(), which returns only when its window is closed: the answer
    // comes from a timer in the event loop that runs meanwhile.
    answerNextModal(this, [&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (box) {
            shown << box->text() << box->informativeText();
            for (QAbstractButton* button : box->buttons())
                shown << button->text();
            saveScreenshot(*box, "installermessage-alert");
        }
        // Outside the if, so a window of another kind is closed too: the test then fails on the
        // empty list instead of hanging.
        modal->close();
    });
    prompter.alert(strings.title, strings.message, strings.button);
    // Compares the whole list, so a second button in the box would fail it as well.
    QCOMPARE(shown, (QStringList{strings.title, strings.message, strings.button}));

    const QString proposed = theRoot->path() + "/Desktop/install.log";
    QVERIFY(QDir().mkpath(theRoot->path() + "/Desktop"));
    QString proposedName;
    answerNextModal(this, [&](QWidget* modal) {
        auto* panel = qobject_cast<QFileDialog*>(modal);
        if (panel) {
            // Finds the name field of Qt's own file dialog by its object name; the panel has to be
            // that widget, not one of the desktop's.
            proposedName = panel->findChild<QLineEdit*>("fileNameEdit")->text();
            saveScreenshot(*panel, "installermessage-save");
            // QFileDialog makes accept() protected, so it is called by name through the
            // meta-object. Nothing is typed first, so the proposed path itself should come back.
            QMetaObject::invokeMethod(panel, "accept");
        } else {
            modal->close();
        }
    });
    QCOMPARE(prompter.saveLocation(proposed), proposed);
    QCOMPARE(proposedName, QString("install.log"));

    // Closing the panel is the user's cancel, which has to come back as an empty string, the same
    // answer FakePrompter gives by default.
    answerNextModal(this, [](QWidget* modal) { modal->close(); });
    QCOMPARE(prompter.saveLocation(proposed), QString());
}

// With Qt Widgets in use this main makes a QApplication, which the dialog test needs.
QTEST_MAIN(TestInstallerMessage)
#include "tst_installermessage.moc"
