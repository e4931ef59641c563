// The system actions as each kind of desktop does them, on a private X server watched as another
// client would watch it: openbox (any EWMH window manager) shows the desktop through the root
// window and switches applications by its own key; a GNOME Shell stand-in on a private session
// bus, whose keys come from a gsettings stand-in, gets the keys it binds; a KDE stand-in gets
// kglobalaccel's invokeShortcut. What a desktop has no counterpart of is unavailable, with its
// reason, and nothing reaches the server.

#include "dbussession.h"
#include "openboxserver.h"
#include "xvfbserver.h"

#include "platform/x11/x11desktopactions.h"
#include "platform/x11/desktopsystemactions.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "xinputlistener.h" // after Qt: Xlib's macros clash with Qt's headers

#include <X11/Xatom.h>

namespace {
// An upper bound, not a delay: the waits that use it return as soon as their condition holds, so
// its length costs time only when something fails.
constexpr int kGenerousMs = 10000;
// How long nothing must come for an action that does nothing.
constexpr int kQuietMs = 300;

// GNOME's key settings as `gsettings list-recursively` prints them; the overview, grid and
// notification keys are not GNOME's defaults, so that only reading them finds them.
const char kGsettingsStandIn[] = R"(#!/bin/sh
[ "$1" = list-recursively ] || exit 1
case "$2" in
org.gnome.shell.keybindings)
  echo "org.gnome.shell.keybindings toggle-overview ['<Primary><Alt>o']"
  echo "org.gnome.shell.keybindings toggle-application-view ['<Super>a', '<Super>g']"
  echo "org.gnome.shell.keybindings toggle-message-tray ['<Super>n', '<Super>v']" ;;
org.gnome.desktop.wm.keybindings)
  echo "org.gnome.desktop.wm.keybindings show-desktop @as []"
  echo "org.gnome.desktop.wm.keybindings switch-applications ['<Super>Tab', '<Alt>Tab']" ;;
*) exit 1 ;;
esac
)";

// One desktop of the rows: the server, its window manager or shell stand-in, and the actions.
class Desktop
{
public:
    explicit Desktop(const QString& kind) : theKind(kind) {}
    // Takes the desktop down in roughly the reverse order of start(). theServer is not stopped
    // here: it is declared before the members that use its display, so it is destroyed after them.
    // A start that failed halfway also ends here, which is why theOpenbox is checked for null.
    ~Desktop()
    {
        theActions.reset();
        // The process-wide pointer is cleared before its object is deleted, so that nothing finds
        // a dangling instance in between.
        DesktopActions::setInstance(nullptr);
        theWindowActions.reset();
        theListener.close();
        theShell.stop();
        theBus.stop();
        if (theOpenbox)
            theOpenbox->stop();
    }

    bool start(QString* why)
    {
        if (!theFolder.isValid() || !theServer.start())
            return fail(why, "no X server: " + theServer.error());
        // The window manager's own requests go through the process's window actions.
        qputenv("DISPLAY", theServer.displayName());
        theWindowActions = std::make_unique<X11DesktopActions>(theServer.displayName());
        DesktopActions::setInstance(theWindowActions.get());
        if (theKind == QLatin1String("openbox")) {
            theOpenbox = std::make_unique<OpenboxServer>(theServer.displayName());
            if (!theOpenbox->start())
                return fail(why, "no openbox: " + theOpenbox->error());
        }
        if (!theBus.start())
            return fail(why, "no session bus: " + theBus.error());
        // The variable is a colon-separated list, so the GNOME value checks that the name is found
        // as one entry among others. For openbox it is set to empty, which also hides the value of
        // the session the test is run from.
        qputenv("XDG_CURRENT_DESKTOP", theKind == QLatin1String("gnome") ? "ubuntu:GNOME"
                                       : theKind == QLatin1String("kde")  ? "KDE"
                                                                          : "");
        if (theKind != QLatin1String("openbox") && !startShell())
            return fail(why, "no shell stand-in: " + theShell.error());
        if (!theListener.open(theServer.displayName()))
            return fail(why, "no XInput2 listener");
        theActions = std::make_unique<DesktopSystemActions>(theServer.displayName(), QString::fromUtf8(theBus.address()));
        bool known = false;
        QObject context;
        // The answer may come at once or later from the event loop, which qWaitFor keeps running;
        // known and context both outlive the wait.
        theActions->whenKnown(&context, [&known] { known = true; });
        if (!QTest::qWaitFor([&] { return known; }, kGenerousMs))
            return fail(why, "the desktop was not found out");
        return true;
    }

    // Valid only after start() has returned true; before that theActions is null.
    DesktopSystemActions& actions() { return *theActions; }
    XInputListener& listener() { return theListener; }

    // The keys that reached the server so far: "down Super_L, down Tab, up Tab".
    QString keys()
    {
        // Draining takes the events out, so each call reports only what came since the previous
        // one. The test relies on this to tell the press of a chord from its release.
        QStringList seen;
        for (const XInputListener::Event& event : theListener.drain({XI_RawKeyPress, XI_RawKeyRelease})) {
            const char* name = XKeysymToString(event.keysym);
            // XKeysymToString gives null for a keysym without a name; the "?" keeps such an event
            // visible in the comparison instead of dropping it.
            seen << QString("%1 %2").arg(event.type == XI_RawKeyPress ? "down" : "up", name ? name : "?");
        }
        return seen.join(", ");
    }

    // The shortcuts the KDE stand-in was asked to invoke.
    QString invoked()
    {
        // A log that cannot be opened, as before anything has written it, reads as nothing
        // invoked.
        QFile log(logPath());
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()).trimmed() : QString();
    }

    long showingDesktop()
    {
        // Asked over the listener's own connection, so the value is what another client sees.
        // Under EWMH the window manager sets this root property to 1 while it shows the desktop.
        Display* display = theListener.display();
        return rootProperty(display, XInternAtom(display, "_NET_SHOWING_DESKTOP", False), XA_CARDINAL, 0);
    }

private:
    bool startShell()
    {
        // The file has to be called exactly gsettings, because it is found by name through PATH.
        const QString gsettings = theFolder.path() + "/gsettings";
        QFile script(gsettings);
        if (!script.open(QIODevice::WriteOnly) || script.write(kGsettingsStandIn) < 0)
            return false;
        // Closing writes out the buffered text, which must be on disk before the script is run.
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        // The folder comes first, so its gsettings hides an installed one; the system directories
        // stay for the other programs. This changes the whole process until cleanupTestCase() puts
        // the saved PATH back.
        qputenv("PATH", QFile::encodeName(theFolder.path()) + ":/usr/bin:/bin");
        if (!theShell.start("/usr/bin/python3", {DESKTOP_SHELL_STANDIN, theKind.toUtf8(), logPath().toUtf8()},
                            {{"DBUS_SESSION_BUS_ADDRESS", theBus.address()}}))
            return false;
        const QString name = theKind == QLatin1String("kde") ? "org.kde.kglobalaccel" : "org.gnome.Shell";
        QDBusConnection bus = QDBusConnection::connectToBus(QString::fromUtf8(theBus.address()), "standin-check");
        const bool owned = QTest::qWaitFor([&] { return bus.interface()->isServiceRegistered(name).value(); }, kGenerousMs);
        // Without this, connectToBus would hand the next desktop the old connection of the same
        // name, which leads to a bus that has been stopped.
        QDBusConnection::disconnectFromBus("standin-check");
        return owned;
    }

    QString logPath() const { return theFolder.path() + "/invoked.log"; }

    static bool fail(QString* why, const QString& reason)
    {
        *why = reason;
        return false;
    }

    const QString theKind;
    QTemporaryDir theFolder;
    XvfbServer theServer;
    std::unique_ptr<OpenboxServer> theOpenbox;
    DbusSession theBus;
    ChildProcess theShell;
    XInputListener theListener;
    std::unique_ptr<X11DesktopActions> theWindowActions;
    std::unique_ptr<DesktopSystemActions> theActions;
};
}

class TestSystemActions : public QObject
{
    Q_OBJECT
private slots:
    // Saved before any row runs, since startShell() replaces PATH.
    void initTestCase() { thePath = qgetenv("PATH"); }
    void cleanupTestCase()
    {
        theDesktop.reset();
        qputenv("PATH", thePath);
        qunsetenv("XDG_CURRENT_DESKTOP");
    }
    void eachDesktopDoesItsOwn_data();
    void eachDesktopDoesItsOwn();

private:
    // The rows' desktop, started at the first row of its kind; null when it did not start.
    Desktop* desktop(const QString& kind, QString* why);

    std::unique_ptr<Desktop> theDesktop;
    // Empty at first, so the first row always starts a desktop.
    QString theDesktopKind;
    bool theStarted = false;
    QString theWhy;
    QByteArray thePath;
};

// Rows of one kind stay together because only one desktop is kept at a time: mixing the kinds
// would restart the servers at every change.
void TestSystemActions::eachDesktopDoesItsOwn_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("action");
    // The keys that reach the server; for the switcher, those before its release and after "|".
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("invoked"); // what kglobalaccel was asked
    QTest::addColumn<bool>("showsDesktop");
    QTest::addColumn<QString>("reason"); // empty: available

    const QString none;
    QTest::newRow("openbox: show desktop through the root window")
        << "openbox" << int(SystemActions::ShowDesktop) << none << none << true << none;
    QTest::newRow("openbox: the switcher is its Alt+Tab, Alt held to the release")
        << "openbox" << int(SystemActions::Switcher) << "down Alt_L, down Tab, up Tab | up Alt_L" << none << false << none;
    QTest::newRow("openbox: no overview")
        << "openbox" << int(SystemActions::Overview) << none << none << false << "Openbox has no overview of all windows.";
    QTest::newRow("openbox: no application windows")
        << "openbox" << int(SystemActions::ApplicationWindows) << none << none << false
        << "Openbox has no view of one application's windows.";
    QTest::newRow("openbox: no application grid")
        << "openbox" << int(SystemActions::ApplicationGrid) << none << none << false << "Openbox has no application grid.";
    QTest::newRow("openbox: no dashboard") << "openbox" << int(SystemActions::Dashboard) << none << none << false
                                           << "Linux desktops have no layer of widgets over the windows.";
    QTest::newRow("openbox: no look-up")
        << "openbox" << int(SystemActions::LookUp) << none << none << false
        << "Linux desktops have no look-up of the word under the pointer.";
    QTest::newRow("openbox: no notification list")
        << "openbox" << int(SystemActions::Notifications) << none << none << false << "Openbox has no notification list.";

    // '<Primary><Alt>o' becomes Control, Alt and o pressed in that order and let go in reverse;
    // Primary is the Control key here.
    QTest::newRow("GNOME: the overview by the key the settings bind")
        << "gnome" << int(SystemActions::Overview) << "down Control_L, down Alt_L, down o, up o, up Alt_L, up Control_L"
        << none << false << none;
    // The setting lists '<Super>a' and '<Super>g'; only the first is expected.
    QTest::newRow("GNOME: the application grid by its first key")
        << "gnome" << int(SystemActions::ApplicationGrid) << "down Super_L, down a, up a, up Super_L" << none << false
        << none;
    QTest::newRow("GNOME: the switcher by its first key, Super held")
        << "gnome" << int(SystemActions::Switcher) << "down Super_L, down Tab, up Tab | up Super_L" << none << false << none;
    QTest::newRow("GNOME: the notification list by its first key")
        << "gnome" << int(SystemActions::Notifications) << "down Super_L, down n, up n, up Super_L" << none << false
        << none;
    QTest::newRow("GNOME: no view of one application's windows")
        << "gnome" << int(SystemActions::ApplicationWindows) << none << none << false
        << "GNOME Shell has no view of one application's windows.";

    QTest::newRow("KDE: KWin's overview") << "kde" << int(SystemActions::Overview) << none << "Overview" << false << none;
    QTest::newRow("KDE: present the application's windows")
        << "kde" << int(SystemActions::ApplicationWindows) << none << "ExposeClass" << false << none;
    QTest::newRow("KDE: show desktop") << "kde" << int(SystemActions::ShowDesktop) << none << "Show Desktop" << false
                                       << none;
    QTest::newRow("KDE: the switcher as kglobalaccel binds it")
        << "kde" << int(SystemActions::Switcher) << "down Alt_L, down Tab, up Tab | up Alt_L" << none << false << none;
    QTest::newRow("KDE: no application grid")
        << "kde" << int(SystemActions::ApplicationGrid) << none << none << false << "KDE Plasma has no application grid.";
    QTest::newRow("KDE: no shortcut of a known name for the notifications")
        << "kde" << int(SystemActions::Notifications) << none << none << false
        << "KDE Plasma has no global shortcut that opens its notifications.";
}

void TestSystemActions::eachDesktopDoesItsOwn()
{
    QFETCH(QString, kind);
    QFETCH(int, action);
    QFETCH(QString, keys);
    QFETCH(QString, invoked);
    QFETCH(bool, showsDesktop);
    QFETCH(QString, reason);
    QString why;
    Desktop* found = desktop(kind, &why);
    QVERIFY2(found, qPrintable(kind + " desktop: " + why));
    Desktop& under = *found;
    const auto which = SystemActions::Action(action);
    // An available action has an empty reason, so this one comparison covers both cases.
    QCOMPARE(under.actions().unavailableReason(which), reason);

    // The result is dropped on purpose: it clears the keys that earlier rows left behind.
    under.keys();
    // The log grows over the rows of a desktop, so its present length marks where this row's part
    // begins. With "Overview" already logged, mid(8) of "Overview\nExposeClass" leaves
    // "ExposeClass" once trimmed.
    const QString before = under.invoked();
    QCOMPARE(under.actions().perform(which), reason.isEmpty());
    // The chords are posted and handled before perform returns.
    const QStringList expected = keys.split(" | ");
    if (!keys.isEmpty()) {
        // Read before releaseSwitcher(), which proves that the modifier is still held: "down
        // Alt_L, down Tab, up Tab" must be all there is, and "up Alt_L" may come only after the
        // release.
        QCOMPARE(under.keys(), expected.first());
        under.actions().releaseSwitcher();
        if (expected.size() > 1)
            QCOMPARE(under.keys(), expected.last());
    }
    if (!invoked.isEmpty())
        QTRY_COMPARE_WITH_TIMEOUT(under.invoked().mid(before.size()).trimmed(), invoked, kGenerousMs);
    // The window manager answers in its own time, hence the retries. False means the property is
    // not looked at, not that it must be 0: the first openbox row leaves the desktop shown.
    if (showsDesktop)
        QTRY_COMPARE_WITH_TIMEOUT(under.showingDesktop(), 1L, kGenerousMs);
    if (keys.isEmpty()) {
        // Gives a stray key time to arrive before the list is required to be empty. This also
        // holds for available actions that work without keys, such as those invoked through
        // kglobalaccel.
        under.listener().read(kQuietMs);
        QCOMPARE(under.keys(), QString());
    }
}

Desktop* TestSystemActions::desktop(const QString& kind, QString* why)
{
    if (kind != theDesktopKind) {
        // The old desktop goes first, because its destructor clears the process-wide instance that
        // the new one's start() sets.
        theDesktop.reset();
        // Set before the start is tried, so a kind that failed is not started again: its later
        // rows fail at once with the kept theWhy.
        theDesktopKind = kind;
        theDesktop = std::make_unique<Desktop>(kind);
        theStarted = theDesktop->start(&theWhy);
    }
    *why = theWhy;
    return theStarted ? theDesktop.get() : nullptr;
}

// No GUI application is created, so the test needs no display of its own before it starts the
// private server, yet it still has the event loop that the waits and D-Bus need.
QTEST_GUILESS_MAIN(TestSystemActions)
#include "tst_systemactions.moc"
