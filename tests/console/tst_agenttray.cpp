// The tray icon against the real daemon: icon and tooltip from the driver's and the devices'
// state, the configuration records (settings changed, driver lost, quit, status messages,
// autoconfiguration, screen mask, calibration requests), the sound files played, device-to-monitor
// binding and touch-interface propagation.

#include "consolefixture.h"

#include "console/agentlauncher.h"
#include "console/mytrayicon.h"
#include "console/notifydialog.h"

#include "platform/pathmapper.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QtTest>


namespace {
// The expected texts further down spell these device numbers out, such as "device=7" among the
// calibration arguments, so a change here has to be made there too.
const unsigned char kFirst = 7;
const unsigned char kSecond = 8;

// Makes a configuration record for device 0. Callers fill in only the fields their kind of record
// needs (level, text, show, calMode) and count on the others being zero: screenMask() delivers a
// record with show untouched as the request to remove the mask.
_PointerEvent configuration(int subKind)
{
    _PointerEvent event = apitest::record(_EventTypeConfiguration, 0);
    event._pe._configEvent.subKind = quint16(subKind);
    return event;
}

// Mapped the same way for making the program in initTestCase() and for comparing it with the
// recorded calls, so both sides name the same path.
QString calibrateProgram()
{
    return PathMapper::map("/Applications/Utilities/VORN Calibrate.app/Contents/MacOS/VORN Calibrate");
}

// The order matters: monitorBinding() joins the two values with a slash and compares them with
// texts such as "2/1", monitor 2 and identified.
QStringList deviceSettings(unsigned char device)
{
    return {ConsoleFixture::get(device, "monitor_number"), ConsoleFixture::get(device, "identified")};
}
}

class TestAgentTray : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    // Qt Test runs the slots in the order they are declared, and all of them share one icon. This
    // one has to come first: it expects an empty menu and an icon that has never been connected,
    // which Polish() and OnConnect() change for good in the tests after it.
    void waitsHiddenForPolish();
    void polishShowsTheProductAndBuildsTheMenu_data();
    void polishShowsTheProductAndBuildsTheMenu();
    void connectTickFollowsTheDevices();
    void statusMessagesAreShown();
    void calibrationRequestsStartTheTool_data();
    void calibrationRequestsStartTheTool();
    void autoconfigurationWaitsForRotations();
    void screenMask();
    void soundRecordsPlayTheirFiles();
    void monitorBinding_data();
    void monitorBinding();
    void touchInterfaceIsHandedOn();
    void aSecondaryAgentFollowsOnlyItsIcon();
    void quitEndsTheEventLoop();
    // Has to stay last: it stops the daemon that the other tests read and write their settings
    // through, and nothing starts it again.
    void driverLossShowsInTheTooltip();

private:
    // Calls the icon directly in the test's own thread, without the daemon or a registration, so a
    // test can check most effects on the very next line. Work that the icon puts off, such as the
    // start after an autoconfiguration record, still needs a wait.
    void deliver(_PointerEvent record) { theIcon->TrayCallback(0, record); }

    std::unique_ptr<ConsoleFixture> theFixture;
    MyTrayIcon* theIcon = nullptr;
};

void TestAgentTray::initTestCase()
{
    Q_INIT_RESOURCE(daemon);
    theFixture.reset(new ConsoleFixture({kFirst, kSecond}));
    // The icon is made before the library opens, as the agent makes it.
    theIcon = MyTrayIcon::Instance();
    QVERIFY2(theFixture->start(), qPrintable(theFixture->error()));
    QVERIFY(ConsoleFixture::makeProgram(calibrateProgram()));
    // The displays lie side by side: the second begins at x = 1440, where the first ends. Together
    // they cover 1440 + 1920 = 3360 by 1080 pixels, the geometry that screenMask() expects.
    theFixture->displays.list = {ConsoleFixture::display(1, "Main", QRect(0, 0, 1440, 900), true),
                                 ConsoleFixture::display(2, "Side", QRect(1440, 0, 1920, 1080))};
}

void TestAgentTray::init()
{
    // The binding and propagation that an earlier test's records scheduled would run amid this
    // test's own: the tests run them by hand.
    theIcon->findChild<QTimer*>("checksTimer")->stop();
    // Settings live in the daemon and outlast a test or a data row; a hide_systemtray_icon left at
    // 1 would hide the icon in the next row as well. The monitorsetup and sound.file settings are
    // not reset here because the tests that use them write or remove them first.
    for (const char* name : {"hide_systemtray_icon", "bundle.customisation", "minimum_notify_level", "appdir.mac",
                             "propagate.touch_interface"})
        ConsoleFixture::remove(0, name);
    for (unsigned char device : {kFirst, kSecond}) {
        for (const char* name : {"monitor_bind.display_name", "identified", "monitor_number", "active_touch_interface",
                                 "private.screen_rotation.angle"})
            ConsoleFixture::remove(device, name);
    }
    QVERIFY(theFixture->drain());
    theFixture->takeSettingsChanges();
}

void TestAgentTray::cleanup()
{
    // Done here and not at the end of the tests that register, because a failed check returns from
    // a test at once. A registration left behind would let the daemon's own records reach the icon
    // amid the records a later test delivers by hand.
    HXApiUnregisterEvent(&MyTrayIcon::_TrayCallback);
}

void TestAgentTray::waitsHiddenForPolish()
{
    // Until the driver is reachable and the icon polished, nothing is in the menu bar.
    QVERIFY(!theIcon->isVisible());
    QCOMPARE(theIcon->toolTip(), QString("No driver connection"));
    QVERIFY(!theIcon->showsConnected());
    QVERIFY(theIcon->menu().menu()->actions().isEmpty());
    QCOMPARE(theIcon->contextMenu(), theIcon->menu().menu());
    // The timer is found by its object name, so renaming it in the icon breaks this test and
    // driverLossShowsInTheTooltip().
    QTimer* tick = theIcon->findChild<QTimer*>("connectTimer");
    QVERIFY(tick);
    QCOMPARE(tick->interval(), 5000);
    QVERIFY(tick->isActive());
}

void TestAgentTray::polishShowsTheProductAndBuildsTheMenu_data()
{
    QTest::addColumn<QString>("hidden");  // hide_systemtray_icon
    QTest::addColumn<QString>("edition"); // bundle.customisation
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QString>("tooltip");

    QTest::newRow("shown") << "" << "" << true << "VORN Daemon";
    QTest::newRow("hidden by the setting") << "1" << "" << false << "VORN Daemon";
    QTest::newRow("a text that is no number shows it") << "yes" << "" << true << "VORN Daemon";
    QTest::newRow("the Skylin edition shows itself even when hidden") << "1" << "peltra_skylin" << true << "Skylin";
}

void TestAgentTray::polishShowsTheProductAndBuildsTheMenu()
{
    QFETCH(QString, hidden);
    QFETCH(QString, edition);
    QFETCH(bool, visible);
    QFETCH(QString, tooltip);
    // An empty column leaves the setting absent, as init() made it, rather than storing an empty
    // text.
    if (!hidden.isEmpty())
        QVERIFY(ConsoleFixture::set(0, "hide_systemtray_icon", hidden));
    if (!edition.isEmpty())
        QVERIFY(ConsoleFixture::set(0, "bundle.customisation", edition));
    theIcon->Polish();
    QCOMPARE(theIcon->isVisible(), visible);
    QCOMPARE(theIcon->toolTip(), tooltip);
    QVERIFY(theIcon->showsConnected());
    // The menu's title does not follow the edition: it is the same in the Skylin row, where the
    // tooltip reads "Skylin".
    QCOMPARE(theIcon->menu().menu()->actions().first()->text(), QString("VORN Daemon"));
    // A settings change brings the setting back into force (the Skylin edition hides now).
    deliver(configuration(_ConfigSettingsChanged));
    // QString::toInt() gives 0 for a text that is no number, so "" and "yes" both expect a visible
    // icon and "1" a hidden one. In the Skylin row the expectation flips from visible after
    // Polish() to hidden here.
    QCOMPARE(theIcon->isVisible(), hidden.toInt() == 0);
}

void TestAgentTray::connectTickFollowsTheDevices()
{
    // Called by hand in place of the five-second timer. The second call below shows that the
    // edition is read anew on a tick: the tooltip changes without another Polish() or a settings
    // record.
    theIcon->OnConnect();
    QVERIFY(theIcon->showsConnected());
    QCOMPARE(theIcon->toolTip(), QString("VORN Daemon"));
    QVERIFY(ConsoleFixture::set(0, "bundle.customisation", "peltra_skylin"));
    theIcon->OnConnect();
    QCOMPARE(theIcon->toolTip(), QString("Skylin"));
}

void TestAgentTray::statusMessagesAreShown()
{
    _PointerEvent status = configuration(_ConfigDeviceStatus);
    status._pe._configEvent.level = 1;
    // The byte e9 is one Latin-1 letter and not valid UTF-8 by itself, so the label only matches
    // if the record's text is read as Latin-1.
    qstrcpy(status._pe._configEvent.text, "Device 7 connected \xe9");
    deliver(status);
    QVERIFY(NotifyDialog::current());
    QCOMPARE(NotifyDialog::current()->findChild<QLabel*>("label_3")->text(), QString::fromLatin1("Device 7 connected \xe9"));
    QVERIFY(theIcon->showsConnected());
    QCOMPARE(theIcon->toolTip(), QString("VORN Daemon"));
    // The current dialog outlives the test unless it is closed, and
    // aSecondaryAgentFollowsOnlyItsIcon() later expects that there is none.
    NotifyDialog::current()->OnClose();
}

void TestAgentTray::calibrationRequestsStartTheTool_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("calibrate a device") << "c" << QStringList{"device=7"};
    QTest::newRow("identify") << "i" << QStringList{"identify"};
    QTest::newRow("a toolbar: the device first") << "t" << QStringList{"device=7", "toolbar=3"};
    // Begins with the same letter as the first row's mode but passes no device, so the mode has to
    // be told apart by more than its first letter.
    QTest::newRow("configure") << "configure" << QStringList();
}

void TestAgentTray::calibrationRequestsStartTheTool()
{
    QFETCH(QString, mode);
    QFETCH(QStringList, arguments);
    // Through the driver: its calibrate request reaches every client as a configuration record.
    QCOMPARE(HXApiRegisterEvent(0, 0, _EventTypeConfiguration, &MyTrayIcon::_TrayCallback), 1);
    // The recorded calls pile up over the whole run, so the tests compare with a count taken
    // beforehand instead of with a fixed number.
    const int before = theFixture->commands.calls().size();
    // Every row passes toolbar 3, yet only mode "t" hands it on to the tool. The record comes back
    // by way of the daemon, hence the wait on the next line.
    QCOMPARE(HXApiCalibrate(kFirst, 3, mode.toLatin1().constData()), 1);
    QTRY_COMPARE_WITH_TIMEOUT(theFixture->commands.calls().size(), before + 1, 10000);
    const RecordingCommandRunner::Call call = theFixture->commands.calls().last();
    QCOMPARE(call.program, calibrateProgram());
    QCOMPARE(call.arguments, arguments);
    QCOMPARE(call.workingFolder, AgentLauncher::programFolder());
}

void TestAgentTray::autoconfigurationWaitsForRotations()
{
    theIcon->Polish(); // fills the rotation cache: both devices at 0
    const int before = theFixture->commands.calls().size();
    deliver(configuration(_ConfigAutoconfigure));
    // The start is delayed by checkDelayMs, so this timeout has to stay longer than that delay.
    QTRY_COMPARE_WITH_TIMEOUT(theFixture->commands.calls().size(), before + 1, 5000);
    QCOMPARE(theFixture->commands.calls().last().program, calibrateProgram());
    QVERIFY(theFixture->commands.calls().last().arguments.isEmpty());

    // Without the delay the start would come with the next pass of the event loop.
    const int delay = MyTrayIcon::checkDelayMs;
    MyTrayIcon::checkDelayMs = 0;
    // A rotation announced by the same record: nothing starts; the next record starts the tool.
    QVERIFY(ConsoleFixture::set(kSecond, "private.screen_rotation.angle", "90"));
    // The cache still holds angle 0 for the second device while the setting now says 90, so this
    // record finds a rotation and starts nothing. It also brings the cache up to date, which is
    // why the same record delivered again below does start the tool.
    deliver(configuration(_ConfigAutoconfigure));
    // Two passes: with a delay of 0 the check falls due in the first, and a start it queued would
    // run in the second. Without them the unchanged count would prove nothing.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(theFixture->commands.calls().size(), before + 1);
    deliver(configuration(_ConfigAutoconfigure));
    QTRY_COMPARE_WITH_TIMEOUT(theFixture->commands.calls().size(), before + 2, 5000);
    // The delay is static and so applies to every later test in this process.
    MyTrayIcon::checkDelayMs = delay;
}

void TestAgentTray::screenMask()
{
    // Away from the origin, so that the pointer's position checked below can only come from
    // showing the mask.
    QCursor::setPos(300, 400);
    _PointerEvent remove = configuration(_ConfigScreenMask);
    deliver(remove);
    QVERIFY(!theIcon->screenMask());

    _PointerEvent show = configuration(_ConfigScreenMask);
    show._pe._configEvent.show = 1;
    deliver(show);
    QWidget* mask = theIcon->screenMask();
    QVERIFY(mask);
    QVERIFY(mask->isVisible());
    QCOMPARE(mask->geometry(), QRect(0, 0, 3360, 1080));
    // In steps of 1/255 the value 0.01 becomes 2/255 = 0.0078 or 3/255 = 0.0118; both lie within
    // the tolerance, whichever way it is rounded.
    QVERIFY(qAbs(mask->windowOpacity() - 0.01) < 0.005); // kept in 1/255 steps
    QVERIFY(mask->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(mask->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(mask->windowType(), Qt::Tool);
    // While a mask is shown the pointer is at the origin of the primary display.
    QCOMPARE(QCursor::pos(), QPoint(0, 0));
    // A second request while a mask is up must still leave one, and a single removal must then be
    // enough to clear it.
    deliver(show);
    QVERIFY(theIcon->screenMask() && theIcon->screenMask() != nullptr);
    deliver(remove);
    QVERIFY(!theIcon->screenMask());
}

void TestAgentTray::soundRecordsPlayTheirFiles()
{
    QVERIFY(ConsoleFixture::set(0, "sound.file.3", "<app>sounds/click.wav"));
    ConsoleFixture::remove(0, "sound.file.4");
    theFixture->sounds.played.clear();
    _PointerEvent sound = apitest::record(_EventTypeSound, kFirst);
    sound._pe._soundEvent.sound = 3;
    deliver(sound);
    // The icon remembers the path with "<app>" expanded but not yet mapped; the mapping is applied
    // on the way to the player, which therefore receives a different text.
    QCOMPARE(theIcon->soundFiles().value(3), QString("/Library/Preferences/vorn/sounds/click.wav"));
    const QString click = PathMapper::map("/Library/Preferences/vorn/sounds/click.wav");
    QCOMPARE(theFixture->sounds.played, QStringList{click});
    // A number seen before reads no setting, and plays again.
    QVERIFY(ConsoleFixture::set(0, "sound.file.3", "other.wav"));
    deliver(sound);
    QCOMPARE(theIcon->soundFiles().value(3), QString("/Library/Preferences/vorn/sounds/click.wav"));
    QCOMPARE(theFixture->sounds.played, QStringList({click, click}));
    // A number without a file plays nothing.
    sound._pe._soundEvent.sound = 4;
    deliver(sound);
    // The default "none" tells two cases apart: an empty result means that number 4 was remembered
    // as having no file, while a number never looked up would give "none".
    QCOMPARE(theIcon->soundFiles().value(4, "none"), QString());
    QCOMPARE(theFixture->sounds.played.size(), 2);
}

void TestAgentTray::monitorBinding_data()
{
    QTest::addColumn<QStringList>("names");    // monitorsetupname-1, -2, ... (their count is monitorsetupcount)
    QTest::addColumn<QString>("metrics");
    QTest::addColumn<QStringList>("binds");    // monitor_bind.display_name of devices 7 and 8
    // "monitor_number/identified" of devices 7 and 8 ("": the controller's 0/0)
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<int>("writes");

    // Fields come in fours: left, top, bottom, right, with inclusive edges. The first four belong
    // to no numbered monitor; monitor 1 is the second group and monitor 2 the third. So
    // 1440:0:1079:3359 makes monitor 2 3359 - 1440 + 1 = 1920 wide and 1079 - 0 + 1 = 1080 high.
    // The trailing 0:0 is an incomplete group.
    const QString twoScreens = "0:0:899:1439:0:0:899:1439:1440:0:1079:3359:0:0:";
    const QString sameSize = "0:0:1079:1919:0:0:1079:1919:1920:0:1079:3839:";
    // A name matches as a part of the monitor's name, whatever the case: "lg" finds "LG 27UL".
    // Device 8 has no binding at all and is left alone, unlike a device whose list holds an empty
    // entry.
    QTest::newRow("by name") << QStringList{"Dell U2410", "LG 27UL"} << twoScreens << QStringList{"lg", ""}
                             << QStringList{"", ""} << QStringList{"2/1", "0/0"} << 2;
    // The semicolon separates entries. "benq" matches neither name, and the empty entry behind it
    // takes any free monitor; device 8 is identified on monitor 1, so device 7 gets monitor 2.
    QTest::newRow("an empty entry takes the first monitor nobody identified")
        << QStringList{"Dell", "LG"} << twoScreens << QStringList{"benq;", ""} << QStringList{"", "1/1"}
        << QStringList{"2/1", "1/1"} << 2;
    QTest::newRow("by size") << QStringList{"Dell", "LG"} << twoScreens << QStringList{"1920x1080", ""}
                             << QStringList{"", ""} << QStringList{"2/1", "0/0"} << 2;
    QTest::newRow("a size with a blank never matches") << QStringList{"Dell", "LG"} << twoScreens
                                                       << QStringList{" 1920x1080", ""} << QStringList{"", ""}
                                                       << QStringList{"0/0", "0/0"} << 0;
    QTest::newRow("bound already: nothing written") << QStringList{"Dell", "LG"} << twoScreens << QStringList{"lg", ""}
                                                    << QStringList{"2/1", ""} << QStringList{"2/1", "0/0"} << 0;
    // Both settings are written even though the monitor number stays 2, hence two writes and not
    // one.
    QTest::newRow("on the monitor but not identified") << QStringList{"Dell", "LG"} << twoScreens << QStringList{"lg", ""}
                                                       << QStringList{"2/0", ""} << QStringList{"2/1", "0/0"} << 2;
    QTest::newRow("two of the size: the higher number") << QStringList{"A", "B"} << sameSize
                                                        << QStringList{"1920x1080", ""} << QStringList{"", ""}
                                                        << QStringList{"2/1", "0/0"} << 2;
    QTest::newRow("two names hold it: the lower number") << QStringList{"Dell A", "Dell B"} << sameSize
                                                         << QStringList{"dell", ""} << QStringList{"", ""}
                                                         << QStringList{"1/1", "0/0"} << 2;
    QTest::newRow("an identified device stays where it is") << QStringList{"Dell A", "Dell B"} << sameSize
                                                            << QStringList{"dell", ""} << QStringList{"1/1", ""}
                                                            << QStringList{"1/1", "0/0"} << 0;
    QTest::newRow("a monitor another device holds is passed over")
        << QStringList{"Dell A", "Dell B"} << sameSize << QStringList{"dell", "dell"} << QStringList{"", "1/1"}
        << QStringList{"2/1", "1/1"} << 2;
    // The second group is complete and gives monitor 1 as 1440x900; monitor 2 has only the fields
    // 1440:0. The entry 1920x1080 therefore finds nothing and the next entry, 1440x900, binds
    // monitor 1.
    QTest::newRow("monitors without four fields are not compared by size")
        << QStringList{"A", "B"} << "0:0:899:1439:0:0:899:1439:1440:0" << QStringList{"1920x1080;1440x900", ""}
        << QStringList{"", ""} << QStringList{"1/1", "0/0"} << 2;
}

void TestAgentTray::monitorBinding()
{
    QFETCH(QStringList, names);
    QFETCH(QString, metrics);
    QFETCH(QStringList, binds);
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QFETCH(int, writes);
    QVERIFY(ConsoleFixture::set(0, "monitorsetupcount", QString::number(names.size())));
    for (int i = 0; i < names.size(); ++i)
        QVERIFY(ConsoleFixture::set(0, QString("monitorsetupname-%1").arg(i + 1), names.at(i)));
    QVERIFY(ConsoleFixture::set(0, "monitorsetupmetrics", metrics));
    const unsigned char devices[] = {kFirst, kSecond};
    for (int i = 0; i < 2; ++i) {
        if (!binds.at(i).isEmpty())
            QVERIFY(ConsoleFixture::set(devices[i], "monitor_bind.display_name", binds.at(i)));
        if (!before.at(i).isEmpty()) {
            QVERIFY(ConsoleFixture::set(devices[i], "monitor_number", before.at(i).section('/', 0, 0)));
            QVERIFY(ConsoleFixture::set(devices[i], "identified", before.at(i).section('/', 1, 1)));
        }
    }
    // The settings written above count as changes as well. They are waited for and taken off the
    // count here, so that the number compared below holds only what OnMonitorBind() wrote.
    QVERIFY(theFixture->drain());
    theFixture->takeSettingsChanges();

    theIcon->OnMonitorBind();
    QVERIFY(theFixture->drain());
    QCOMPARE(theFixture->takeSettingsChanges(), writes);
    for (int i = 0; i < 2; ++i)
        QCOMPARE(deviceSettings(devices[i]).join('/'), after.at(i));
    // Once bound, a second run changes nothing.
    theIcon->OnMonitorBind();
    QVERIFY(theFixture->drain());
    QCOMPARE(theFixture->takeSettingsChanges(), 0);
}

void TestAgentTray::touchInterfaceIsHandedOn()
{
    QVERIFY(ConsoleFixture::set(kSecond, "active_touch_interface", "simpletouch_cg"));
    // The first run, with propagate.touch_interface absent, must leave the first device without an
    // interface; only the setting makes the second run copy the one that the second device has.
    theIcon->OnCheckNewDevice();
    QCOMPARE(ConsoleFixture::get(kFirst, "active_touch_interface"), QString());
    QVERIFY(ConsoleFixture::set(0, "propagate.touch_interface", "1"));
    theIcon->OnCheckNewDevice();
    QCOMPARE(ConsoleFixture::get(kFirst, "active_touch_interface"), QString("simpletouch_cg"));
    QCOMPARE(ConsoleFixture::get(kSecond, "active_touch_interface"), QString("simpletouch_cg"));
}

void TestAgentTray::aSecondaryAgentFollowsOnlyItsIcon()
{
    // The three records that follow are ones the earlier tests show a primary agent acting on, so
    // only this flag can account for nothing happening.
    theIcon->setSecondary(true);
    const int before = theFixture->commands.calls().size();
    _PointerEvent calibrate = configuration(_ConfigCalibrate);
    calibrate._pe._configEvent.calMode = 'i';
    deliver(calibrate);
    _PointerEvent status = configuration(_ConfigDeviceStatus);
    qstrcpy(status._pe._configEvent.text, "for the primary agent");
    deliver(status);
    _PointerEvent mask = configuration(_ConfigScreenMask);
    mask._pe._configEvent.show = 1;
    deliver(mask);
    QCOMPARE(theFixture->commands.calls().size(), before);
    QVERIFY(!NotifyDialog::current());
    QVERIFY(!theIcon->screenMask());
    // Its own icon follows the connection.
    theIcon->OnConnect();
    deliver(configuration(_ConfigDriverDisconnected));
    QCOMPARE(theIcon->toolTip(), QString("No driver connection"));
    // The icon is shared, so the flag must not carry over into the tests that follow.
    theIcon->setSecondary(false);
}

void TestAgentTray::quitEndsTheEventLoop()
{
    // Shown first, so that the check at the end proves that quitting hid the icon.
    theIcon->show();
    QEventLoop loop;
    // Delivered from inside the loop: a quit that came before exec() would find no running loop to
    // end.
    QTimer::singleShot(0, this, [this] { deliver(configuration(_ConfigUtilsUnload)); });
    QTimer guard;
    guard.setSingleShot(true);
    // If the record does not end the loop, the guard does so after ten seconds with code 7, and
    // the comparison with 0 fails instead of the test hanging.
    connect(&guard, &QTimer::timeout, &loop, [&loop] { loop.exit(7); });
    guard.start(10000);
    QCOMPARE(loop.exec(), 0);
    QVERIFY(!theIcon->isVisible());
}

void TestAgentTray::driverLossShowsInTheTooltip()
{
    // The 5 s connect tick turns "No driver connection" into "No devices connected": one that
    // falls due while the daemon stops would hide the record's tooltip. The test ticks by hand.
    QTimer* tick = theIcon->findChild<QTimer*>("connectTimer");
    QVERIFY(tick);
    tick->stop();
    // Registered with the library because the loss has to be reported by the library itself here;
    // the other test of a lost driver delivers that record by hand.
    QCOMPARE(HXApiRegisterEvent(0, 0, _EventTypeConfiguration, &MyTrayIcon::_TrayCallback), 1);
    theIcon->OnConnect();
    QVERIFY(theIcon->showsConnected());
    QVERIFY(theFixture->daemon().stop());
    QTRY_COMPARE_WITH_TIMEOUT(theIcon->toolTip(), QString("No driver connection"), 10000);
    QVERIFY(!theIcon->showsConnected());
    // The tick asks for devices only: none answers.
    theIcon->OnConnect();
    QCOMPARE(theIcon->toolTip(), QString("No devices connected"));
    QVERIFY(!theIcon->showsConnected());
    tick->start();
}

QTEST_MAIN(TestAgentTray)
#include "tst_agenttray.moc"
