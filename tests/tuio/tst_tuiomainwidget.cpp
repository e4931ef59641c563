// The TUIO app's controller against a driver of the test's making (fakevornapi): the start and
// its failure, the first connection's set-up, the tray menu and its status line, the icon that
// "tuio show icon" hides only while connected, the settings window (from the driver's signal,
// from the app's activation, cancelled and accepted), the session notices and the shutdown.

#include "fakevornapi.h"
#include "screenshot.h"
#include "tuioplatformfakes.h"
#include "tuioreceiver.h"

#include "vorn-tuio/app/changehistorywindow.h"
#include "vorn-tuio/app/qmainwidget.h"
#include "vorn-tuio/app/settingsdialog.h"
#include "vorn-tuio/driverlink.h"
#include "vorn-tuio/touchrouting.h"
#include "vorn-tuio/tuiocore.h"
#include "vorn-tuio/tuioprefs.h"

#include "appkit/trayicon/qtfixedsystemtrayicon.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>


using fakeapi::FakeDriver;
using namespace tuiotest;
using namespace vorntuio;

namespace {
// What a server sends when it is made and when it is destroyed.
const QStringList kServerPair{"/tuio/2Dcur -1", "/tuio/2Dobj -1"};

// The profile and frame number of each datagram.
QStringList frames(const QList<TuioDatagram>& datagrams)
{
    QStringList found;
    for (const TuioDatagram& datagram : datagrams)
        found << datagram.profile() + ' ' + QString::number(datagram.fseq());
    return found;
}

// The datagrams that start or stop a server (frame number -1), in order.
QStringList startsAndStops(const QList<TuioDatagram>& datagrams)
{
    return frames(datagrams).filter(QRegularExpression(" -1$"));
}

bool showsIcon(const QtFixedSystemTrayIcon& icon, const QString& resource)
{
    const QList<QPixmap> images = icon.imageRepresentations();
    return !images.isEmpty() &&
           images.first().toImage().convertToFormat(QImage::Format_ARGB32) ==
               QImage(resource).convertToFormat(QImage::Format_ARGB32);
}

// The app against the fake driver with one device, its global target a receiver of the test,
// the controller made and started but not connected.
struct AppFixture : TuioPlatformFakes
{
    TuioReceiver receiver;
    std::unique_ptr<TuioCore> core;
    QMainWidget* widget = nullptr;
    bool shutDown = false;

    explicit AppFixture(const QByteArray& version = "06.00.465")
    {
        FakeDriver& driver = FakeDriver::instance();
        driver.reset();
        driver.setApiVersion(version);
        driver.setDevices({3}, {3});
        driver.setSetting(0, kTuioPort, QString::number(receiver.port()));
        core = std::make_unique<TuioCore>();
        widget = QMainWidget::instance();
    }
    ~AppFixture()
    {
        if (!shutDown)
            widget->shutDown();
        QMainWidget::destroyInstance();
        core.reset();
        clearPrefOverrides();
    }

    // Started and connected as the library reports it.
    bool startAndConnect()
    {
        return widget->start() &&
               QTest::qWaitFor([] { return FakeDriver::instance().lifecycleCalls().contains("HXApiOpen"); }, 5000) &&
               connect();
    }
    bool connect()
    {
        FakeDriver::instance().deliverConfiguration(_ConfigDriverConnected);
        return QTest::qWaitFor([this] { return widget->isSetUpDone() && core->driverLink().isVORNConnected(); },
                               5000);
    }
    bool disconnect()
    {
        FakeDriver::instance().deliverConfiguration(_ConfigDriverDisconnected);
        return QTest::qWaitFor([this] { return !core->driverLink().isVORNConnected(); }, 5000);
    }
    // Returns once the driver thread and then this thread's queue have handled every record
    // delivered before.
    void settle()
    {
        QMetaObject::invokeMethod(&core->driverLink().worker(), [] {}, Qt::BlockingQueuedConnection);
        QCoreApplication::processEvents();
    }
    QTimer* timer(const char* name) const { return widget->findChild<QTimer*>(QLatin1String(name)); }
    QtFixedSystemTrayIcon& icon() const { return *widget->trayIcon(); }
};
}

class TestTuioMainWidget : public QObject
{
    Q_OBJECT
private slots:
    void startFailsOnAnOldDriver();
    void firstConnectionSetsUpOnce();
    void trayMenu();
    void iconHiddenOnlyWhileConnected_data();
    void iconHiddenOnlyWhileConnected();
    void settingsWindowFromTheDriversSignal();
    void settingsWindowCancelledAndAccepted();
    void activationOpensTheSettingsWindow();
    void sessionNoticesDeactivateAndActivate();
    void shutDownEndsWithTheStopPair();
};

void TestTuioMainWidget::startFailsOnAnOldDriver()
{
    AppFixture f("05.01.1395");
    QTimer closer;
    connect(&closer, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->buttons().value(0)->click();
    });
    closer.start(20);
    QTest::ignoreMessage(QtDebugMsg, "Failed to connect to the VORN! exiting...");
    QVERIFY(!f.widget->start());
    // Nothing was started: no driver thread, no connection asked for, no icon.
    QVERIFY(!f.core->driverLink().isThreadRunning());
    QCoreApplication::processEvents();
    QVERIFY(FakeDriver::instance().lifecycleCalls().isEmpty());
    QVERIFY(!f.widget->trayIcon());
    QVERIFY(!f.timer("driverStateTimer"));
}

void TestTuioMainWidget::firstConnectionSetsUpOnce()
{
    AppFixture f;
    QVERIFY(f.widget->start());
    QVERIFY(f.timer("driverStateTimer")->isActive());
    QCOMPARE(f.timer("driverStateTimer")->interval(), 2000);
    QVERIFY(!f.widget->isSetUpDone());
    QVERIFY(!f.icon().isVisible());
    QTRY_VERIFY(FakeDriver::instance().lifecycleCalls().contains("HXApiOpen"));
    QVERIFY(f.connect());

    QVERIFY(f.widget->isFrameThreadRunning());
    QVERIFY(f.timer("frontProcessTimer")->isActive());
    QCOMPARE(f.timer("frontProcessTimer")->interval(), 1000);
    QVERIFY(f.receiver.waitForCount(2));
    QCOMPARE(startsAndStops(f.receiver.drain(0)), kServerPair);
    QTRY_VERIFY(f.icon().isVisible());
    QVERIFY(showsIcon(f.icon(), ":/mac/icon-mac.png"));
    // The connection's refresh came first: the icon timer has nothing left to do.
    QVERIFY(!f.timer("iconTimer")->isActive());

    // While connected the driver-state check pushes mouse emulation again.
    FakeDriver::instance().clearMousePortCalls();
    f.widget->checkVORNState();
    QCOMPARE(FakeDriver::instance().mousePortCalls(), (QList<QPair<unsigned char, unsigned short>>{{3, 1}}));

    // The library's reconnection: the icon follows, nothing is set up a second time.
    const int sent = f.receiver.count();
    QVERIFY(f.disconnect());
    QTRY_VERIFY(showsIcon(f.icon(), ":/mac/icon-mac-no-connection.png"));
    QVERIFY(f.connect());
    QTRY_VERIFY(showsIcon(f.icon(), ":/mac/icon-mac.png"));
    QCOMPARE(startsAndStops(f.receiver.drain(sent)), QStringList());
    QCOMPARE(f.widget->findChildren<QTimer*>("frontProcessTimer").size(), 1);
    QCOMPARE(FakeDriver::instance().lifecycleCalls().count("HXApiOpen"), 1);
}

void TestTuioMainWidget::trayMenu()
{
    AppFixture f;
    QVERIFY(f.widget->start());
    QMenu& menu = *f.widget->trayMenu();
    QCOMPARE(f.icon().contextMenu(), &menu);
    QStringList texts;
    QList<bool> enabled;
    for (QAction* action : menu.actions()) {
        texts << (action->isSeparator() ? QStringLiteral("--") : action->text());
        enabled << action->isEnabled();
    }
    QCOMPARE(texts, (QStringList{"VORN TUIO", "TUIO server not running", "--", "&Settings...", "&Change History"}));
    // Settings only while connected.
    QCOMPARE(enabled, (QList<bool>{false, false, true, false, true}));
    QAction* status = menu.actions().at(1);
    QAction* settings = menu.actions().at(3);

    QTRY_VERIFY(FakeDriver::instance().lifecycleCalls().contains("HXApiOpen"));
    QVERIFY(f.connect());
    QTRY_VERIFY(settings->isEnabled());
    // The status line is read when the menu opens.
    QCOMPARE(status->text(), QString("TUIO server not running"));
    f.widget->trayIconActivated(QSystemTrayIcon::Context);
    QVERIFY(!menu.isVisible());
    f.widget->trayIconActivated(QSystemTrayIcon::Trigger);
    QVERIFY(menu.isVisible());
    QCOMPARE(status->text(), QString("TUIO Server running on 127.0.0.1:%1").arg(f.receiver.port()));
    QVERIFY(!saveScreenshot(menu, "tuio-traymenu").isEmpty());
    menu.hide();

    f.widget->showChangeHistoryWindow();
    ChangeHistoryWindow* history = f.widget->changeHistoryWindow();
    QVERIFY(history && history->isVisible());
    QCOMPARE(history->windowTitle(), QString("VORN TUIO Change History"));
    history->close();
    f.widget->showChangeHistoryWindow();
    QCOMPARE(f.widget->changeHistoryWindow(), history);
    QVERIFY(history->isVisible());

    QVERIFY(f.disconnect());
    QTRY_VERIFY(!settings->isEnabled());
}

void TestTuioMainWidget::iconHiddenOnlyWhileConnected_data()
{
    QTest::addColumn<QString>("stored");   // "tuio show icon" in the driver; "" none
    QTest::addColumn<QString>("override"); // "-i", "-I" or ""
    QTest::addColumn<bool>("whileConnected");

    QTest::newRow("default") << "" << "" << true;
    QTest::newRow("-i") << "" << "-i" << false;
    QTest::newRow("stored off") << "0" << "" << false;
    QTest::newRow("stored off, -I") << "0" << "-I" << true;
}

void TestTuioMainWidget::iconHiddenOnlyWhileConnected()
{
    QFETCH(QString, stored);
    QFETCH(QString, override);
    QFETCH(bool, whileConnected);

    AppFixture f;
    if (!stored.isEmpty())
        FakeDriver::instance().setSetting(0, kTuioShowIcon, stored);
    if (!override.isEmpty())
        setPrefOverride(kTuioShowIcon, override == "-I");
    QVERIFY(f.widget->start());
    // Hidden until the first refresh, which without a connection shows it whatever the setting.
    QVERIFY(!f.icon().isVisible());
    QTimer* iconTimer = f.timer("iconTimer");
    QVERIFY(iconTimer->isActive() && iconTimer->isSingleShot());
    QCOMPARE(iconTimer->interval(), 3000);
    iconTimer->start(0);
    QTRY_VERIFY(f.icon().isVisible());
    QVERIFY(showsIcon(f.icon(), ":/mac/icon-mac-no-connection.png"));

    QTRY_VERIFY(FakeDriver::instance().lifecycleCalls().contains("HXApiOpen"));
    QVERIFY(f.connect());
    f.settle();
    QCOMPARE(f.icon().isVisible(), whileConnected);
    QVERIFY(showsIcon(f.icon(), ":/mac/icon-mac.png"));
    QVERIFY(f.disconnect());
    f.settle();
    QVERIFY(f.icon().isVisible());
    QVERIFY(showsIcon(f.icon(), ":/mac/icon-mac-no-connection.png"));
    QVERIFY(f.connect());
    f.settle();
    QCOMPARE(f.icon().isVisible(), whileConnected);
}

void TestTuioMainWidget::settingsWindowFromTheDriversSignal()
{
    AppFixture f;
    QVERIFY(f.widget->start());
    QTRY_VERIFY(FakeDriver::instance().lifecycleCalls().contains("HXApiOpen"));
    // Another instance started before the connection is up: a warning only.
    QTest::ignoreMessage(QtWarningMsg, "Cannot show settings dialog when there is no connection to the VORN");
    FakeDriver::instance().deliverConfiguration(_ConfigSignalProgram);
    f.settle();
    QVERIFY(!f.widget->settingsDialog());

    QVERIFY(f.connect());
    FakeDriver::instance().deliverConfiguration(_ConfigSignalProgram);
    QTRY_VERIFY(f.widget->settingsDialog() && f.widget->settingsDialog()->isVisible());
    SettingsDialog* dialog = f.widget->settingsDialog();
    QCOMPARE(dialog->windowTitle(), QString("VORN TUIO Settings"));
    QVERIFY(!dialog->isModal());
    // Asked again, the open window is the one shown.
    FakeDriver::instance().deliverConfiguration(_ConfigSignalProgram);
    f.settle();
    QCOMPARE(f.widget->settingsDialog(), dialog);

    // The open window follows the connection.
    QVERIFY(f.disconnect());
    QTRY_VERIFY(!dialog->isEnabled());
    QVERIFY(f.connect());
    QTRY_VERIFY(dialog->isEnabled());
}

void TestTuioMainWidget::settingsWindowCancelledAndAccepted()
{
    AppFixture f;
    QVERIFY(f.startAndConnect());
    QVERIFY(f.receiver.waitForCount(2));
    auto buttonOf = [&](QDialogButtonBox::StandardButton which) {
        return f.widget->settingsDialog()->findChild<QDialogButtonBox*>("buttonBox")->button(which);
    };

    f.widget->showSettingsWindow();
    QPointer<SettingsDialog> cancelled = f.widget->settingsDialog();
    int from = f.receiver.count();
    FakeDriver::instance().clearMousePortCalls();
    buttonOf(QDialogButtonBox::Cancel)->click();
    QVERIFY(!f.widget->settingsDialog());
    QTRY_VERIFY(!cancelled);
    QCOMPARE(startsAndStops(f.receiver.drain(from)), QStringList());
    QVERIFY(FakeDriver::instance().mousePortCalls().isEmpty());

    // Accepted: the servers restart on the target now stored, mouse emulation is read again.
    TuioReceiver moved;
    FakeDriver::instance().setSetting(0, kTuioPort, QString::number(moved.port()));
    FakeDriver::instance().setSetting(0, kTuioMouseEmulation, "0");
    f.widget->showSettingsWindow();
    QVERIFY(f.widget->settingsDialog() && f.widget->settingsDialog()->isVisible());
    from = f.receiver.count();
    buttonOf(QDialogButtonBox::Ok)->click();
    QCOMPARE(startsAndStops(f.receiver.drain(from)), kServerPair);
    QCOMPARE(startsAndStops(moved.drain(0)), kServerPair);
    QCOMPARE(FakeDriver::instance().mousePortCalls().value(0), (QPair<unsigned char, unsigned short>(3, 0)));
    QVERIFY(!f.widget->settingsDialog());
}

void TestTuioMainWidget::activationOpensTheSettingsWindow()
{
    AppFixture f;
    QVERIFY(f.startAndConnect());
    QTimer* activation = f.timer("activationTimer");
    QVERIFY(activation->isSingleShot());
    QCOMPARE(activation->interval(), 250);

    // Within the first seconds after start, and for the other states, nothing.
    f.widget->applicationStateChanged(Qt::ApplicationActive);
    QVERIFY(!activation->isActive());
    f.widget->setActivationGraceMs(0);
    f.widget->applicationStateChanged(Qt::ApplicationInactive);
    QVERIFY(!activation->isActive());

    f.widget->applicationStateChanged(Qt::ApplicationActive);
    QVERIFY(activation->isActive());
    QTRY_VERIFY(f.widget->settingsDialog() && f.widget->settingsDialog()->isVisible());

    // With one of its windows open, the activation stops a pending opening.
    f.widget->settingsDialog()->reject();
    f.widget->showChangeHistoryWindow();
    activation->start();
    f.widget->applicationStateChanged(Qt::ApplicationActive);
    QVERIFY(!activation->isActive());
    // A timer that fires with a window open opens nothing either.
    f.widget->appActivationTimerCallback();
    QVERIFY(!f.widget->settingsDialog());
}

void TestTuioMainWidget::sessionNoticesDeactivateAndActivate()
{
    AppFixture f;
    FakeDriver::instance().setSetting(0, kTuioMouseEmulation, "0");
    QVERIFY(f.startAndConnect());
    QVERIFY(f.receiver.waitForCount(2));

    int from = f.receiver.count();
    FakeDriver::instance().clearMousePortCalls();
    QTest::ignoreMessage(QtDebugMsg, "User session resigned active");
    QTest::ignoreMessage(QtDebugMsg, "Deactivating...");
    Workspace::postSessionNotice(false);
    QTRY_COMPARE(f.core->routing().statusText(), QString("TUIO server not running"));
    QCOMPARE(startsAndStops(f.receiver.drain(from)), kServerPair);
    // Deactivated, the driver posts touches as mouse events again.
    QCOMPARE(FakeDriver::instance().mousePortCalls().last(), (QPair<unsigned char, unsigned short>(3, 1)));

    from = f.receiver.count();
    QTest::ignoreMessage(QtDebugMsg, "User session became active");
    QTest::ignoreMessage(QtDebugMsg, "Activating...");
    Workspace::postSessionNotice(true);
    QTRY_COMPARE(f.core->routing().statusText(), QString("TUIO Server running on 127.0.0.1:%1").arg(f.receiver.port()));
    QCOMPARE(startsAndStops(f.receiver.drain(from)), kServerPair);
    QCOMPARE(FakeDriver::instance().mousePortCalls().last(), (QPair<unsigned char, unsigned short>(3, 0)));
}

void TestTuioMainWidget::shutDownEndsWithTheStopPair()
{
    AppFixture f;
    FakeDriver::instance().setSetting(0, kTuioMouseEmulation, "0");
    QVERIFY(f.startAndConnect());
    QVERIFY(f.receiver.waitForCount(2));
    FakeDriver::instance().clearMousePortCalls();

    f.shutDown = true;
    f.widget->shutDown();
    QVERIFY(!f.widget->isFrameThreadRunning());
    QVERIFY(!f.core->driverLink().isThreadRunning());
    QVERIFY(FakeDriver::instance().lifecycleCalls().contains("HXApiClose"));
    QCOMPARE(FakeDriver::instance().mousePortCalls(), (QList<QPair<unsigned char, unsigned short>>{{3, 1}}));
    // The stop pair is the last the receiver gets: the frame thread ended before it.
    const QStringList sent = frames(f.receiver.drain(0));
    QCOMPARE(sent.mid(sent.size() - 2), kServerPair);
    QCOMPARE(f.core->routing().statusText(), QString("TUIO server not running"));
}

QTEST_MAIN(TestTuioMainWidget)
#include "tst_tuiomainwidget.moc"
