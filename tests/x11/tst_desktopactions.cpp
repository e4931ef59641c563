// Window actions against a private X server on which the test is the window manager: the
// requests reach it as the client messages of the window-manager standards, sent to the root
// window for the window under the point. And the file check of "open file".

#include "platformfakes.h"
#include "xvfbserver.h"

#include "platform/x11/x11desktopactions.h"
#include "platform/desktopactions.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The longest a case waits for a client message; waits end as soon as one arrives, so a passing
// run does not spend this time.
constexpr int kEventTimeoutMs = 5000;

// The window manager's side: it holds the substructure redirect of the root window, so the
// client messages sent there come to it, and it owns the windows the actions look for.
class WindowManager
{
public:
    // Must succeed before any other method is called: they use the connection without checking it.
    bool open(const QByteArray& display)
    {
        theDisplay = XOpenDisplay(display.constData());
        if (!theDisplay)
            return false;
        // The X server grants the substructure redirect of a window to a single client at a time.
        // The sync after it makes sure the selection is in force before the actions, on a
        // connection of their own, send anything to the root window.
        XSelectInput(theDisplay, DefaultRootWindow(theDisplay), SubstructureRedirectMask | SubstructureNotifyMask);
        XSync(theDisplay, False);
        return true;
    }
    ~WindowManager()
    {
        if (theDisplay)
            XCloseDisplay(theDisplay);
    }

    // The area is relative to the parent, and a parent of 0 means the root window. With a border
    // of 0 the window covers just the area given.
    Window window(const QRect& area, Window parent = 0)
    {
        const Window window = XCreateSimpleWindow(theDisplay, parent ? parent : DefaultRootWindow(theDisplay), area.x(),
                                                  area.y(), unsigned(area.width()), unsigned(area.height()), 0, 0, 0);
        // The redirect applies to map requests of other clients, so this connection's own request
        // maps the window directly and no MapRequest has to be answered.
        XMapWindow(theDisplay, window);
        XSync(theDisplay, False);
        return window;
    }
    // Marks a window as a managed client (ICCCM's WM_STATE, normal state).
    void manage(Window window)
    {
        // Xlib takes 32-bit property values as an array of long, even where long has 64 bits, so
        // an array of int would be misread. The second value is the icon window, here none.
        const long state[2] = {NormalState, 0};
        const Atom wmState = atom("WM_STATE");
        XChangeProperty(theDisplay, window, wmState, wmState, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(state), 2);
        XSync(theDisplay, False);
    }
    // A root window property of 32-bit values of the type.
    void setRootProperty(const char* name, Atom type, const QVector<long>& values)
    {
        // The count is in values, not bytes.
        XChangeProperty(theDisplay, DefaultRootWindow(theDisplay), atom(name), type, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(values.constData()), values.size());
        XSync(theDisplay, False);
    }
    void setPid(Window window, long pid)
    {
        XChangeProperty(theDisplay, window, atom("_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&pid), 1);
        XSync(theDisplay, False);
    }
    // Only stores the state on the root window, where a window manager publishes it; no window is
    // hidden or shown.
    void setShowingDesktop(long showing)
    {
        XChangeProperty(theDisplay, DefaultRootWindow(theDisplay), atom("_NET_SHOWING_DESKTOP"), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(&showing), 1);
        XSync(theDisplay, False);
    }
    // Creates the atom if the server does not have it yet. Atoms belong to the server, not to a
    // connection, so they can be compared with those in messages sent by the actions.
    Atom atom(const char* name) { return XInternAtom(theDisplay, name, False); }

    // The client messages that came so far.
    QList<XClientMessageEvent> messages()
    {
        // The sync brings in the events the server has already sent, and its False keeps them in
        // the queue rather than discarding them.
        XSync(theDisplay, False);
        QList<XClientMessageEvent> found;
        while (XPending(theDisplay) > 0) {
            XEvent event;
            XNextEvent(theDisplay, &event);
            // The manager's own windows also put notify events in this queue; they are taken out
            // and dropped here. Since the queue is emptied, each message is returned by one call
            // only, and a caller that needs several has to add the results up.
            if (event.type == ClientMessage)
                found.append(event.xclient);
        }
        return found;
    }
    // Waits for the first client message.
    bool nextMessage(XClientMessageEvent* message)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < kEventTimeoutMs) {
            // Takes the whole batch and hands on its first message. A case that expects several
            // messages collects them through messages() instead.
            const QList<XClientMessageEvent> found = messages();
            if (!found.isEmpty()) {
                *message = found.first();
                return true;
            }
            // The queue is empty at this point, so sleeping on the socket cannot overlook an event
            // already read. The wait ends when data comes or after 100 ms, when the loop checks
            // the time again.
            pollfd poller{ConnectionNumber(theDisplay), POLLIN, 0};
            poll(&poller, 1, 100);
        }
        return false;
    }

private:
    Display* theDisplay = nullptr;
};

bool writeFile(const QString& path, int mode)
{
    QFile file(path);
    // The chmod comes last because it sets the exact mode, unaffected by the umask: 0666 stays
    // 0666. The file is already open for writing, so taking the write permission away does not
    // stop the byte from reaching it.
    return file.open(QIODevice::WriteOnly) && file.write("x") == 1 && file.setPermissions(QFileDevice::ReadOwner)
        && ::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0;
}
}

class TestDesktopActions : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void windowActionsReachTheWindowManager_data();
    void windowActionsReachTheWindowManager();
    void theClientInsideAFrameIsNamed();
    void noWindowAtThePointSendsNothing();
    void showDesktopToggles();
    void hidingTheFrontApplicationMinimisesItsWindows();
    void onlyGuardedFilesAreOpened_data();
    void onlyGuardedFilesAreOpened();

private:
    // Declared first and so destroyed last: the actions go and the manager's connection closes
    // before the server object does.
    XvfbServer theServer;
    WindowManager theManager;
    std::unique_ptr<DesktopActions> theActions;
    // Made once in initTestCase and shared by the cases. It never gets a process id, which the
    // last check of the hiding case relies on.
    Window theWindow = 0;
};

void TestDesktopActions::initTestCase()
{
    QVERIFY2(theServer.start(), qPrintable(theServer.error()));
    QVERIFY(theManager.open(theServer.displayName()));
    theWindow = theManager.window(QRect(100, 100, 200, 150));
    theActions.reset(new X11DesktopActions(theServer.displayName()));
}

void TestDesktopActions::windowActionsReachTheWindowManager_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QList<QByteArray>>("atoms"); // data.l[1] and on, when they are atoms
    QTest::addColumn<long>("first");               // data.l[0]
    QTest::newRow("close") << int(DesktopActions::CloseWindow) << QByteArray("_NET_CLOSE_WINDOW")
                           << QList<QByteArray>() << long(CurrentTime);
    QTest::newRow("minimise") << int(DesktopActions::MinimiseWindow) << QByteArray("WM_CHANGE_STATE")
                              << QList<QByteArray>() << long(IconicState);
    // Both directions travel in one message, as the standard allows two states in each. The 2 in
    // data.l[0] is the standard's toggle action, so the sender need not know the present state.
    QTest::newRow("zoom") << int(DesktopActions::ZoomWindow) << QByteArray("_NET_WM_STATE")
                          << QList<QByteArray>{"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"}
                          << 2L;
    QTest::newRow("full screen") << int(DesktopActions::ToggleFullScreen) << QByteArray("_NET_WM_STATE")
                                 << QList<QByteArray>{"_NET_WM_STATE_FULLSCREEN"} << 2L;
}

void TestDesktopActions::windowActionsReachTheWindowManager()
{
    QFETCH(int, action);
    QFETCH(QByteArray, message);
    QFETCH(QList<QByteArray>, atoms);
    QFETCH(long, first);
    // The point lies inside theWindow, which spans 100 to 299 across and 100 to 249 down.
    QVERIFY(theActions->windowAction(DesktopActions::WindowAction(action), QPoint(150, 160)));
    XClientMessageEvent received;
    QVERIFY(theManager.nextMessage(&received));
    QCOMPARE(received.message_type, theManager.atom(message.constData()));
    // The message is delivered through the root window, but its window field names the target.
    QCOMPARE(received.window, theWindow);
    QCOMPARE(received.format, 32);
    QCOMPARE(received.data.l[0], first);
    // Atoms start one place after the action: for zoom, atoms[0] is compared with l[1] and
    // atoms[1] with l[2]. Rows without atoms skip the loop.
    for (int i = 0; i < atoms.size(); ++i)
        QCOMPARE(Atom(received.data.l[i + 1]), theManager.atom(atoms[i].constData()));
    // One action sends one message, and the next row starts with an empty queue.
    QVERIFY(theManager.messages().isEmpty());
}

void TestDesktopActions::theClientInsideAFrameIsNamed()
{
    // A frame a window manager put around its client: the request names the client.
    const Window frame = theManager.window(QRect(500, 400, 300, 200));
    const Window client = theManager.window(QRect(5, 20, 290, 175), frame);
    theManager.manage(client);
    // The client starts at (505, 420) on the screen, so this point is on the frame's top strip, 15
    // pixels above it. The client has to be found by its WM_STATE, not by lying under the point.
    QVERIFY(theActions->windowAction(DesktopActions::CloseWindow, QPoint(510, 405)));
    XClientMessageEvent received;
    QVERIFY(theManager.nextMessage(&received));
    QCOMPARE(received.message_type, theManager.atom("_NET_CLOSE_WINDOW"));
    QCOMPARE(received.window, client);
}

void TestDesktopActions::noWindowAtThePointSendsNothing()
{
    QVERIFY(!theActions->windowAction(DesktopActions::CloseWindow, QPoint(1200, 20)));
    QVERIFY(theManager.messages().isEmpty());
    // Without a server there is no window at any point.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("No X server for window actions: "));
    X11DesktopActions nowhere(":65000");
    QVERIFY(!nowhere.windowAction(DesktopActions::CloseWindow, QPoint(150, 160)));
    QVERIFY(!nowhere.toggleShowingDesktop());
}

void TestDesktopActions::showDesktopToggles()
{
    for (long showing : {0L, 1L}) {
        // Nothing here acts on the request, so the property keeps its value until the test sets
        // it: 0 must lead to a request for 1, and 1 to a request for 0.
        theManager.setShowingDesktop(showing);
        QVERIFY(theActions->toggleShowingDesktop());
        XClientMessageEvent received;
        QVERIFY(theManager.nextMessage(&received));
        QCOMPARE(received.message_type, theManager.atom("_NET_SHOWING_DESKTOP"));
        QCOMPARE(received.data.l[0], showing ? 0L : 1L);
    }
}

// Every window of the active window's process goes to the iconic state, and no other.
void TestDesktopActions::hidingTheFrontApplicationMinimisesItsWindows()
{
    const Window front = theManager.window(QRect(600, 100, 100, 100));
    const Window second = theManager.window(QRect(600, 300, 100, 100));
    const Window other = theManager.window(QRect(600, 500, 100, 100));
    theManager.setPid(front, 4242);
    theManager.setPid(second, 4242);
    theManager.setPid(other, 5151);
    // The other process's window stands first, so taking the leading entries of the list would
    // give the wrong pair.
    theManager.setRootProperty("_NET_CLIENT_LIST", XA_WINDOW, {long(other), long(front), long(second)});
    theManager.setRootProperty("_NET_ACTIVE_WINDOW", XA_WINDOW, {long(front)});
    QVERIFY(theActions->hideFrontApplication());
    QList<XClientMessageEvent> received;
    // Each try adds what has come since the last one, because messages() empties the queue: the
    // two requests may arrive in separate batches.
    QTRY_VERIFY_WITH_TIMEOUT((received += theManager.messages()).size() >= 2, kEventTimeoutMs);
    QSet<Window> minimised;
    for (const XClientMessageEvent& message : received) {
        QCOMPARE(message.message_type, theManager.atom("WM_CHANGE_STATE"));
        QCOMPARE(message.data.l[0], long(IconicState));
        minimised.insert(message.window);
    }
    // The set alone would hide a repeated request: front, front and second make a set of two but a
    // list of three.
    QCOMPARE(received.size(), 2);
    QCOMPARE(minimised, (QSet<Window>{front, second}));

    // No active window, or one that tells no process: nothing is sent.
    theManager.setRootProperty("_NET_ACTIVE_WINDOW", XA_WINDOW, {0});
    QVERIFY(!theActions->hideFrontApplication());
    theManager.setRootProperty("_NET_ACTIVE_WINDOW", XA_WINDOW, {long(theWindow)});
    QVERIFY(!theActions->hideFrontApplication());
    QVERIFY(theManager.messages().isEmpty());
}

void TestDesktopActions::onlyGuardedFilesAreOpened_data()
{
    QTest::addColumn<QString>("file"); // inside a private folder of the test's home
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<bool>("opened");
    QTest::newRow("a file of ours") << "notes.txt" << 0644 << 0755 << true;
    QTest::newRow("a file others may write") << "notes.txt" << 0666 << 0755 << false;
    QTest::newRow("a file its group may write") << "notes.txt" << 0664 << 0755 << false;
    QTest::newRow("in a folder others may write") << "notes.txt" << 0644 << 0777 << false;
    // In a sticky folder others cannot rename or delete a file they do not own, so the file cannot
    // be swapped for another.
    QTest::newRow("in a sticky folder others may write") << "notes.txt" << 0644 << 01777 << true;
    QTest::newRow("a folder, not a file") << "" << 0644 << 0755 << false;
    // The mode of -1 keeps the test from writing the file.
    QTest::newRow("no such file") << "missing.txt" << -1 << 0755 << false;
}

void TestDesktopActions::onlyGuardedFilesAreOpened()
{
    QFETCH(QString, file);
    QFETCH(int, mode);
    QFETCH(int, folderMode);
    QFETCH(bool, opened);
    QTemporaryDir home(QDir::homePath() + "/open-XXXXXX");
    QVERIFY(home.isValid());
    const QString folder = home.filePath("files");
    QVERIFY(QDir().mkdir(folder));
    const QString path = file.isEmpty() ? folder : folder + "/" + file;
    if (mode >= 0 && !file.isEmpty())
        QVERIFY(writeFile(path, mode));
    // Set after the file is written and by chmod, since the umask would take bits from the mode a
    // new folder gets.
    QCOMPARE(::chmod(QFile::encodeName(folder).constData(), mode_t(folderMode)), 0);

    RecordingCommandRunner runner;
    ScopedPlatformFake<CommandRunner> guard(&runner);
    if (!opened)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Not opening "));
    QString reason;
    QCOMPARE(DesktopActions::instance().openFile(path, &reason), opened);
    // A refused file must start no command at all, not just return false.
    QCOMPARE(runner.calls().size(), opened ? 1 : 0);
    if (opened) {
        QCOMPARE(runner.calls().first().program, QString("xdg-open"));
        // The command gets the path with symbolic links resolved, so the expected value is
        // resolved too; a home folder reached through a link would otherwise differ.
        QCOMPARE(runner.calls().first().arguments, QStringList{QFileInfo(path).canonicalFilePath()});
    } else {
        QVERIFY(!reason.isEmpty());
    }
}

QTEST_GUILESS_MAIN(TestDesktopActions)
#include "tst_desktopactions.moc"
