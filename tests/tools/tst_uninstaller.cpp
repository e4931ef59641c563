/*
 * Drives the uninstaller from its first argument to its last removal, with a temporary folder as
 * root and fakes for the command runner and the user's identity. Before each test init() builds
 * that root, points VORN_ROOT at it and puts the fakes in place; cleanup() takes them down again.
 * The dialog's steps end in the recording runner, so tests compare recorded calls, while rm is
 * carried out on real files below the root. Refusals are checked through the returned result and
 * the Qt warnings gathered while a message handler is installed.
 */
#include "tools/uninstall/uninstallcommand.h"
#include "tools/uninstall/uninstallstart.h"
#include "tools/uninstall/welcome.h"
#include "tools/uninstall/installedfiles.h"
#include "tools/uninstall/uninstallsteps.h"

#include "platform/pathmapper.h"

#include "outputcapture.h"
#include "platformfakes.h"
#include "screenshot.h"
#include "modalanswer.h"
#include "toolfixtures.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

#include <unistd.h>

namespace {
// The values are the indexes of the pages in the dialog's stacked widget, so their order has to
// follow the order of the pages there: 0, 1, 2.
enum Page { Introduction, Uninstall, Complete };

// Turns each call into one line, so that a whole run compares as a list and a failure names the
// first line that differs. A call of killall with one argument becomes "run: /usr/bin/killall |
// VORN Test"; the bar between parts keeps an argument with a space apart from two arguments.
QStringList describe(const QList<RecordingCommandRunner::Call>& calls)
{
    QStringList lines;
    for (const RecordingCommandRunner::Call& call : calls)
        lines << (call.detached ? "detached: " : "run: ") + (QStringList{call.program} + call.arguments).join(" | ");
    return lines;
}

// A Qt message handler is a plain function and can capture nothing, so what it gathers lives here.
// It outlasts a single test: whoever installs the handler clears the list first.
QStringList warnings;

// A program file that anyone may run, with its folders.
bool makeProgram(const QString& path)
{
    // The mode is set by hand so that it does not hang on the umask. With 0755 only the owner may
    // write; 0775 would already count as changeable by others.
    return writeFile(path, "#!/bin/sh\n") && setMode(path, 0755);
}

// While this is installed, messages of other types are dropped, not printed, so it should stay in
// place only around the call under test.
void recordWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtWarningMsg)
        warnings << message;
}
}

// Qt Test runs the private slots as tests in the order declared, takes the rows for a slot from
// the one of the same name with _data, and calls init() and cleanup() around every row. The
// helpers are in a plain private section, so they are not run as tests.
class TestUninstaller : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void firstArgumentChoosesTheRun_data();
    void firstArgumentChoosesTheRun();
    void authoriseStartsNoCopyOthersCouldChange();
    void silentRunShowsNoWindowInteractiveShowsIntroduction();
    void stepsRunTheirCommandsOnceInOrder();
    void programsOthersCouldChangeAreNotRun_data();
    void programsOthersCouldChangeAreNotRun();
    void withoutRootContinueWarnsAndNothingRuns();
    void closing_data();
    void closing();
    void removalsFollowTheRulesOfRm_data();
    void removalsFollowTheRulesOfRm();
    void theInstallListNamesOnlyPathsOfTheRoot();
    void theInstallListIsReadOnlyWhenOnlyRootCouldWriteIt_data();
    void theInstallListIsReadOnlyWhenOnlyRootCouldWriteIt();
    void pagesScreenshots();

private:
    // Joins the two as text, so the path has to start with a slash: "/file" becomes the temporary
    // folder's path followed by "/file".
    QString rooted(const QString& path) const { return theRoot->path() + path; }
    // This and the two lookups below go by object name and give null when the dialog has no such
    // child. The tests use the result unchecked, so renaming a widget in the dialog means renaming
    // it here.
    QStackedWidget* pages(Welcome& dialog) const { return dialog.findChild<QStackedWidget*>("thePages"); }
    QPushButton* button(Welcome& dialog) const { return dialog.findChild<QPushButton*>("theContinue"); }
    QProgressBar* bar(Welcome& dialog) const { return dialog.findChild<QProgressBar*>("theProgress"); }
    QStringList enabledSteps(Welcome& dialog) const;
    bool runToComplete(Welcome& dialog);

    // Members are destroyed in reverse order, so the guards go before the fakes they point to, and
    // the variable before the folder it names, even if cleanup() did not run. New members have to
    // keep to that.
    std::unique_ptr<QTemporaryDir> theRoot;
    std::unique_ptr<ScopedEnvironment> theRootVariable;
    std::unique_ptr<RecordingCommandRunner> theRunner;
    std::unique_ptr<FakeUserIdentity> theUsers;
    std::unique_ptr<ScopedPlatformFake<CommandRunner>> theRunnerGuard;
    std::unique_ptr<ScopedPlatformFake<UserIdentity>> theUsersGuard;
};

void TestUninstaller::init()
{
    // Each row gets a folder of its own, so files, links and modes left by one row cannot change
    // the outcome of the next.
    theRoot = std::make_unique<QTemporaryDir>();
    QVERIFY(theRoot->isValid());
    theRootVariable = std::make_unique<ScopedEnvironment>("VORN_ROOT", QFile::encodeName(theRoot->path()));
    theRunner = std::make_unique<RecordingCommandRunner>();
    theUsers = std::make_unique<FakeUserIdentity>();
    // Tests start out as root in the uninstaller's eyes, whoever really runs them. A test of the
    // other case sets this to false before it calls the code.
    theUsers->privileged = true;
    // The guards get bare pointers; the fakes stay owned by this object and have to outlive them.
    theRunnerGuard = std::make_unique<ScopedPlatformFake<CommandRunner>>(theRunner.get());
    theUsersGuard = std::make_unique<ScopedPlatformFake<UserIdentity>>(theUsers.get());
}

void TestUninstaller::cleanup()
{
    // The guards go first because they point to the fakes. The fakes themselves stay until the
    // next init() replaces them, when no guard refers to them any more. The folder goes last,
    // after the variable that names it.
    theUsersGuard.reset();
    theRunnerGuard.reset();
    theRootVariable.reset();
    theRoot.reset();
}

// The names come out in the fixed order of the rows, not in the order of the dialog's children. A
// row that is not found is left out just like a disabled one, so a renamed row shows up as a
// failed comparison.
QStringList TestUninstaller::enabledSteps(Welcome& dialog) const
{
    QStringList enabled;
    for (const char* row : {"theIntroductionStep", "theUninstallStep", "theCompleteStep"}) {
        QWidget* step = dialog.findChild<QWidget*>(row);
        if (step && step->isEnabled())
            enabled << row;
    }
    return enabled;
}

// The interval is set before OnContinue() so that the run uses it from its first tick. The result
// is false when the last page has not come up within ten seconds; it says nothing of whether the
// steps succeeded.
bool TestUninstaller::runToComplete(Welcome& dialog)
{
    dialog.setStepInterval(1);
    dialog.OnContinue();
    return QTest::qWaitFor([&] { return pages(dialog)->currentIndex() == Complete; }, 10000);
}

void TestUninstaller::firstArgumentChoosesTheRun_data()
{
    // The enum travels as an int, which Qt Test can store and print without registering a type;
    // the test casts it back.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("privileged");
    QTest::addColumn<bool>("startSucceeds");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("status"); // -1: goes on to the dialog
    QTest::addColumn<QStringList>("started");
    QTest::addColumn<QByteArray>("printed");
    QTest::addColumn<QByteArray>("errors");

    // "<root>" and "<self>" are filled in by the test. This function runs before init() has made
    // the folder for any of the rows, so the real path is not known yet.
    const QStringList throughPkexec{"/usr/bin/pkexec", "/usr/bin/env", "DISPLAY=:7", "XAUTHORITY=/home/u/.Xauthority",
                                    "VORN_ROOT=<root>", "<self>", "-auth"};
    const int authorise = int(UninstallMode::Authorise);
    const QByteArray asking = "VORN Uninstall: asking for administrator rights through pkexec\n";
    QTest::newRow("none: pkexec starts the copy") << QStringList() << false << true << authorise << 0 << throughPkexec
                                                  << asking << QByteArray();
    QTest::newRow("none as root: the copy itself") << QStringList() << true << true << authorise << 0
                                                   << QStringList{"<self>", "-auth"}
                                                   << QByteArray("VORN Uninstall: already root, starting the uninstaller\n")
                                                   << QByteArray();
    // The runner records the call even though the start fails, so the expected command is the same
    // as in the first row. Only the status, 1 for 0, and the added line tell the two apart.
    QTest::newRow("start fails: a failure") << QStringList() << false << false << authorise << 1 << throughPkexec
                                 << asking + "Failed to execute privileged command -1!\n" << QByteArray();
    QTest::newRow("-s as root") << QStringList{"-s"} << true << true << int(UninstallMode::Silent) << -1 << QStringList()
                                << QByteArray() << QByteArray();
    // A silent run has no dialog in which to ask for rights later, so it ends here with status 1,
    // its message on the error stream and nothing started.
    QTest::newRow("-s without root: refused") << QStringList{"-s"} << false << true << int(UninstallMode::Silent) << 1
                                              << QStringList() << QByteArray()
                                              << QByteArray("VORN Uninstall needs administrator rights (root).\n");
    // The same lack of root does not stop this mode at the start: the result is empty, and the
    // refusal comes only when Continue is pressed.
    QTest::newRow("-auth: the dialog asks at Continue") << QStringList{"-auth"} << false << true
                                                        << int(UninstallMode::Interactive) << -1 << QStringList()
                                                        << QByteArray() << QByteArray();
    QTest::newRow("only the first one counts") << QStringList{"-auth", "-s"} << true << true
                                               << int(UninstallMode::Interactive) << -1 << QStringList() << QByteArray()
                                               << QByteArray();
}

void TestUninstaller::firstArgumentChoosesTheRun()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, privileged);
    QFETCH(bool, startSucceeds);
    QFETCH(int, mode);
    QFETCH(int, status);
    QFETCH(QStringList, started);
    QFETCH(QByteArray, printed);
    QFETCH(QByteArray, errors);

    // Fixed values for both variables make the arguments handed to env predictable, whatever
    // display the tests run on.
    ScopedEnvironment display("DISPLAY", ":7");
    ScopedEnvironment authority("XAUTHORITY", "/home/u/.Xauthority");
    theUsers->privileged = privileged;
    theRunner->startResult = startSucceeds;
    started.replaceInStrings("<root>", theRoot->path());
    // The link's target is the test program itself, since that is the running executable when
    // prepareUninstall() looks for the copy to start.
    started.replaceInStrings("<self>", QFile::symLinkTarget("/proc/self/exe"));

    QCOMPARE(int(uninstallModeFor(arguments)), mode);
    OutputCapture out(STDOUT_FILENO);
    OutputCapture err(STDERR_FILENO);
    const std::optional<int> result = prepareUninstall(UninstallMode(mode));
    const QByteArray errText = err.text();
    QCOMPARE(out.text(), printed);
    QCOMPARE(errText, errors);
    // An empty result means that the caller goes on to the dialog. It is mapped to -1, which no
    // row uses as a real exit status.
    QCOMPARE(result.value_or(-1), status);

    const QList<RecordingCommandRunner::Call> calls = theRunner->calls();
    // An empty list stands for no call at all. Otherwise there has to be exactly one, detached,
    // with program and arguments in the expected order; a second start would fail on the size.
    if (started.isEmpty()) {
        QVERIFY(calls.isEmpty());
    } else {
        QCOMPARE(calls.size(), 1);
        QVERIFY(calls.first().detached);
        QCOMPARE(QStringList{calls.first().program} + calls.first().arguments, started);
    }
}

// The copy started as root is this program itself, and only when no other user could change it.
void TestUninstaller::authoriseStartsNoCopyOthersCouldChange()
{
    theUsers->privileged = false;
    const QString self = rooted("/shared/VORN Uninstall");
    // The program itself is 0755 and would pass; only its folder is open. Whoever may write to a
    // folder can swap the files in it, so that alone has to be enough for a refusal.
    QVERIFY(makeProgram(self) && setMode(rooted("/shared"), 0777));
    PathMapper::setRunningExecutable(self);
    OutputCapture out(STDOUT_FILENO);
    OutputCapture err(STDERR_FILENO);
    const std::optional<int> status = prepareUninstall(UninstallMode::Authorise);
    const QByteArray errText = err.text();
    // Taken back before the comparisons, because a failing QCOMPARE returns from the function at
    // once and would leave this path in force for the tests after it.
    PathMapper::setRunningExecutable(QString());

    QCOMPARE(status.value_or(-1), 1);
    // The announcement comes before the check of the copy, so it is printed even though nothing is
    // started. The reason for the refusal goes to the error stream.
    QCOMPARE(out.text(), QByteArray("VORN Uninstall: asking for administrator rights through pkexec\n"));
    QCOMPARE(errText, QFile::encodeName("VORN Uninstall: not starting " + self + " as root: " + rooted("/shared")
                                        + " is writable by others\n"));
    QVERIFY(theRunner->calls().isEmpty());
}

void TestUninstaller::silentRunShowsNoWindowInteractiveShowsIntroduction()
{
    Welcome silent;
    // With a minute between ticks no step comes due during the test, which lets the last check
    // demand that neither dialog has run a command.
    silent.setStepInterval(60000);
    startUninstall(UninstallMode::Silent, silent);
    QVERIFY(!silent.isVisible());
    // Silent mode has nobody to press Continue, so startUninstall() moves it to the second page by
    // itself.
    QCOMPARE(pages(silent)->currentIndex(), int(Uninstall));

    Welcome interactive;
    startUninstall(UninstallMode::Interactive, interactive);
    QVERIFY(interactive.isVisible());
    QCOMPARE(interactive.windowTitle(), QString("Uninstall VORN"));
    QCOMPARE(pages(interactive)->currentIndex(), int(Introduction));
    QCOMPARE(button(interactive)->text(), QString("Continue"));
    QCOMPARE(enabledSteps(interactive), QStringList{"theIntroductionStep"});
    QCOMPARE(bar(interactive)->value(), 0);
    QVERIFY(theRunner->calls().isEmpty());
}

void TestUninstaller::stepsRunTheirCommandsOnceInOrder()
{
    // These have to exist below the root, as a command whose program is not there is passed over
    // without a call and would be absent from the record.
    const QStringList programs{"/usr/local/bin/vornutils", "/usr/local/bin/vornprocesses",
                               "/Applications/Utilities/VORN TUIO.app/Contents/MacOS/VORN TUIO",
                               "/Applications/Utilities/VORN Gestures.app/Contents/MacOS/VORN Gestures",
                               "/Applications/Utilities/Skylin Multi-touch.app/Contents/MacOS/Skylin Multi-touch"};
    for (const QString& program : programs)
        QVERIFY(makeProgram(rooted(program)));
    // One under the root by the name of the system's must not be the one run.
    QVERIFY(makeProgram(rooted("/usr/bin/killall")));

    Welcome dialog;
    // Keeps the dialog from closing itself on the last page while its state is still being
    // compared.
    dialog.setCloseDelay(60000);
    dialog.setStepInterval(1);
    // Connected before the start so that no change of the bar is missed; the count is checked at
    // the end.
    QSignalSpy values(bar(dialog), &QProgressBar::valueChanged);
    startUninstall(UninstallMode::Interactive, dialog);
    QTest::mouseClick(button(dialog), Qt::LeftButton);
    QCOMPARE(pages(dialog)->currentIndex(), int(Uninstall));
    QCOMPARE(enabledSteps(dialog), QStringList{"theUninstallStep"});
    QVERIFY(!button(dialog)->isEnabled());
    // A second Continue, by the button or by the slot, starts nothing more.
    QTest::mouseClick(button(dialog), Qt::LeftButton);
    // The button is disabled by now and swallows the click above, so the slot is called directly
    // to test its own guard. A run begun twice would show as repeated commands or as more than ten
    // changes of the bar.
    dialog.OnContinue();
    QVERIFY(QTest::qWaitFor([&] { return pages(dialog)->currentIndex() == Complete; }, 10000));

    const QString killall = "/usr/bin/killall";
    const QString processes = rooted("/usr/local/bin/vornprocesses");
    // Expected twice: once after the suite's processes were told to stop, and again after the
    // helper applications have uninstalled themselves.
    const QStringList kills{"run: " + killall + " | VORN Daemon", "run: " + killall + " | VORN Test",
                            "run: " + killall + " | vorn"};
    const QStringList expected = QStringList{
        "run: " + rooted("/usr/local/bin/vornutils") + " | unload",
        "run: " + processes + " | stop | --all-users",
        "run: " + processes + " | stop | -d",
        "run: " + processes + " | stop | -a"}
        + kills
        + QStringList{
            "run: " + rooted("/Applications/Utilities/VORN TUIO.app/Contents/MacOS/VORN TUIO") + " | -uninstall",
            "run: " + rooted("/Applications/Utilities/VORN Gestures.app/Contents/MacOS/VORN Gestures") + " | -uninstall",
            "run: " + rooted("/Applications/Utilities/Skylin Multi-touch.app/Contents/MacOS/Skylin Multi-touch")
                + " | -uninstall"}
        + kills;
    // Comparing the whole list checks order, number and arguments together, and that each command
    // was run and not started detached.
    QCOMPARE(describe(theRunner->calls()), expected);

    QCOMPARE(bar(dialog)->value(), 100);
    for (const QList<QVariant>& value : values)
        QVERIFY2(value.first().toInt() <= 100, qPrintable(value.first().toString()));
    // The bar moves by 10 for a tick, so 0 to 100 makes ten changes; setting an unchanged value
    // emits no signal. The commands are thirteen (4 + 3 + 3 + 3), so the two counts do not go one
    // to one.
    QCOMPARE(values.size(), 10);
    QCOMPARE(enabledSteps(dialog), QStringList{"theCompleteStep"});
    QVERIFY(button(dialog)->isEnabled());
    QCOMPARE(button(dialog)->text(), QString("Close"));
    QVERIFY(!dialog.somethingLeft());
}

void TestUninstaller::programsOthersCouldChangeAreNotRun_data()
{
    QTest::addColumn<QString>("weak");    // below the root: the folder or file made weak, or empty
    QTest::addColumn<int>("mode");        // its new permission bits, or -1
    QTest::addColumn<bool>("stranger");   // the program is given to another user
    QTest::addColumn<bool>("present");    // the program is there at all
    QTest::addColumn<bool>("runs");

    // The rows keep the program itself at 0755. What varies is a folder above it or its owner, so
    // each refusal has to come from looking at the path and not only at the file's bits.
    const QString utilities = "/Applications/Utilities";
    QTest::newRow("the suite's own: runs") << "" << -1 << false << true << true;
    QTest::newRow("not there: costs nothing") << "" << -1 << false << false << false;
    QTest::newRow("planted by another user in a folder all may write") << utilities << 0777 << true << true << false;
    QTest::newRow("a folder the group may write") << utilities << 0775 << false << true << false;
    // With 0757 the group may not write but everyone else may. The open folder is two levels above
    // the application's bundle contents and not its direct parent, so the check has to go up the
    // whole way.
    QTest::newRow("a folder above all may write") << "/Applications" << 0757 << false << true << false;
    // No mode is loosened here: an owner other than root can change the file or its bits at will,
    // so ownership alone has to lead to a refusal.
    QTest::newRow("the program another user's") << "" << -1 << true << true << false;
}

// Run as root: what another user could have put or changed must not start.
void TestUninstaller::programsOthersCouldChangeAreNotRun()
{
    QFETCH(QString, weak);
    QFETCH(int, mode);
    QFETCH(bool, stranger);
    QFETCH(bool, present);
    QFETCH(bool, runs);
    // This skips the rows without another user too, so the whole table needs a run as root.
    if (::geteuid() != 0)
        QSKIP("giving a file to another user needs root");

    const QString named = "/Applications/Utilities/VORN TUIO.app/Contents/MacOS/VORN TUIO";
    const QString program = rooted(named);
    // Without the program its folder is still made, so that row tests an absent file in an orderly
    // folder and nothing else.
    QVERIFY(present ? makeProgram(program) : QDir().mkpath(rooted("/Applications/Utilities")));
    if (mode >= 0)
        QVERIFY(setMode(rooted(weak), mode));
    if (stranger)
        QVERIFY(::chown(QFile::encodeName(program).constData(), 65534, 65534) == 0);

    warnings.clear();
    // Installed around the one call only, and put back before any comparison can return early and
    // leave it in place.
    const QtMessageHandler previous = qInstallMessageHandler(recordWarnings);
    // The command names the path as installed; the runner has to receive it with the root put in
    // front, as the comparison below expects.
    const bool done = runUninstallCommand({named, {"-uninstall"}});
    qInstallMessageHandler(previous);

    QCOMPARE(describe(theRunner->calls()), runs ? QStringList{"run: " + program + " | -uninstall"} : QStringList());
    // An absent program is no refusal: the call returns true and stays silent. A program that is
    // there but may not run gives false and exactly one warning.
    const bool refused = present && !runs;
    QCOMPARE(done, !refused);
    QCOMPARE(warnings.size(), refused ? 1 : 0);
    if (refused)
        QVERIFY2(warnings.first().startsWith("VORN Uninstall: not running " + program + ": "), qPrintable(warnings.first()));
}

void TestUninstaller::withoutRootContinueWarnsAndNothingRuns()
{
    theUsers->privileged = false;
    // A file of the suite that has to outlast the refused run.
    const QString kept = rooted("/Library/Application Support/VORN/recover.sh");
    QVERIFY(writeFile(kept));

    Welcome dialog;
    dialog.setStepInterval(1);
    startUninstall(UninstallMode::Interactive, dialog);
    QString shown;
    // Arranged before the click, because the message box runs its own event loop inside it: the
    // click does not return until somebody has answered.
    answerNextModal(this, [&shown](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        // Any other modal window is closed so that the click can return. The text then stays empty
        // and the comparison below fails instead of the test hanging.
        if (!box) {
            modal->close();
            return;
        }
        shown = box->text();
        saveScreenshot(*box, "uninstall-needs-root");
        box->buttons().first()->click();
    });
    QTest::mouseClick(button(dialog), Qt::LeftButton);
    QCOMPARE(shown, QString("VORN Uninstall needs administrator rights (root)."));
    QCOMPARE(pages(dialog)->currentIndex(), int(Introduction));
    QVERIFY(button(dialog)->isEnabled());
    // With ticks 1 ms apart, 50 ms is ample for a step to show itself if the timer had been
    // started despite the refusal.
    QTest::qWait(50);
    QVERIFY(theRunner->calls().isEmpty());
    QVERIFY(pathExists(kept));
}

void TestUninstaller::closing_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("how");
    // True only for the rows on the last page: closing earlier, however it is done, has to leave
    // the files in use alone.
    QTest::addColumn<bool>("removes");

    QTest::newRow("Close before the timer") << int(Complete) << "button" << true;
    QTest::newRow("the close timer") << int(Complete) << "timer" << true;
    QTest::newRow("close button on Complete") << int(Complete) << "window" << true;
    QTest::newRow("Escape on Complete") << int(Complete) << "escape" << true;
    QTest::newRow("close button on Introduction") << int(Introduction) << "window" << false;
    QTest::newRow("Escape on Introduction") << int(Introduction) << "escape" << false;
    // Files already dealt with are not the matter here; closing halfway has to stop the steps and
    // must not set off the final removals.
    QTest::newRow("close button while uninstalling") << int(Uninstall) << "window" << false;
}

void TestUninstaller::closing()
{
    QFETCH(int, page);
    QFETCH(QString, how);
    QFETCH(bool, removes);

    const QStringList inUse{rooted("/Library/Application Support/VORN/VORN Uninstall.app/Contents/MacOS/VORN Uninstall"),
                            rooted("/Library/Preferences/vorn/vorn.ini"),
                            rooted("/usr/local/lib/libvornapi.1.0.0.dylib")};
    // A neighbour of the suite's own folder in Preferences. It shows that the removal takes the
    // folder vorn and not everything beside it.
    const QString sentinel = rooted("/Library/Preferences/com.other.plist");
    for (const QString& path : inUse + QStringList{sentinel})
        QVERIFY(writeFile(path));

    Welcome dialog;
    // Set before the run, as the wait starts when the last page comes up. Only the timer row
    // shortens it; the others keep the dialog's own delay, so that their click, close or key comes
    // first.
    dialog.setCloseDelay(how == "timer" ? 20 : Welcome::kCloseDelayMs);
    startUninstall(UninstallMode::Interactive, dialog);
    if (page == Complete) {
        QVERIFY(runToComplete(dialog));
    } else if (page == Uninstall) {
        // Closed before the first tick: no step may run afterwards.
        dialog.setStepInterval(1);
        dialog.OnContinue();
    }
    // Counted after the steps and before the close. The final removals delete files without going
    // through the runner, so the number has to stay the same even in the rows where files
    // disappear.
    const int commandsBefore = theRunner->calls().size();

    if (how == "button")
        QTest::mouseClick(button(dialog), Qt::LeftButton);
    else if (how == "window")
        dialog.close();
    else if (how == "escape")
        QTest::keyClick(&dialog, Qt::Key_Escape);
    else
        QVERIFY(QTest::qWaitFor([&] { return !pathExists(inUse.first()); }, 10000));

    QVERIFY(!dialog.isVisible());
    for (const QString& path : inUse)
        QCOMPARE(pathExists(path), !removes);
    QVERIFY(pathExists(sentinel));
    // The timer's close does not follow a Close, and nothing runs after a close.
    for (QTimer* timer : dialog.findChildren<QTimer*>())
        QVERIFY(!timer->isActive());
    // Longer than the 1 ms steps and the 20 ms close delay used above, so a tick still due would
    // have arrived before the calls are counted again.
    QTest::qWait(30);
    QCOMPARE(theRunner->calls().size(), commandsBefore);
}

void TestUninstaller::removalsFollowTheRulesOfRm_data()
{
    // Paths are below the test root, or with "@" below a folder outside it.
    QTest::addColumn<QStringList>("command");
    // A path that was not there to begin with also counts as gone, which is how the rows with
    // "/none" pass.
    QTest::addColumn<QStringList>("gone");
    QTest::addColumn<QStringList>("kept");
    QTest::addColumn<bool>("warns");

    QTest::newRow("-rf folder: links inside removed, not followed")
        << QStringList{"rm", "-rf", "/app"} << QStringList{"/app"} << QStringList{"@/target/keep", "/file"} << false;
    // Going through the link would empty /app, so what /app holds is listed as kept, along with
    // the file behind the link inside it.
    QTest::newRow("-rf link to a folder: the link only")
        << QStringList{"rm", "-rf", "/applink"} << QStringList{"/applink"} << QStringList{"/app/Contents/x", "@/target/keep"}
        << false;
    QTest::newRow("-rf file") << QStringList{"rm", "-rf", "/file"} << QStringList{"/file"} << QStringList{"/app"} << false;
    QTest::newRow("-rf several") << QStringList{"rm", "-rf", "/file", "/app"} << QStringList{"/file", "/app"}
                                 << QStringList{"@/target/keep"} << false;
    QTest::newRow("file") << QStringList{"rm", "/file"} << QStringList{"/file"} << QStringList{"/app"} << false;
    QTest::newRow("link to a file: the link only") << QStringList{"rm", "/filelink"} << QStringList{"/filelink"}
                                                   << QStringList{"/file"} << false;
    // The link's target does not exist. A test for existence that follows links would take the
    // link for absent and leave it behind.
    QTest::newRow("dangling link") << QStringList{"rm", "/dangling"} << QStringList{"/dangling"} << QStringList{"/file"}
                                   << false;
    QTest::newRow("a folder is left") << QStringList{"rm", "/app"} << QStringList() << QStringList{"/app/Contents/x"}
                                      << true;
    QTest::newRow("missing costs nothing") << QStringList{"rm", "-rf", "/none"} << QStringList{"/none"}
                                           << QStringList{"/file", "/app"} << false;
    QTest::newRow("missing file costs nothing") << QStringList{"rm", "/none"} << QStringList{"/none"}
                                                << QStringList{"/file"} << false;
    // Nothing is wrong with /shared/VORN itself, but its parent is 0777, so another user could
    // swap it for something else between the check and the removal.
    QTest::newRow("a folder all may write on the way: refused") << QStringList{"rm", "-rf", "/shared/VORN"}
                                                                << QStringList() << QStringList{"/shared/VORN/x"} << true;
    QTest::newRow("another user's link as a parent: refused")
        << QStringList{"rm", "-rf", "/shared/Application Support/VORN"} << QStringList()
        << QStringList{"@/theirs/VORN/keep"} << true;
    // Stricter than the usual rm, which follows links in the parent folders. Here that would reach
    // prefs/vorn outside the root, so ownership by root does not help.
    QTest::newRow("root's own link as a parent: refused") << QStringList{"rm", "-rf", "/Library/Preferences/vorn"}
                                                          << QStringList() << QStringList{"@/prefs/vorn/vorn.db"} << true;
    QTest::newRow("a file through a linked parent: refused") << QStringList{"rm", "/Library/Preferences/vorn/vorn.db"}
                                                             << QStringList() << QStringList{"@/prefs/vorn/vorn.db"} << true;
    // A refusal costs only its own path: /file is still removed, yet the command as a whole warns
    // and returns false.
    QTest::newRow("after a refusal the next goes") << QStringList{"rm", "-rf", "/Library/Preferences/vorn", "/file"}
                                                   << QStringList{"/file"} << QStringList{"@/prefs/vorn/vorn.db"} << true;
}

void TestUninstaller::removalsFollowTheRulesOfRm()
{
    QFETCH(QStringList, command);
    QFETCH(QStringList, gone);
    QFETCH(QStringList, kept);
    QFETCH(bool, warns);

    // Holds the targets of the links, beyond the test root, so that a removal that follows one
    // deletes a file that can be checked.
    QTemporaryDir outside;
    QVERIFY(outside.isValid());
    QVERIFY(writeFile(rooted("/app/Contents/x")));
    QVERIFY(writeFile(rooted("/file")));
    QVERIFY(writeFile(outside.path() + "/target/keep"));
    QVERIFY(QFile::link(outside.path() + "/target", rooted("/app/Contents/link")));
    QVERIFY(QFile::link(rooted("/app"), rooted("/applink")));
    QVERIFY(QFile::link(rooted("/file"), rooted("/filelink")));
    QVERIFY(QFile::link(rooted("/nowhere"), rooted("/dangling")));
    // A folder every user may write, where another user has put a link to a folder of its own.
    QVERIFY(writeFile(rooted("/shared/VORN/x")));
    QVERIFY(setMode(rooted("/shared"), 0777));
    QVERIFY(writeFile(outside.path() + "/theirs/VORN/keep"));
    QVERIFY(QFile::link(outside.path() + "/theirs", rooted("/shared/Application Support")));
    // Without root the owner stays the same and the row is still refused, because /shared is open
    // to all. lchown changes the link itself, where chown would change the folder it points to.
    if (::geteuid() == 0) {
        for (const QString& path : {rooted("/shared/Application Support"), outside.path() + "/theirs",
                                    outside.path() + "/theirs/VORN", outside.path() + "/theirs/VORN/keep"})
            QVERIFY(::lchown(QFile::encodeName(path).constData(), 65534, 65534) == 0);
    }
    // A link of root's own in place of a folder the removals pass through.
    QVERIFY(writeFile(outside.path() + "/prefs/vorn/vorn.db"));
    // Only the parent is made. If Preferences existed already, the link could not be created under
    // that name.
    QVERIFY(QDir().mkpath(rooted("/Library")));
    QVERIFY(QFile::link(outside.path() + "/prefs", rooted("/Library/Preferences")));
    // "@/target/keep" becomes the outside folder followed by "/target/keep"; "/file" lands below
    // the test root.
    auto place = [&](const QString& path) {
        return path.startsWith('@') ? outside.path() + path.mid(1) : rooted(path);
    };

    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordWarnings);
    // The first word is the program and the rest its arguments: "rm", "-rf", "/app" gives rm with
    // "-rf" and "/app".
    const bool done = runUninstallCommand({command.first(), command.mid(1)});
    qInstallMessageHandler(previous);

    for (const QString& path : gone)
        QVERIFY2(!pathExists(place(path)), qPrintable(path));
    for (const QString& path : kept)
        QVERIFY2(pathExists(place(path)), qPrintable(path));
    QCOMPARE(!warnings.isEmpty(), warns);
    QCOMPARE(done, !warns);
    // The deletions are done by the uninstaller itself and start no rm, so the runner has to stay
    // unused.
    QVERIFY(theRunner->calls().isEmpty());
}

void TestUninstaller::pagesScreenshots()
{
    Welcome dialog;
    // The timer is kept out of the way so that the ticks below come by hand and each picture shows
    // a known state.
    dialog.setStepInterval(60000);
    startUninstall(UninstallMode::Interactive, dialog);
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(!saveScreenshot(dialog, "uninstall-introduction").isEmpty());

    dialog.OnContinue();
    // Four ticks of 10 each put the bar at 40, a fixed point halfway through, with no waiting.
    for (int tick = 0; tick < 4; ++tick)
        dialog.OnTimer();
    QCOMPARE(bar(dialog)->value(), 40);
    QVERIFY(!saveScreenshot(dialog, "uninstall-uninstalling").isEmpty());

    while (pages(dialog)->currentIndex() != Complete)
        dialog.OnTimer();
    QVERIFY(!saveScreenshot(dialog, "uninstall-complete").isEmpty());
}

// The list an install left is read as root, so a line that could reach outside the root, or a
// list that is no plain file of the install's size, names nothing.
void TestUninstaller::theInstallListNamesOnlyPathsOfTheRoot()
{
    const QString list = rooted(QString::fromLatin1(InstalledFiles::kListPath));
    // Of these nine lines two are left. Dropped are the relative path, those with "..", "." or a
    // doubled slash, the one with a tab in it, the bare "/", and the second vornutils. The last
    // line shows that a space is allowed.
    QVERIFY(writeFile(list, "/usr/local/bin/vornutils\nrelative/file\n/a/../../etc/passwd\n/a/./b\n//twice\n"
                            "/tab\there\n/\n/usr/local/bin/vornutils\n/Library/Application Support/VORN/vorn\n"));
    QCOMPARE(InstalledFiles::read(), QStringList({"/usr/local/bin/vornutils", "/Library/Application Support/VORN/vorn"}));
    const QList<UninstallCommand> removals = finalRemovals();
    QCOMPARE(removals.first(), (UninstallCommand{"rm", InstalledFiles::read()}));
    QCOMPARE(removals.last().program, QString("rmdir"));
    // Deepest first, as rmdir takes only empty folders and a parent can be empty only after its
    // children are gone: three parts, then two, then one. Within a depth the order of the list is
    // kept.
    QCOMPARE(removals.last().arguments,
             QStringList({"/usr/local/bin", "/Library/Application Support/VORN", "/usr/local",
                          "/Library/Application Support", "/usr", "/Library"}));

    // One byte over the limit rejects the list as a whole; it is not cut off and read in part.
    // finalRemovals() then falls back to the fixed removals.
    QVERIFY(writeFile(list, QByteArray(InstalledFiles::kMaxListBytes + 1, '/')));
    QVERIFY(InstalledFiles::read().isEmpty());
    QCOMPARE(finalRemovals(), partRemovals());
    // The name has to be free before a link can take its place.
    QVERIFY(QFile::remove(list));
    // The content is a good line, so an empty result can only come from the list being a link,
    // even though the target lies inside the root.
    QVERIFY(writeFile(rooted("/elsewhere"), "/usr/local/bin/vornutils\n"));
    QVERIFY(QFile::link(rooted("/elsewhere"), list));
    QVERIFY(InstalledFiles::read().isEmpty());
}

void TestUninstaller::theInstallListIsReadOnlyWhenOnlyRootCouldWriteIt_data()
{
    QTest::addColumn<bool>("present");   // a list is there at all
    QTest::addColumn<QString>("weak");   // below the root: the folder or file made weak, or empty
    QTest::addColumn<int>("mode");       // its new permission bits, or -1
    QTest::addColumn<bool>("stranger");  // weak is given to another user
    QTest::addColumn<QString>("link");   // "Application Support" replaced by a link: "theirs", "root's" or ""
    QTest::addColumn<QString>("refusal"); // why the list is not read, "<root>" for the root; empty: not refused

    // Written out here and not taken from kListPath, so a change of that path has to be made in
    // these rows too.
    const QString list = "/Library/Application Support/VORN/installed-files";
    QTest::newRow("root's list in root's folders: read") << true << "" << -1 << false << "" << "";
    QTest::newRow("no list: nothing said") << false << "" << -1 << false << "" << "";
    QTest::newRow("the list writable by others") << true << list << 0666 << false << ""
                                                 << "<root>" + list + " is writable by others";
    QTest::newRow("the list writable by the group") << true << list << 0664 << false << ""
                                                    << "<root>" + list + " is writable by others";
    QTest::newRow("the list another user's") << true << list << -1 << true << ""
                                             << "<root>" + list + " is owned by another user";
    QTest::newRow("a folder on the way writable by others")
        << true << "/Library/Application Support" << 0777 << false << ""
        << "<root>/Library/Application Support is writable by others";
    // The sticky bit keeps users from renaming or deleting each other's files but still lets them
    // add new ones, so the folder counts as writable like any other.
    QTest::newRow("a sticky folder on the way") << true << "/Library" << 01777 << false << ""
                                                << "<root>/Library is writable by others";
    // Two things are wrong on this path, and the reason named is the one nearer the root: /Library
    // is reported before the link below it is.
    QTest::newRow("another user's link in a folder all may write") << true << "/Library" << 0777 << false << "theirs"
                                                                   << "<root>/Library is writable by others";
    QTest::newRow("another user's link") << true << "" << -1 << false << "theirs"
                                         << "<root>/Library/Application Support is a link";
    QTest::newRow("root's own link") << true << "" << -1 << false << "root's"
                                     << "<root>/Library/Application Support is a link";
}

// Read as root, a list another user could have written or put in place would let that user have
// any file of root's removed: such a list names nothing, and the uninstaller says why.
void TestUninstaller::theInstallListIsReadOnlyWhenOnlyRootCouldWriteIt()
{
    QFETCH(bool, present);
    QFETCH(QString, weak);
    QFETCH(int, mode);
    QFETCH(bool, stranger);
    QFETCH(QString, link);
    QFETCH(QString, refusal);
    // Only rows that hand something to another user need real root; the others run for anybody.
    if ((stranger || link == "theirs") && ::geteuid() != 0)
        QSKIP("giving a file to another user needs root");

    QTemporaryDir outside;
    QVERIFY(outside.isValid());
    // None of the fixed removals covers this name, so whether it is gone at the end tells if the
    // list was used.
    const QString named = "/usr/local/lib/libother.so.1";
    const QString outsideFile = outside.path() + "/keep";
    QVERIFY(writeFile(rooted(named)) && writeFile(outsideFile));
    // A listed path outside the root names the path of that name below it, never the one outside.
    const QByteArray lines = QFile::encodeName(named + "\n" + outsideFile + "\n");
    const QString support = "/Library/Application Support";
    const QString list = rooted(QString::fromLatin1(InstalledFiles::kListPath));
    QVERIFY(present ? writeFile(list, lines) : QDir().mkpath(rooted(support)));
    if (!link.isEmpty()) {
        const QString linked = outside.path() + "/support";
        // The same lines as in the true list, so following the link would give a usable list and
        // show up as named files being removed.
        QVERIFY(writeFile(linked + "/VORN/installed-files", lines));
        // Clears the real folder, along with the list just written in it, because the link needs
        // its name.
        QVERIFY(QDir(rooted(support)).removeRecursively());
        QVERIFY(QFile::link(linked, rooted(support)));
        // The link and everything behind it change hands, as if the other user had made them all;
        // lchown is needed for the link itself.
        if (link == "theirs") {
            for (const QString& path : {rooted(support), linked, linked + "/VORN", linked + "/VORN/installed-files"})
                QVERIFY(::lchown(QFile::encodeName(path).constData(), 65534, 65534) == 0);
        }
    }
    // Modes and owners are changed last, once all files are in place.
    if (mode >= 0)
        QVERIFY(setMode(rooted(weak), mode));
    if (stranger)
        QVERIFY(::chown(QFile::encodeName(rooted(weak)).constData(), 65534, 65534) == 0);

    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordWarnings);
    const QList<UninstallCommand> removals = finalRemovals();
    qInstallMessageHandler(previous);
    // A list that is absent and one that is refused both lead to the fixed removals; they differ
    // in that only the refusal gives a warning.
    const bool read = present && refusal.isEmpty();
    QCOMPARE(removals.first(), read ? (UninstallCommand{"rm", {named, outsideFile}}) : partRemovals().first());
    refusal.replace("<root>", theRoot->path());
    // Comparing the whole list asks for exactly one warning with the full path and reason, or for
    // none at all.
    QCOMPARE(warnings, refusal.isEmpty() ? QStringList()
                                         : QStringList{"VORN Uninstall: not using the install's list: " + refusal
                                                       + "; only the fixed removals run, what it lists stays"});

    // The commands are now carried out for real on the test root. The handler is already back, so
    // warnings given here do not count in the comparison above.
    for (const UninstallCommand& command : removals)
        runUninstallCommand(command);
    QCOMPARE(pathExists(rooted(named)), !read);
    // Holds in every row, also where the list was read and names this path: the removal looks for
    // it below the root, finds nothing there and leaves the real file.
    QVERIFY(pathExists(outsideFile));
}

// Supplies main() with an application object, which the widgets need before the first dialog is
// built. The include after it brings in the moc output, necessary because the class with Q_OBJECT
// is defined in a source file and not in a header.
QTEST_MAIN(TestUninstaller)
#include "tst_uninstaller.moc"
