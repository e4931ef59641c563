// The agents' status icon on a desktop whose tray starts after them: a tray of the test's own
// (the _NET_SYSTEM_TRAY_S0 selection, announced to the root window) is asked to dock the icon's
// window, as a panel would be.

#include "appkit/trayicon/qtfixedsystemtrayicon.h"

#include "xvfbserver.h"

#include <QApplication>
#include <QMenu>
#include <QPixmap>
#include <QtTest>

#include "xeventwindow.h"

#include <X11/Xatom.h>

namespace {
const int kWaitMs = 10000;
const long kRequestDock = 0;

// The smallest system tray: owns the selection, tells the clients, records dock requests.
class TrayStandIn
{
public:
    bool start(const QByteArray& display)
    {
        if (!theWindow.open(display, QRect(0, 0, 1, 1), NoEventMask))
            return false;
        Display* x = theWindow.display();
        const Atom selection = XInternAtom(x, "_NET_SYSTEM_TRAY_S0", False);
        XSetSelectionOwner(x, selection, theWindow.window(), CurrentTime);
        if (XGetSelectionOwner(x, selection) != theWindow.window())
            return false;
        XEvent manager{};
        manager.xclient.type = ClientMessage;
        manager.xclient.window = DefaultRootWindow(x);
        manager.xclient.message_type = XInternAtom(x, "MANAGER", False);
        manager.xclient.format = 32;
        manager.xclient.data.l[0] = CurrentTime;
        manager.xclient.data.l[1] = long(selection);
        manager.xclient.data.l[2] = long(theWindow.window());
        XSendEvent(x, DefaultRootWindow(x), False, StructureNotifyMask, &manager);
        XSync(x, False);
        return true;
    }

    // The window a dock request so far named; 0 while none came.
    Window docked()
    {
        const Atom opcode = XInternAtom(theWindow.display(), "_NET_SYSTEM_TRAY_OPCODE", False);
        for (const XEvent& event : theWindow.drain(ClientMessage)) {
            if (event.xclient.message_type == opcode && event.xclient.data.l[1] == kRequestDock)
                theDocked = Window(event.xclient.data.l[2]);
        }
        return theDocked;
    }

private:
    XEventWindow theWindow;
    Window theDocked = 0;
};

QIcon someIcon()
{
    QPixmap pixmap(22, 22);
    pixmap.fill(Qt::darkCyan);
    return QIcon(pixmap);
}
}

class TestTrayIconDesktop : public QObject
{
    Q_OBJECT
private slots:
    void docksIntoATrayThatComesLater();
};

void TestTrayIconDesktop::docksIntoATrayThatComesLater()
{
    QMenu menu;
    menu.addAction("Quit");
    QtFixedSystemTrayIcon icon;
    icon.setIcon(someIcon());
    icon.setContextMenu(&menu);
    QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
    icon.show();
    QVERIFY(icon.isVisible());
    QVERIFY(!icon.isInSystemTray());
    QCOMPARE(icon.contextMenu(), &menu);

    TrayStandIn tray;
    QVERIFY(tray.start(qgetenv("DISPLAY")));
    // Qt hears of the tray on its own connection: the event loop runs while the tray waits.
    QTRY_VERIFY_WITH_TIMEOUT(tray.docked() != 0, kWaitMs);
    QVERIFY(icon.isInSystemTray());
    QCOMPARE(icon.contextMenu(), &menu);
}

int main(int argc, char** argv)
{
    XvfbServer server(QSize(800, 600));
    if (!server.start()) {
        qWarning("Xvfb: %s", qPrintable(server.error()));
        return 1;
    }
    qputenv("DISPLAY", server.displayName());
    qputenv("QT_QPA_PLATFORM", "xcb");
    // No session bus: the icon is an XEmbed one, as on a desktop without StatusNotifier hosts.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    QApplication application(argc, argv);
    TestTrayIconDesktop test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_trayicondesktop.moc"
