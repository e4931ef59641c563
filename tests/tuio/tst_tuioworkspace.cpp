// The TUIO app's workspace helpers: file names, bundle lookups, running applications, the active
// bundle name, Cocoa screen rectangles, the overlay's window-server steps and the relaunch after
// the process has ended (a real shell waiting on a real process).

#include "platformfakes.h"
#include "recordingwindowproperties.h"

#include "appkit/workspace/workspacehelpers.h"

#include "platform/pathmapper.h"
#include "platform/windowproperties.h"

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

using namespace vorntuio;

namespace {

// The name is taken from the bundle path up to its last dot, so "/Applications/B copy.app" gives
// "B copy". findsApplications relies on that when it expects 'B' in the logged warning.
RunningApplication application(qint64 pid, const QString& id, const QString& bundle, bool active = false)
{
    RunningApplication running;
    running.pid = pid;
    running.bundleIdentifier = id;
    running.name = QFileInfo(bundle).completeBaseName();
    running.bundlePath = bundle;
    running.active = active;
    return running;
}

} // namespace

// Slots ending in _data supply rows to the slot of the same name. Tests that need platform
// services install fakes through scoped guards, so each replacement ends with its test and no slot
// depends on another's fakes.
class TuioWorkspaceTest : public QObject
{
    Q_OBJECT

private slots:
    void sanitizesFileNames_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        // Names made of one or two dots mean the current and the parent folder, so their dots are
        // replaced. Three dots are an ordinary file name and stay.
        QTest::newRow("dot") << "." << "_";
        QTest::newRow("two dots") << ".." << "__";
        QTest::newRow("three dots") << "..." << "...";
        // Each separator is replaced on its own, not per run: the double slash becomes two
        // underscores and the length is unchanged.
        QTest::newRow("slashes and colons") << "a/b:c//d" << "a_b_c__d";
        QTest::newRow("long") << QString(300, QLatin1Char('x')) << QString(255, QLatin1Char('x'));
    }
    void sanitizesFileNames()
    {
        QFETCH(QString, text);
        QTEST(sanitizedFileName(text), "name");
    }

    void findsApplications()
    {
        FakeWorkspace workspace;
        ScopedPlatformFake<Workspace> guard(&workspace);
        RecordingSystemLog log;
        ScopedPlatformFake<SystemLog> logGuard(&log);
        // The installed entry is spelled with a capital F. The all-lower-case identifier therefore
        // gets the fixed CoreServices path, while the exact spelling gets the path from the
        // workspace.
        workspace.installed = {{"com.apple.Finder", "/elsewhere/Finder.app"}};
        QCOMPARE(applicationPathForBundleIdentifier("com.apple.finder"),
                 QString("/System/Library/CoreServices/Finder.app"));
        QCOMPARE(applicationPathForBundleIdentifier("com.apple.Finder"), QString("/elsewhere/Finder.app"));
        QCOMPARE(applicationPathForBundleIdentifier("com.example.none"), QString());

        // Two entries share "com.b", and the active one comes first. An unknown identifier has to
        // yield false, pid 0 or an empty name rather than fail.
        workspace.applications = {application(10, "com.a", "/Applications/A.app"),
                                  application(11, "com.b", "/Applications/B.app", true),
                                  application(12, "com.b", "/Applications/B copy.app")};
        QVERIFY(isApplicationRunning("com.b"));
        QVERIFY(!isApplicationRunning("com.c"));
        QCOMPARE(pidOfRunningApplication("com.b"), qint64(11)); // the active one of two
        QCOMPARE(pidOfRunningApplication("com.c"), qint64(0));
        QCOMPARE(localizedNameOfRunningApplication("com.c"), QString());
        QCOMPARE(frontmostApplicationBundleIdentifier(), QString("com.b"));
        // Two instances alone are no reason to warn: the active one settles the choice.
        QVERIFY(log.entries().isEmpty());
        // With no instance active the lookup still answers, with the first match in the list (pid
        // 11), and adds exactly one warning.
        workspace.applications[1].active = false;
        QCOMPARE(pidOfRunningApplication("com.b"), qint64(11));
        QCOMPARE(log.entries().size(), 1);
        QCOMPARE(log.entries().first().message,
                 QString("Warning: there is more than one instance of the application 'B', and none of them are "
                         "frontmost. One will be picked arbitrarily."));
    }

    void namesTheActiveBundle_data()
    {
        QTest::addColumn<QString>("bundle");
        QTest::addColumn<QString>("name");
        QTest::newRow(".app dropped") << "/Applications/Preview.app" << "Preview";
        // Only the lower-case ".app" is cut off; the comparison is case-sensitive.
        QTest::newRow("upper-case suffix kept") << "/Applications/Old.APP" << "Old.APP";
        QTest::newRow("no suffix") << "/opt/tool" << "tool";
    }
    void namesTheActiveBundle()
    {
        QFETCH(QString, bundle);
        FakeWorkspace workspace;
        ScopedPlatformFake<Workspace> guard(&workspace);
        workspace.applications = {application(1, "com.x", "/Applications/Other.app"), application(2, "com.y", bundle, true)};
        QTEST(activeApplicationBundleName(), "name");
        // Without an active application the name is empty; the helper does not fall back to some
        // other running one.
        workspace.applications[1].active = false;
        QCOMPARE(activeApplicationBundleName(), QString());
    }

    // The hidden state outlives a single call, so the first check needs a process in which nothing
    // has hidden the icon yet. Hiding twice and showing once ends up visible, which shows that the
    // calls are not counted. The last step also restores the initial state.
    void hidesTheDockIconOnce()
    {
        QCOMPARE(isDockIconHidden(), false);
        setDockIconHidden(true);
        QVERIFY(isDockIconHidden());
        setDockIconHidden(true);
        QVERIFY(isDockIconHidden());
        setDockIconHidden(false);
        QVERIFY(!isDockIconHidden());
    }

    // Cocoa measures y upwards from the bottom of the screen, Qt downwards from the top. The menu
    // bar at 878 with height 22 thus lands at 900 - 878 - 22 = 0. The expected values give
    // inclusive corners, hence 1439 and 21 rather than 1440 and 22.
    void convertsRectangles_data()
    {
        QTest::addColumn<QRectF>("cocoa");
        QTest::addColumn<QRect>("qt");
        QTest::newRow("whole screen") << QRectF(0, 0, 1440, 900) << QRect(QPoint(0, 0), QPoint(1439, 899));
        QTest::newRow("menu bar") << QRectF(0, 878, 1440, 22) << QRect(QPoint(0, 0), QPoint(1439, 21));
        // The flip happens before truncation: 900 - 100.5 - 30.2 = 769.3 gives 769, where
        // truncating first would give 770. Width and height are cut separately to 20 and 30, so
        // the far corner is 10 + 20 - 1 = 29 and 769 + 30 - 1 = 798.
        QTest::newRow("truncated") << QRectF(10.9, 100.5, 20.7, 30.2) << QRect(QPoint(10, 769), QPoint(29, 798));
    }
    void convertsRectangles()
    {
        QFETCH(QRectF, cocoa);
        FakeDisplayList displays;
        ScopedPlatformFake<DisplayList> guard(&displays);
        // The displays differ in height on purpose. The expected rows hold only if the flip uses
        // the first one's 900, not the second one's 1080.
        DisplayInfo first;
        first.geometry = QRect(0, 0, 1440, 900);
        DisplayInfo second;
        second.geometry = QRect(1440, 0, 1920, 1080);
        displays.list = {first, second};
        QTEST(qRectFromCocoaScreenRect(cocoa), "qt");
        // This conversion does not flip: the origin stays at (5, 6) and only the inclusive far
        // corner is computed, 5 + 10 - 1 = 14 and 6 + 20 - 1 = 25.
        QCOMPARE(qRectFromNSRect(QRectF(5, 6, 10, 20)), QRect(QPoint(5, 6), QPoint(14, 25)));
        // The first display ends at x = 1439, so 1440 is already the second one's first column. A
        // point outside both falls back to the first display.
        QCOMPARE(nsScreenContainingPoint(QPoint(1440, 10)).geometry, second.geometry);
        QCOMPARE(nsScreenContainingPoint(QPoint(-5, 10)).geometry, first.geometry);
        QCOMPARE(activeDisplayRects(), (QList<QRectF>{QRectF(first.geometry), QRectF(second.geometry)}));
    }

    void setsUpOverlays()
    {
        // Declaration order matters: the widget is destroyed first, while the recording fake is
        // still installed, and the plain properties last.
        WindowProperties plain;
        RecordingWindowProperties properties(&plain);
        ScopedPlatformFake<WindowProperties> guard(&properties);
        QWidget widget;
        platformSpecificOverlayWindowSetup(&widget);
        QVERIFY(widget.testAttribute(Qt::WA_TranslucentBackground));
        QVERIFY(widget.testAttribute(Qt::WA_TransparentForMouseEvents));
        // The input flag is masked out, so the comparison holds whether or not it is set; the
        // attribute above and ignoresMouseEvents below cover mouse input. All other flags must
        // match exactly.
        QCOMPARE(int(widget.windowFlags() & ~Qt::WindowTransparentForInput), 0x4024080b);
        const RecordingWindowProperties::Record record = properties.recordFor(&widget);
        QCOMPARE(record.styleMask, 0x80);
        QCOMPARE(record.collectionBehaviour, 17);
        QCOMPARE(record.level, 1000);
        QCOMPARE(record.animationBehaviour, 2);
        QVERIFY(record.ignoresMouseEvents);
        QVERIFY(record.unconstrained);
    }

    void relaunchesAfterTheEnd()
    {
        RecordingCommandRunner runner;
        {
            // The guard covers just this call; the recorder outlives it so that the call can be
            // examined afterwards.
            ScopedPlatformFake<CommandRunner> guard(&runner);
            relaunchApplication();
        }
        QCOMPARE(runner.calls().size(), 1);
        const RecordingCommandRunner::Call call = runner.calls().first();
        QVERIFY(call.detached);
        QCOMPARE(call.program, QString("/bin/sh"));
        QCOMPARE(call.arguments.size(), 5);
        // The last two arguments are the data, process id and program path. The run below reuses
        // the first three as recorded and swaps only these two.
        QCOMPARE(call.arguments.at(3), QString::number(QCoreApplication::applicationPid()));
        QCOMPARE(call.arguments.at(4), PathMapper::runningExecutable());

        // The same loop under the system's sh: a program whose path holds a quote and blanks starts
        // only once the watched process has gone.
        QTemporaryDir folder;
        const QString marker = folder.filePath("started");
        // The name survives only if the shell takes it literally: splitting at blanks, expanding
        // $HOME or ending a quoted string early would start nothing.
        const QString program = folder.filePath("it's a \"tool\" $HOME");
        QFile script(program);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(QString("#!/bin/sh\ntouch '%1'\n").arg(marker).toUtf8());
        // Closing flushes the script and drops the write handle; Linux refuses to execute a file
        // that is still open for writing.
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcess watched;
        // The one second has to outlast the shell's start and the 300 ms wait below, or the check
        // that nothing has started yet would fail.
        watched.start("sleep", {"1"});
        QVERIFY(watched.waitForStarted());
        QProcess shell;
        shell.start(call.program, {call.arguments.at(0), call.arguments.at(1), call.arguments.at(2),
                                   QString::number(watched.processId()), program});
        QVERIFY(shell.waitForStarted());
        QTest::qWait(300);
        QVERIFY(!QFile::exists(marker));
        // This also collects the exited child. On Unix an uncollected child keeps its process id,
        // and a shell watching that id could go on seeing it.
        QVERIFY(watched.waitForFinished(5000));
        // The marker is looked for only after the shell has ended, so the program must have done
        // its work by then.
        QVERIFY(shell.waitForFinished(5000));
        QVERIFY(QFile::exists(marker));
    }
};

// With QtWidgets in the build this macro creates a QApplication, which the QWidget in
// setsUpOverlays needs.
QTEST_MAIN(TuioWorkspaceTest)
#include "tst_tuioworkspace.moc"
