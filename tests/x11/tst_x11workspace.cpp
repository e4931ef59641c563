// The workspace on a private Xvfb with a private openbox: the front application followed as the
// window manager changes its active window, activation and quit as requests the window manager
// carries out, the running list, and the desktop switches; every result read back from the root
// window's properties as another client sees them. And the answers without a window manager.

#include "messagelog.h"
#include "openboxserver.h"
#include "testwindow.h"
#include "xvfbserver.h"

#include "platform/x11/x11desktopactions.h"
#include "platform/desktopentries.h"
#include "platform/desktopactions.h"
#include "platform/x11/x11workspace.h"

#include <QMutex>
#include <QTemporaryDir>
#include <QtTest>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "xroot.h" // after Qt: Xlib defines names Qt uses

#include <unistd.h>

namespace {
// This is the upper bound for each polled wait. The QTRY macros go on as soon as their condition
// holds, so the full ten seconds pass only when a test is failing.
constexpr int kTimeoutMs = 10000;

// Another client's view of the root window.
class RootView
{
public:
    // XOpenDisplay gives null when the display cannot be reached, and the other members hand the
    // pointer to Xlib unchecked, so isOpen() is to be asked before them.
    explicit RootView(const QByteArray& display) : theDisplay(XOpenDisplay(display.constData())) {}
    ~RootView()
    {
        if (theDisplay)
            XCloseDisplay(theDisplay);
    }
    bool isOpen() const { return theDisplay != nullptr; }
    // The first 32-bit value of a root property; -1 when absent.
    long value(const char* name, Atom type) { return rootProperty(theDisplay, XInternAtom(theDisplay, name, False), type); }
    // An absent property comes back as -1, which the cast turns into the largest unsigned long. No
    // window has that id, so a comparison with a window's id just stays unequal until the property
    // is there.
    unsigned long activeWindow() { return static_cast<unsigned long>(value("_NET_ACTIVE_WINDOW", XA_WINDOW)); }
    // Asks the window manager for a number of desktops, as a pager does.
    void setDesktopCount(long count)
    {
        // Zeroed first, so the data words not set below go out as 0.
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = DefaultRootWindow(theDisplay);
        event.xclient.message_type = XInternAtom(theDisplay, "_NET_NUMBER_OF_DESKTOPS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = count;
        // Sent to the root window with these two masks, the message reaches the client that holds
        // the redirect selection there, which is the window manager. The property itself is not
        // written here; changing it is left to the manager.
        XSendEvent(theDisplay, DefaultRootWindow(theDisplay), False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &event);
        // The flush only pushes the request out and waits for no answer, so a caller polls
        // _NET_NUMBER_OF_DESKTOPS to see it carried out.
        XFlush(theDisplay);
    }

private:
    // Owned: the destructor closes it, so a RootView is not to be copied.
    Display* theDisplay;
};

// The activation notices, as the observers on the main thread get them.
struct Notices
{
    Notices()
    {
        // The callback keeps a pointer to this object, which therefore must stay where it is until
        // the destructor has taken the observer off. The members are already initialised when the
        // constructor body registers it, so a notice that comes at once finds a usable mutex and
        // list.
        theId = Workspace::addActivationObserver([this](const RunningApplication& application) {
            QMutexLocker lock(&theMutex);
            theList.append(application);
        });
    }
    ~Notices() { Workspace::removeActivationObserver(theId); }
    QList<RunningApplication> list() const
    {
        // The copy is made under the lock, so a caller can walk it while further notices are
        // appended.
        QMutexLocker lock(&theMutex);
        return theList;
    }
    int count() const { return list().size(); }
    // With no notice yet the index is -1 and value() gives a default RunningApplication instead of
    // failing, which lets the polling macros call this from the start. The two calls lock
    // separately, but the list only grows, so the index stays valid between them.
    RunningApplication last() const { return list().value(list().size() - 1); }

private:
    int theId = 0;
    mutable QMutex theMutex;
    QList<RunningApplication> theList;
};

// True only when the whole text was taken. The file is closed as the function returns, and its
// folder has to exist already.
bool writeEntry(const QString& path, const QByteArray& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// Keeps the order of the list and marks the active application with a star, so one comparison
// checks identity, order and front: "org.example.Window", "org.example.Painter*" means that the
// second is in front.
QStringList identitiesOf(const QList<RunningApplication>& applications)
{
    QStringList ids;
    for (const RunningApplication& application : applications)
        ids << application.bundleIdentifier + (application.active ? "*" : "");
    return ids;
}
}

// The tests run in the order declared and, but for withoutAWindowManager, share one server, one
// window manager and one workspace. Their counts of running applications hold only if the windows
// of the test before have gone.
class TestX11Workspace : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void theFrontApplicationFollowsTheActiveWindow();
    void activationAndTheRunningList();
    void quitClosesTheApplicationsWindows();
    void windowsThatTellLittle_data();
    void windowsThatTellLittle();
    void endingAProcessIsGuarded();
    void desktopSwitchesAndShowDesktop();
    void withoutAWindowManager_data();
    void withoutAWindowManager();

private:
    // Members are destroyed in reverse order, so the workspace goes before the window manager, and
    // the server goes last.
    XvfbServer theServer;
    std::unique_ptr<OpenboxServer> theManager;
    QTemporaryDir theData;
    std::unique_ptr<X11Workspace> theWorkspace;
};

void TestX11Workspace::initTestCase()
{
    QVERIFY2(theServer.start(), qPrintable(theServer.error()));
    theManager = std::make_unique<OpenboxServer>(theServer.displayName());
    QVERIFY2(theManager->start(), qPrintable(theManager->error()));
    // Two installed applications: one named by its program, one by its window class.
    const QString applications = theData.filePath(QStringLiteral("home/applications"));
    QVERIFY(QDir().mkpath(applications));
    QVERIFY(writeEntry(applications + "/org.example.Window.desktop",
                       "[Desktop Entry]\nType=Application\nName=Test Window\nExec=" VORN_TEST_WINDOW " %U\n"));
    // The program named here does not exist, so only the window class can lead to this entry. A
    // test window started with that class still runs the program of the first entry, which shows
    // that a known class wins over the program.
    QVERIFY(writeEntry(applications + "/org.example.Painter.desktop",
                       "[Desktop Entry]\nType=Application\nName=Painter\nExec=/nonexistent/painter\n"
                       "StartupWMClass=VornPainter\n"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(theData.filePath(QStringLiteral("home"))));
    // This folder is never created. Leaving the variable unset would bring in the system's default
    // data folders, and the machine's own applications with them.
    qputenv("XDG_DATA_DIRS", QFile::encodeName(theData.filePath(QStringLiteral("none"))));
    theWorkspace = std::make_unique<X11Workspace>(theServer.displayName());
}

void TestX11Workspace::theFrontApplicationFollowsTheActiveWindow()
{
    // Registered before the window starts, so the notice of its activation cannot be missed.
    Notices notices;
    TestWindow window;
    QVERIFY(window.start(theServer.displayName()));
    QTRY_VERIFY_WITH_TIMEOUT(notices.count() >= 1 && notices.last().pid == window.pid(), kTimeoutMs);
    const RunningApplication front = notices.last();
    QCOMPARE(front.bundleIdentifier, QStringLiteral("org.example.Window"));
    QCOMPARE(front.name, QStringLiteral("Test Window"));
    QCOMPARE(front.executablePath, QStringLiteral(VORN_TEST_WINDOW));
    QVERIFY(front.active);
    QCOMPARE(theWorkspace->activeApplicationBundleName(), QStringLiteral("org.example.Window"));

    TestWindow painter;
    QVERIFY(painter.start(theServer.displayName(), {"--class", "VornPainter"}));
    QTRY_COMPARE_WITH_TIMEOUT(notices.last().pid, painter.pid(), kTimeoutMs);
    QCOMPARE(notices.last().bundleIdentifier, QStringLiteral("org.example.Painter"));
    QCOMPARE(theWorkspace->activeApplicationBundleName(), QStringLiteral("org.example.Painter"));

    // Its window gone, the window manager makes the other one active.
    painter.stop();
    QTRY_COMPARE_WITH_TIMEOUT(notices.last().pid, window.pid(), kTimeoutMs);
    window.stop();
    // The list holds earlier notices by now, so this 0 comes from a notice that nothing is in
    // front and not from the default value of an empty list.
    QTRY_COMPARE_WITH_TIMEOUT(notices.last().pid, 0, kTimeoutMs);
    QCOMPARE(theWorkspace->activeApplicationBundleName(), QString());
}

void TestX11Workspace::activationAndTheRunningList()
{
    RootView root(theServer.displayName());
    QVERIFY(root.isOpen());
    TestWindow first;
    QVERIFY(first.start(theServer.displayName()));
    QTRY_COMPARE_WITH_TIMEOUT(root.activeWindow(), first.window(), kTimeoutMs);
    TestWindow second;
    QVERIFY(second.start(theServer.displayName(), {"--class", "VornPainter"}));
    QTRY_COMPARE_WITH_TIMEOUT(root.activeWindow(), second.window(), kTimeoutMs);
    // The root property and the workspace's own view of it are awaited separately, as the first
    // being up to date does not prove that the second is.
    QTRY_COMPARE_WITH_TIMEOUT(theWorkspace->frontApplication().pid, second.pid(), kTimeoutMs);
    QCOMPARE(identitiesOf(theWorkspace->runningApplications()),
             (QStringList{"org.example.Window", "org.example.Painter*"}));
    QCOMPARE(theWorkspace->runningApplications(QStringLiteral("org.example.Window")).value(0).pid, first.pid());

    Notices notices;
    QVERIFY(theWorkspace->activateApplication(first.pid()));
    QTRY_COMPARE_WITH_TIMEOUT(root.activeWindow(), first.window(), kTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(notices.last().pid, first.pid(), kTimeoutMs);
    // Only the star has moved: activation leaves the order of the list as it was.
    QCOMPARE(identitiesOf(theWorkspace->runningApplications()),
             (QStringList{"org.example.Window*", "org.example.Painter"}));
    // A process without a window cannot come to the front.
    QVERIFY(!theWorkspace->activateApplication(qint64(::getpid())));
}

void TestX11Workspace::quitClosesTheApplicationsWindows()
{
    TestWindow window;
    QVERIFY(window.start(theServer.displayName()));
    TestWindow other;
    QVERIFY(other.start(theServer.displayName(), {"--class", "VornPainter"}));
    QTRY_COMPARE_WITH_TIMEOUT(theWorkspace->runningApplications().size(), 2, kTimeoutMs);
    theWorkspace->sendQuitRequest(window.pid());
    QVERIFY(window.waitForExit());
    QTRY_COMPARE_WITH_TIMEOUT(identitiesOf(theWorkspace->runningApplications()).size(), 1, kTimeoutMs);
    QCOMPARE(theWorkspace->runningApplications().first().pid, other.pid());
    // The polite end of a process with windows is the same request.
    QVERIFY(theWorkspace->terminateApplication(other.pid(), false));
    QVERIFY(other.waitForExit());
}

void TestX11Workspace::windowsThatTellLittle_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("withPid");
    QTest::addColumn<QString>("identity");
    QTest::newRow("no _NET_WM_PID: the window class names it")
        << QStringList{"--no-pid", "--class", "VornPainter"} << false << "org.example.Painter";
    // The number is far above the highest process id Linux gives out (4194304 at most), so no
    // running process can have it.
    QTest::newRow("a pid that is gone") << QStringList{"--pid", "2147483000", "--class", "VornPainter"} << false
                                        << "org.example.Painter";
    QTest::newRow("an unknown class: the program names it") << QStringList{"--class", "Whatever"} << true
                                                            << "org.example.Window";
    QTest::newRow("neither pid nor known class: the class itself")
        << QStringList{"--no-pid", "--class", "Stranger"} << false << "Stranger";
}

void TestX11Workspace::windowsThatTellLittle()
{
    QFETCH(QStringList, options);
    QFETCH(bool, withPid);
    QFETCH(QString, identity);
    Notices notices;
    TestWindow window;
    QVERIFY(window.start(theServer.displayName(), options));
    QTRY_COMPARE_WITH_TIMEOUT(theWorkspace->activeApplicationBundleName(), identity, kTimeoutMs);
    // Without a usable process the front application still has an identity, but its pid is 0.
    QCOMPARE(theWorkspace->frontApplication().pid, withPid ? window.pid() : 0);
    QTRY_COMPARE_WITH_TIMEOUT(notices.last().bundleIdentifier, identity, kTimeoutMs);
    // Nothing to activate or quit by pid: the running list leaves it out.
    QCOMPARE(theWorkspace->runningApplications().size(), withPid ? 1 : 0);
    // The wait for an empty front matters to the next row: the first two expect the same identity,
    // and the second could otherwise pass on the first one's window.
    window.stop();
    QTRY_COMPARE_WITH_TIMEOUT(theWorkspace->activeApplicationBundleName(), QString(), kTimeoutMs);
}

void TestX11Workspace::endingAProcessIsGuarded()
{
    MessageLog log;
    // To kill(), -1 means every process that may be signalled and 0 the caller's own group; 1 is
    // init and the last is this test itself. Each is refused both forced and polite, so four pids
    // give the eight messages counted below.
    for (qint64 pid : {qint64(-1), qint64(0), qint64(1), qint64(::getpid())}) {
        QVERIFY(!theWorkspace->terminateApplication(pid, true));
        QVERIFY(!theWorkspace->terminateApplication(pid, false));
    }
    QCOMPARE(log.count(QStringLiteral("Not ending process")), 8);
    QVERIFY(!theWorkspace->terminateApplication(2147483000, true)); // gone
    TestWindow window;
    QVERIFY(window.start(theServer.displayName()));
    QVERIFY(theWorkspace->terminateApplication(window.pid(), true));
    QVERIFY(window.waitForExit());
}

void TestX11Workspace::desktopSwitchesAndShowDesktop()
{
    RootView root(theServer.displayName());
    root.setDesktopCount(2);
    QTRY_COMPARE_WITH_TIMEOUT(root.value("_NET_NUMBER_OF_DESKTOPS", XA_CARDINAL), 2L, kTimeoutMs);
    QCOMPARE(root.value("_NET_CURRENT_DESKTOP", XA_CARDINAL), 0L);
    // switchDesktop() takes a step from the current desktop, not a desktop number. With two
    // desktops, -1 from 0 and 1 from 1 both leave the range 0 to 1 and are refused.
    X11DesktopActions actions(theServer.displayName());
    QVERIFY(!actions.switchDesktop(-1)); // none before the first
    QVERIFY(actions.switchDesktop(1));
    // The switch is only requested by the call, so the property has to show it before the next
    // step is judged from the new desktop.
    QTRY_COMPARE_WITH_TIMEOUT(root.value("_NET_CURRENT_DESKTOP", XA_CARDINAL), 1L, kTimeoutMs);
    QVERIFY(!actions.switchDesktop(1)); // none after the last
    QVERIFY(actions.switchDesktop(-1));
    QTRY_COMPARE_WITH_TIMEOUT(root.value("_NET_CURRENT_DESKTOP", XA_CARDINAL), 0L, kTimeoutMs);

    QVERIFY(actions.toggleShowingDesktop());
    // The second toggle depends on the state the first one left, so that state is awaited in
    // between.
    QTRY_COMPARE_WITH_TIMEOUT(root.value("_NET_SHOWING_DESKTOP", XA_CARDINAL), 1L, kTimeoutMs);
    QVERIFY(actions.toggleShowingDesktop());
    QTRY_COMPARE_WITH_TIMEOUT(root.value("_NET_SHOWING_DESKTOP", XA_CARDINAL), 0L, kTimeoutMs);
}

void TestX11Workspace::withoutAWindowManager_data()
{
    QTest::addColumn<bool>("plainManager");
    QTest::newRow("no window manager") << false;
    QTest::newRow("a window manager without the standard") << true;
}

void TestX11Workspace::withoutAWindowManager()
{
    QFETCH(bool, plainManager);
    // A server of the test's own, as the shared one has openbox running.
    XvfbServer server;
    QVERIFY2(server.start(), qPrintable(server.error()));
    TestWindow window;
    QVERIFY(window.start(server.displayName()));
    Display* manager = nullptr;
    if (plainManager) {
        // It takes the window-manager role and names nothing.
        manager = XOpenDisplay(server.displayName().constData());
        QVERIFY(manager);
        // X lets only one client at a time select this mask on the root window, and that makes it
        // the window manager. The sync has the server handle the selection before the workspace
        // connects.
        XSelectInput(manager, DefaultRootWindow(manager), SubstructureRedirectMask);
        XSync(manager, False);
    }
    // In place before the workspace is made, so that messages from its construction are counted
    // too.
    MessageLog log;
    {
        X11Workspace workspace(server.displayName());
        QCOMPARE(workspace.activeApplicationBundleName(), QString());
        QVERIFY(workspace.runningApplications().isEmpty());
        QVERIFY(!workspace.activateApplication(window.pid()));
        workspace.sendQuitRequest(window.pid());
        QVERIFY(workspace.isSessionActive());
        X11DesktopActions actions(server.displayName());
        QVERIFY(!actions.switchDesktop(1));
    }
    // Several of the calls above need the active window, yet the message is to come once for the
    // workspace and not once for each call.
    QCOMPARE(log.count(QStringLiteral("No window manager tells the active window")), 1);
    window.stop();
    if (manager)
        XCloseDisplay(manager);
}

// No GUI application is made: the test reaches each X server by the display name it passes on.
QTEST_GUILESS_MAIN(TestX11Workspace)
#include "tst_x11workspace.moc"
