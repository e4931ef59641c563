// The gestures app's controller in-process on a driver of the test's making: the connection and
// its one-time set-up, the five interface states, the menu-bar menu and its entries' states, the
// enable question and the interface modes, the profiles, the TUIO input following its settings,
// the settings changes reaching the open preferences window and the activation rule.

#include "dialogfakes.h"
#include "fakedriver.h"
#include "platformfakes.h"
#include "udpports.h"

#include "../tuio/tuiosender.h"

#include "vorn-gestures/app/appgestureshell.h"
#include "vorn-gestures/app/profileconfirmationdialog.h"
#include "vorn-gestures/app/qmainwidget.h"
#include "vorn-gestures/app/settingswindownoactions.h"
#include "vorn-gestures/input/tuioinput.h"
#include "vorn-gestures/input/vornlink.h"
#include "vorn-gestures/services/cursorhiding.h"
#include "vorn-gestures/services/gesturepreferences.h"
#include "vorn-gestures/services/mainthreadtasks.h"
#include "vorn-gestures/services/preferencecache.h"

#include "appkit/trayicon/qtfixedsystemtrayicon.h"
#include "platform/pathmapper.h"
#include "platform/workspace.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <cstring>
#include <thread>

using namespace vorngestures;

namespace {
// The longest a wait may take, in milliseconds. A wait ends as soon as its condition holds, so
// only a failing one uses the full five seconds.
constexpr int kTimeoutMs = 5000;

// Writes a gesture setting as if the driver already held it: "press time" is stored as "gesture
// press time". The caches are cleared too, since preferences read earlier would otherwise keep
// their old values. Tests pass a null string to end their override.
void setGesture(const char* name, const QString& value)
{
    fakedriver::setSetting(0, QStringLiteral("gesture ") + QLatin1String(name), value);
    clearCaches();
}

// Reads the value from the driver itself rather than through the app's cached preferences, so a
// check on it proves what was really written.
QString gestureSetting(const char* name)
{
    return fakedriver::driver().setting(0, QStringLiteral("gesture ") + QLatin1String(name));
}

// Separators become "-", so one list comparison covers texts, order and grouping. Entries that are
// present but hidden are listed as well.
QStringList entryTexts(QMenu* menu)
{
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

// All tests share this one controller, so whatever a test leaves switched or open is what the next
// one starts with.
QMainWidget* controller()
{
    return QMainWidget::instance();
}

// Hands the app a configuration event through its own driver callback. Besides connecting, it also
// reports changed settings, depending on the sub-kind. The record is zeroed first so that fields
// not set here have a defined value.
void connectDriver(int subKind)
{
    _PointerEvent record;
    std::memset(&record, 0, sizeof record);
    record.type = _EventTypeConfiguration;
    record._pe._configEvent.subKind = quint16(subKind);
    HXConfigurationEventCallback(0, &record);
}
} // namespace

// The tests build on each other and run in the order the slots are declared: the disconnected menu
// has to be checked before connectingInitialisesOnce, and the later tests need the connection that
// one makes. A new test should put back the settings it changes.
class TestGesturesAppController : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void theMenuWhileDisconnected();
    void connectingInitialisesOnce();
    void theMenuWhileConnected();
    void interfaceStates();
    void touchesFollowTheirSettings();
    void answeringNoKeepsGesturesEnabled();
    void interfaceModesWriteBothSettings_data();
    void interfaceModesWriteBothSettings();
    void profilesAreListedByName();
    void aConfirmedProfileIsImported();
    void aProfileImportsOffTheWindowThread();
    void tuioFollowsItsSettings();
    void settingsChangesReachTheOpenWindow();
    void theActivationRule();
    void anActivatedApplicationGetsTheCursorHiddenAgain();
    void pressRequestsFromAnotherThread();

private:
    AppGestureShell theShell;
    // Answers and records every dialog the controller runs, so no test waits for a user.
    AnsweringDialogRunner theDialogs;
    FakeDisplayList theDisplays;
    // Declared after theDisplays because it takes that member's address; members are destroyed in
    // reverse order, so the guard also goes before the fake it points to.
    ScopedPlatformFake<DisplayList> theDisplayGuard{&theDisplays};
    QTemporaryDir theRoot;
    // Receives the exit codes the startup checks would otherwise end the process with.
    QList<int> theExits;
    // Counts how often event posting was started, which is how the one-time set-up is proved.
    int theEventPostingStarts = 0;
};

// The order matters: the environment, the fake display, the shell, the dialog runner and the
// startup checks must all be in place before initializeApplication uses them.
void TestGesturesAppController::initTestCase()
{
    QVERIFY(theRoot.isValid());
    qputenv("VORN_ROOT", theRoot.path().toLocal8Bit());
    theDisplays.list = {{1, "one", QRect(0, 0, 1920, 1080), QRect(), 0, QSizeF(500, 280), true}};
    fakedriver::driver().reset();
    GestureShell::setInstance(&theShell);
    vornkit::DialogRunner::setInstance(&theDialogs);
    // Starts from the system's checks and replaces three: the system version is fixed, event
    // posting succeeds and is counted, and an exit is recorded instead of ending the test process.
    StartupChecks checks = StartupChecks::system();
    checks.osxMinorVersion = [] { return 14; };
    checks.initializeEventPosting = [this] {
        ++theEventPostingStarts;
        return true;
    };
    checks.exitProcess = [this](int code) { theExits << code; };
    QMainWidget::setStartupChecks(checks);
    controller()->initializeApplication();
    QVERIFY(controller()->trayMenu());
    // Waited for rather than checked at once, since the driver connection and its event loop need
    // not be up when initializeApplication returns.
    QTRY_COMPARE_WITH_TIMEOUT(fakedriver::calls("HXApiOpen"), 1, kTimeoutMs);
    QTRY_VERIFY(controller()->isEventLoopRunning());
}

void TestGesturesAppController::cleanupTestCase()
{
    controller()->deinitializeApplication();
    // The second call must do nothing: the driver is still closed exactly once.
    controller()->deinitializeApplication();
    QCOMPARE(fakedriver::calls("HXApiClose"), 1);
    QMainWidget::destroyInstance();
    // The runner and the shell are members of this object, so the global pointers to them are
    // cleared, but only after the controller that uses them is gone.
    vornkit::DialogRunner::setInstance(nullptr);
    GestureShell::setInstance(nullptr);
}

// Qt Test runs this before each test function and each data row, so dialog counts start at zero
// every time. The onExec hook is not reset here; a test that sets it clears it itself.
void TestGesturesAppController::init()
{
    theDialogs.dialogs.clear();
    theDialogs.answers.clear();
}

void TestGesturesAppController::theMenuWhileDisconnected()
{
    // Asks for a hidden icon on purpose, to show below that being disconnected outweighs the
    // setting.
    setGesture("menu icon visible", QStringLiteral("0"));
    controller()->updateTrayIcon();
    QMenu* menu = controller()->trayMenu();
    QCOMPARE(entryTexts(menu),
             QStringList({"VORN Gestures", "Touch gestures for the VORN driver", "-", "&Settings...", "Show Log...",
                          "Change History...", "-", "Load Profile From File...", "Save Profile...", "Load Profile", "-",
                          "Interface"}));
    // The first entry is only a heading and cannot be chosen.
    QVERIFY(!menu->actions().at(0)->isEnabled());
    QCOMPARE(entryTexts(controller()->interfaceMenu()),
             QStringList({"All", "Single Touch Only", "API Only", "-", "Enable VORN Gestures"}));
    for (QAction* action : {controller()->interfaceAction(), controller()->enableAction(), controller()->settingsAction(),
                            controller()->loadProfileAction(), controller()->saveProfileAction(),
                            controller()->loadProfileFromFileAction()})
        QVERIFY2(!action->isEnabled(), qPrintable(action->text()));
    QVERIFY(menu->actions().at(4)->isEnabled()); // the log stays reachable
    // Disconnected, the icon shows whatever "menu icon visible" says.
    QVERIFY(controller()->trayIcon()->isVisible());
    QCOMPARE(controller()->trayIcon()->imageSize(), QSize(18, 18));
    QVERIFY(!controller()->enableAction()->isVisible());
    // Has to be announced before the call that logs it. It also acts as a check, since Qt Test
    // fails the test if the warning never comes.
    QTest::ignoreMessage(QtWarningMsg, "Cannot show settings window while not connected to the VORN");
    controller()->showSettingsWindow();
    QVERIFY(!controller()->settingsWindow());
    setGesture("menu icon visible", QString());
}

void TestGesturesAppController::connectingInitialisesOnce()
{
    // The devices are in place before the event, so the app finds them when it handles the
    // connection.
    fakedriver::setDevices({7}, {7});
    connectDriver(_ConfigDriverConnected);
    QTRY_VERIFY_WITH_TIMEOUT(controller()->isApplicationInitialized(), kTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(controller()->isTouchInputActive(), kTimeoutMs);
    QCOMPARE(theEventPostingStarts, 1);
    QVERIFY(controller()->isGestureActionsInitialized());
    // A second report of the same connection must not repeat the set-up, so the count stays at 1.
    controller()->onVORNConnectionOpened();
    QCOMPARE(theEventPostingStarts, 1);
    // No port has been set at this point, so this is the default the controller falls back on.
    QCOMPARE(controller()->tuioSettings().value("tuio client port").toInt(), 3333);
}

// The counterpart of theMenuWhileDisconnected: once connected, the same "menu icon visible" value
// of 0 does hide the icon, and the enable entry appears because its own setting asks for it.
void TestGesturesAppController::theMenuWhileConnected()
{
    setGesture("menu icon visible", QStringLiteral("0"));
    fakedriver::setSetting(0, QStringLiteral("gesture show enable app setting"), QStringLiteral("1"));
    clearCaches();
    controller()->updateTrayIcon();
    for (QAction* action : {controller()->interfaceAction(), controller()->enableAction(), controller()->settingsAction(),
                            controller()->loadProfileAction(), controller()->saveProfileAction()})
        QVERIFY2(action->isEnabled(), qPrintable(action->text()));
    QVERIFY(controller()->interfaceAllAction()->isChecked());
    QVERIFY(!controller()->interfaceAPIOnlyAction()->isChecked());
    QVERIFY(controller()->enableAction()->isChecked());
    QVERIFY(controller()->enableAction()->isVisible());
    QVERIFY(!controller()->trayIcon()->isVisible());
    // With both overrides gone the icon must come back, which also leaves the defaults for the
    // next test.
    setGesture("menu icon visible", QString());
    fakedriver::setSetting(0, QStringLiteral("gesture show enable app setting"), QString());
    clearCaches();
    controller()->updateTrayIcon();
    QVERIFY(controller()->trayIcon()->isVisible());
}

void TestGesturesAppController::interfaceStates()
{
    QVERIFY(controller()->isTouchOutputActive());
    QVERIFY(controller()->touchesEnabled());
    // Switching the app off stops touches and stylus alike, unlike "touches_enabled" in the next
    // test, which leaves the stylus on.
    setGesture("enabled", QStringLiteral("0"));
    controller()->handleSettingsChanged();
    QVERIFY(!controller()->isTouchOutputActive());
    QVERIFY(!controller()->touchesEnabled());
    QVERIFY(!controller()->stylusEnabled());
    setGesture("enabled", QString());
    controller()->handleSettingsChanged();
    QVERIFY(controller()->stylusEnabled());

    // The test app takes the system output; the annotation app the touch input.
    fakedriver::driver().setHeldPrograms({QStringLiteral("vorn-test")});
    // The library has to take up the new program list before the controller works out its
    // interfaces from it. The output state may follow later, hence the wait.
    HXUpdateRunningPrograms();
    controller()->updateAllTouchInputOutputInterfaces();
    QTRY_VERIFY(!controller()->isSystemOutputInterfaceActive());
    QVERIFY(controller()->isTouchInputActive());
    fakedriver::driver().setHeldPrograms({});
    HXUpdateRunningPrograms();
    controller()->updateAllTouchInputOutputInterfaces();
    QTRY_VERIFY(controller()->isSystemOutputInterfaceActive());

    // Another user's session, then back, as the workspace tells it: the TUIO client goes and comes
    // back.
    setGesture("receive touches from tuio", QStringLiteral("1"));
    // A port that is free now keeps the TUIO client from clashing with another program on this
    // machine.
    setGesture("tuio client port", QString::number(freeUdpPort()));
    controller()->handleSettingsChanged();
    QVERIFY(controller()->tuioInput()->isRunning());
    QTest::ignoreMessage(QtDebugMsg, "User session resigned active");
    // Posted through the workspace, not called on the controller, so the path of the notice is
    // tested too. Once touch input is seen to be off, the TUIO client and its timer must already
    // have stopped.
    Workspace::postSessionNotice(false);
    QTRY_VERIFY(!controller()->isTouchInputActive());
    QVERIFY(!controller()->tuioInput()->isRunning());
    QVERIFY(!controller()->tuioInput()->isTimerRunning());
    QTest::ignoreMessage(QtDebugMsg, "User session became active");
    Workspace::postSessionNotice(true);
    QTRY_VERIFY(controller()->isTouchInputActive());
    QVERIFY(controller()->tuioInput()->isRunning());
    setGesture("receive touches from tuio", QString());
    setGesture("tuio client port", QString());
    controller()->handleSettingsChanged();
}

// This driver setting has no "gesture " prefix, so it is written directly and the caches are
// cleared by hand.
void TestGesturesAppController::touchesFollowTheirSettings()
{
    fakedriver::setSetting(0, QStringLiteral("touches_enabled"), QStringLiteral("0"));
    clearCaches();
    controller()->updateAllTouchInputOutputInterfaces();
    QVERIFY(!controller()->areTouchesActive());
    QVERIFY(!controller()->touchesEnabled());
    QVERIFY(controller()->stylusEnabled());
    fakedriver::setSetting(0, QStringLiteral("touches_enabled"), QString());
    clearCaches();
    controller()->updateAllTouchInputOutputInterfaces();
    QVERIFY(controller()->areTouchesActive());
}

void TestGesturesAppController::answeringNoKeepsGesturesEnabled()
{
    theDialogs.answers = {QMessageBox::No};
    controller()->toggleApplicationEnabled();
    QCOMPARE(theDialogs.dialogs.size(), 1);
    QCOMPARE(theDialogs.dialogs.first().title, QStringLiteral("Disable VORN Gestures?"));
    // Refusing must write nothing at all: the setting stays unset instead of being written as 1.
    QVERIFY(gestureSetting("enabled").isEmpty());
    QVERIFY(controller()->enableAction()->isChecked());
    QVERIFY(!controller()->isModalDialogOpen());

    theDialogs.answers = {QMessageBox::Yes};
    controller()->toggleApplicationEnabled();
    QCOMPARE(gestureSetting("enabled"), QStringLiteral("0"));
    QVERIFY(!controller()->enableAction()->isChecked());
    // Enabling again asks nothing.
    controller()->toggleApplicationEnabled();
    // Still two dialogs after three toggles: one for No, one for Yes, none for enabling. Enabling
    // writes an explicit 1 rather than removing the setting; the reset in the next test drops it.
    QCOMPARE(theDialogs.dialogs.size(), 2);
    QCOMPARE(gestureSetting("enabled"), QStringLiteral("1"));
}

// The mode is an index into the two tables of the test below: 0 is all, 1 single touch, 2 API
// only. The "all" row stands last so that the shared controller goes on to the later tests with
// its gesture actions running.
void TestGesturesAppController::interfaceModesWriteBothSettings_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("multitouchOff");
    QTest::addColumn<QString>("apiOnly");
    QTest::newRow("single touch") << 1 << "1" << "0";
    QTest::newRow("API only") << 2 << "0" << "1";
    QTest::newRow("all") << 0 << "0" << "0";
}

void TestGesturesAppController::interfaceModesWriteBothSettings()
{
    QFETCH(int, mode);
    QFETCH(QString, multitouchOff);
    QFETCH(QString, apiOnly);
    // Empties the driver's record of writes, so the two found below come from the mode slot alone.
    // The devices are set again after the reset.
    fakedriver::driver().reset();
    fakedriver::setDevices({7}, {7});
    clearCaches();
    QAction* chosen[] = {controller()->interfaceAllAction(), controller()->interfaceSingleTouchOnlyAction(),
                         controller()->interfaceAPIOnlyAction()};
    // Must keep the same order as the table above, since one mode value indexes both.
    void (QMainWidget::*modeSlots[])() = {&QMainWidget::setInterfaceAll, &QMainWidget::setInterfaceSingleTouchOnly,
                                      &QMainWidget::setInterfaceAPIOnly};
    (controller()->*modeSlots[mode])();
    // Both settings are written whichever mode is chosen, so no value of the previous mode
    // survives. The order of the two writes is checked as well.
    const auto writes = fakedriver::driver().settingWrites();
    QCOMPARE(writes.size(), 2);
    QVERIFY(writes[0].second.startsWith(QStringLiteral("gesture disable multitouch gestures")));
    QVERIFY(writes[1].second.startsWith(QStringLiteral("gesture APIonly")));
    QCOMPARE(gestureSetting("disable multitouch gestures"), multitouchOff);
    QCOMPARE(gestureSetting("APIonly"), apiOnly);
    for (QAction* action : controller()->interfaceMenu()->actions())
        QCOMPARE(action->isChecked(), action == chosen[mode]);

    // Applying the mode: API only stops the gesture actions, and back.
    controller()->handleSettingsChanged();
    // Only mode 2, API only, stops the gesture actions and disables the profiles menu with them.
    QCOMPARE(controller()->isGestureActionsInitialized(), mode != 2);
    QCOMPARE(controller()->profilesMenu()->isEnabled(), mode != 2);
}

void TestGesturesAppController::profilesAreListedByName()
{
    const QString system = PathMapper::map(QStringLiteral("/Library/Application Support/VORN"));
    const QString home = QDir::homePath() + QStringLiteral("/Library/Application Support/VORN");
    QDir().mkpath(system);
    QDir().mkpath(home);
    // Profiles left in either folder would show up in the menu, so both are emptied before the
    // empty case is checked.
    for (const QString& folder : {system, home})
        for (const QString& name : QDir(folder).entryList({"*.gpf"}))
            QFile::remove(folder + "/" + name);
    controller()->buildProfilesMenu();
    // An empty list is shown as one disabled entry, so the menu never opens blank.
    QCOMPARE(entryTexts(controller()->profilesMenu()), QStringList{QStringLiteral("No profiles found")});
    QVERIFY(!controller()->profilesMenu()->actions().first()->isEnabled());

    // Empty files will do, because building the menu goes by their names. The text file is there
    // to be left out.
    for (const QString& path : {system + "/b.gpf", home + "/A.gpf", system + "/a.gpf", home + "/B.gpf", home + "/x.txt"}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    controller()->buildProfilesMenu();
    QCOMPARE(entryTexts(controller()->profilesMenu()), QStringList({"A.gpf", "B.gpf", "a.gpf", "b.gpf"}));
    // The entry shows the bare file name and carries the full path in its data, which is what
    // tells the two folders apart.
    QCOMPARE(controller()->profilesMenu()->actions().first()->data().toString(), home + "/A.gpf");
}

// Relies on the files made by profilesAreListedByName: A.gpf is the first entry of the menu, so
// filling that file decides what a click on the entry imports.
void TestGesturesAppController::aConfirmedProfileIsImported()
{
    const QString home = QDir::homePath() + QStringLiteral("/Library/Application Support/VORN");
    QFile profile(home + "/A.gpf");
    QVERIFY(profile.open(QIODevice::WriteOnly));
    // Numbers in a profile are hexadecimal: 0x4b0 is the 1200 expected below.
    profile.write("[vorn\\parameters]\ngesture press time=0x000004b0\n");
    profile.close();
    controller()->buildProfilesMenu();
    // A guarded pointer, so that the deletion of this entry can be observed further down.
    QPointer<QAction> entry = controller()->profilesMenu()->actions().first();

    // Refused: nothing is read.
    theDialogs.answers = {QDialog::Rejected};
    entry->trigger();
    QCOMPARE(theDialogs.dialogs.size(), 1);
    QCOMPARE(theDialogs.dialogs.first().className, QStringLiteral("vorngestures::ProfileConfirmationDialog"));
    QVERIFY(gestureSetting("press time").isEmpty());

    // Accepted with "Don't show this message again": read, and never asked again.
    theDialogs.answers = {QDialog::Accepted};
    // The hook runs before the preset answer is returned, so the box is ticked while the dialog
    // still exists, as a user would do it.
    theDialogs.onExec = [](QDialog& dialog) { dialog.findChild<QCheckBox*>("dontShowAgainCheckBox")->setChecked(true); };
    entry->trigger();
    theDialogs.onExec = nullptr;
    QCOMPARE(fakedriver::driver().setting(0, QStringLiteral("gesture dont show profile warning")), QStringLiteral("1"));
    QTRY_COMPARE_WITH_TIMEOUT(gestureSetting("press time").toInt(), 1200, kTimeoutMs);
    // Clears the imported value, so that the second import can be told from the first.
    setGesture("press time", QString());
    // The import rebuilt the menu; the picked entry lived through its own signal.
    QTRY_VERIFY(!entry);
    // The menu has new entries by now, so the first one is fetched again. No answer is left, and a
    // dialog would therefore be rejected: the value arriving proves that none was asked.
    controller()->profilesMenu()->actions().first()->trigger();
    QCOMPARE(theDialogs.dialogs.size(), 2);
    QTRY_COMPARE_WITH_TIMEOUT(gestureSetting("press time").toInt(), 1200, kTimeoutMs);
    fakedriver::setSetting(0, QStringLiteral("gesture dont show profile warning"), QString());
    setGesture("press time", QString());
}

void TestGesturesAppController::aProfileImportsOffTheWindowThread()
{
    // Each write of the profile waits for the test: the window's thread must not be the one
    // that waits, and the app takes the new values only once they are all in.
    const QStringList names{"gesture press time", "gesture double tap time"};
    // The test runs on the window's thread, so its identity is enough to recognise a write made
    // there.
    QThread* const window = QThread::currentThread();
    QSemaphore go;
    std::atomic<int> written{0};
    std::atomic<int> onWindowThread{0};
    // The hook runs on whichever thread writes. Names that are not in the profile pass straight
    // through, and each of the two profile writes waits for one permit.
    fakedriver::driver().setWriteHook([&](unsigned char, const QString& name) {
        if (!names.contains(name))
            return;
        if (QThread::currentThread() == window)
            ++onWindowThread;
        // The wait is bounded, so a failing test cannot leave the importing thread blocked for
        // good.
        go.tryAcquire(1, kTimeoutMs);
        ++written;
    });
    QTemporaryDir folder;
    QFile profile(folder.filePath("slow.gpf"));
    QVERIFY(profile.open(QIODevice::WriteOnly));
    profile.write("[vorn\\parameters]\ngesture press time=0x000004b0\ngesture double tap time=0x00000190\n");
    profile.close();
    // This read puts the default of 1000 into the cache. Seeing 1200 later therefore proves the
    // cache was cleared, not merely that the driver has the new value.
    QCOMPARE(getGesturePreference("press time", HXPrefTypeInt).toInt(), 1000); // cached

    controller()->loadProfileFromFile(profile.fileName());
    // A zero timer can only fire if the window's event loop is running, which it must do while the
    // import is still held back.
    QTimer tick;
    QSignalSpy ticked(&tick, &QTimer::timeout);
    tick.start(0);
    QVERIFY(ticked.wait(kTimeoutMs));
    QCOMPARE(written.load(), 0);
    // One permit for each held write, so both can now finish.
    go.release(names.size());
    // Applied on the window's thread when done: the cache is cleared there.
    QTRY_COMPARE_WITH_TIMEOUT(getGesturePreference("press time", HXPrefTypeInt).toInt(), 1200, kTimeoutMs);
    // 0x190 in the profile is 400. It is read without waiting, because both values must have
    // become visible together.
    QCOMPARE(getGesturePreference("double tap time", HXPrefTypeInt).toInt(), 400);
    QCOMPARE(written.load(), names.size());
    QCOMPARE(onWindowThread.load(), 0);
    // The hook refers to local variables of this function, so it has to be removed before they go.
    fakedriver::driver().setWriteHook(nullptr);
    setGesture("press time", QString());
    setGesture("double tap time", QString());
}

void TestGesturesAppController::tuioFollowsItsSettings()
{
    // Off: neither client nor timer.
    controller()->handleSettingsChanged();
    QVERIFY(!controller()->tuioInput()->isRunning());
    QVERIFY(!controller()->tuioInput()->isTimerRunning());

    const int firstPort = freeUdpPort();
    setGesture("receive touches from tuio", QStringLiteral("1"));
    setGesture("tuio client port", QString::number(firstPort));
    controller()->handleSettingsChanged();
    // Kept so that the pointer comparison below shows whether the client was replaced.
    TUIO::TuioClient* first = controller()->tuioInput()->client();
    QVERIFY(first && first->isConnected());
    QCOMPARE(first->port(), firstPort);
    QVERIFY(controller()->tuioInput()->isTimerRunning());

    // An unrelated setting keeps every TUIO object.
    TouchTUIOListener* listener = controller()->tuioInput()->listener();
    // Compared by address: restarting TUIO for a setting it does not use would cut off touches in
    // progress.
    setGesture("press time", QStringLiteral("900"));
    controller()->handleSettingsChanged();
    QCOMPARE(controller()->tuioInput()->client(), first);
    QCOMPARE(controller()->tuioInput()->listener(), listener);

    // A new port: a client on it, which receives.
    const int secondPort = freeUdpPort();
    setGesture("tuio client port", QString::number(secondPort));
    controller()->handleSettingsChanged();
    TUIO::TuioClient* second = controller()->tuioInput()->client();
    QVERIFY(second);
    QCOMPARE(second->port(), secondPort);
    tuiotest::TuioSender sender(secondPort);
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            // Sent again on every try, because a UDP datagram can be lost or arrive before the
            // client listens. The try succeeds once the client holds exactly the one cursor.
            sender.sendFrame({5}, {{5, 0.5f, 0.5f}}, 1);
            return second->getTuioCursors().size() == 1;
        }(),
        kTimeoutMs);

    // Moving the TUIO monitor in the layout restarts it too.
    fakedriver::setSetting(0, QStringLiteral("monitor_setup_metrics"), QStringLiteral("0,0,800,600"));
    clearCaches();
    // The rectangle the controller last applied. A restart is required only if the new layout
    // really gives another one, which depends on how the metrics are read.
    const QVariant before = controller()->tuioSettings().value("displayRect");
    if (QMainWidget::currentTUIOSettings().value("displayRect") != before) {
        controller()->handleSettingsChanged();
        QVERIFY(controller()->tuioInput()->client() != second || controller()->tuioInput()->listener() != listener);
    }
    setGesture("receive touches from tuio", QString());
    setGesture("tuio client port", QString());
    setGesture("press time", QString());
    fakedriver::setSetting(0, QStringLiteral("monitor_setup_metrics"), QString());
    controller()->handleSettingsChanged();
    QVERIFY(!controller()->tuioInput()->isRunning());
}

void TestGesturesAppController::settingsChangesReachTheOpenWindow()
{
    // In API only mode the preferences window is the variant without actions, which the cast below
    // checks.
    setGesture("APIonly", QStringLiteral("1"));
    controller()->handleSettingsChanged();
    controller()->showSettingsWindow();
    auto* window = qobject_cast<SettingsWindowNoActions*>(controller()->settingsWindow());
    QVERIFY(window);
    QVERIFY(window->isVisible());

    // Another program writes a setting: the driver's report reloads the window's controls.
    fakedriver::setSetting(0, QStringLiteral("gesture press time"), QStringLiteral("777"));
    // The caches are deliberately not cleared here: the driver's report alone has to make the app
    // drop the old value and reload the controls.
    connectDriver(_ConfigSettingsChanged);
    QTRY_COMPARE_WITH_TIMEOUT(window->findChild<QLineEdit*>("pressTimeLineEdit")->text(), QStringLiteral("777"), kTimeoutMs);

    // A control's change comes back to the window through the controller.
    emit window->settingsChanged();
    // Closing deletes the window after its close event.
    QPointer<SettingsWindow> closed = window;
    window->close();
    QVERIFY(!controller()->settingsWindow());
    QVERIFY(closed);
    QTRY_VERIFY(!closed);
    setGesture("APIonly", QString());
    setGesture("press time", QString());
    controller()->handleSettingsChanged();
}

void TestGesturesAppController::theActivationRule()
{
    // With an hour of grace this activation still counts as part of the start, so it must not
    // bring up the preferences.
    controller()->setActivationGraceMs(3600 * 1000);
    controller()->applicationStateChanged(Qt::ApplicationActive);
    QVERIFY(!controller()->activationTimer()->isActive());
    controller()->setActivationGraceMs(0);
    // With no grace left the state alone decides: going inactive starts nothing, becoming active
    // starts the timer that opens the window.
    controller()->applicationStateChanged(Qt::ApplicationInactive);
    QVERIFY(!controller()->activationTimer()->isActive());
    controller()->applicationStateChanged(Qt::ApplicationActive);
    QVERIFY(controller()->activationTimer()->isActive());
    QTRY_VERIFY(controller()->settingsWindow());
    QVERIFY(controller()->settingsWindow()->isVisible());
    // With a window open an activation opens nothing more.
    controller()->applicationStateChanged(Qt::ApplicationActive);
    QVERIFY(!controller()->activationTimer()->isActive());
    controller()->settingsWindow()->close();

    // The message is compared with its exact case, so this spelling opens nothing and the next one
    // does.
    controller()->appMessageReceived(QStringLiteral("Instance Started"));
    QVERIFY(!controller()->settingsWindow());
    controller()->appMessageReceived(QStringLiteral("instance started"));
    QVERIFY(controller()->settingsWindow());
    controller()->settingsWindow()->close();
    // Restores the normal grace period, so that activations during later tests do not open the
    // window unexpectedly.
    controller()->setActivationGraceMs(QMainWidget::kActivationGraceMs);
}

// Another application coming to the front may show the cursor that touches keep hidden.
void TestGesturesAppController::anActivatedApplicationGetsTheCursorHiddenAgain()
{
    // Each fake is declared before its guard, so on return the guard is destroyed first and never
    // points to a dead fake.
    FakeAccessibility accessibility;
    accessibility.trusted = true;
    ScopedPlatformFake<Accessibility> accessibilityGuard(&accessibility);
    RecordingCursorControl cursor;
    ScopedPlatformFake<CursorControl> cursorGuard(&cursor);
    FakeEventTaps taps;
    ScopedPlatformFake<EventTaps> tapsGuard(&taps);
    using R = RecordingCursorControl;
    const RunningApplication other{4242, QStringLiteral("org.example.other"), QStringLiteral("Other"), true, {}, {}};

    // Both looks of a notice are over once a task queued after the later one has run.
    const auto activateAndSettle = [&] {
        bool settled = false;
        Workspace::postActivationNotice(other);
        // The delay lets both looks at the cursor be scheduled, and the extra task queued on the
        // main thread then runs behind them.
        QTimer::singleShot(60, [&] { runInMainThread([&] { settled = true; }); });
        QTRY_VERIFY(settled);
    };

    // Shown: nothing to do.
    activateAndSettle();
    QVERIFY(cursor.requests().isEmpty());

    theShell.startMouseTrackingThread();
    QTRY_VERIFY(areMouseTrackingTapsCreated());
    theShell.hideCursor();
    QVERIFY(theShell.isCursorHidden());
    // The number of requests so far; everything after this index is the app's reaction to a later
    // notice.
    const int hidden = cursor.requests().size();
    activateAndSettle();
    QCOMPARE(cursor.requests().size(), hidden); // still hidden: left alone

    // The other application showed it: hidden again on the display at the first look, which
    // leaves nothing for the second.
    cursor.visible = true;
    activateAndSettle();
    // Exactly one show and hide pair. If the second look acted too, the pair would appear twice.
    QCOMPARE(cursor.requests().mid(hidden), QList<R::Request>({R::ShowOnDisplay, R::HideOnDisplay}));
    // The cursor is shown and the tracking thread stopped while the fakes on this stack frame are
    // still in place.
    theShell.showCursor();
    theShell.stopMouseTrackingThread();
}

void TestGesturesAppController::pressRequestsFromAnotherThread()
{
    controller()->handleSettingsChanged();
    QVERIFY(controller()->pressVisualizationWindow());
    // The join blocks the main thread, so the request must return without waiting for it. The
    // window can only appear once the event loop runs again in the wait below.
    std::thread([] { ShellController::instance().startPressVisualization(200, 300, 1000); }).join();
    QTRY_VERIFY(controller()->pressVisualizationWindow()->isVisible());
    std::thread([] { ShellController::instance().cancelPressVisualization(); }).join();
    QTRY_VERIFY(!controller()->pressVisualizationWindow()->isVisible());

    // Switched off, the overlay goes and requests do nothing.
    setGesture("gesture press visual feedback", QStringLiteral("0"));
    controller()->handleSettingsChanged();
    QVERIFY(!controller()->pressVisualizationWindow());
    std::thread([] { ShellController::instance().startPressVisualization(200, 300, 1000); }).join();
    // Gives a request queued for the main thread the chance to run while there is no overlay,
    // which must do no harm.
    QCoreApplication::processEvents();
    setGesture("gesture press visual feedback", QString());
}

// Creates the QApplication that menus and windows need. The moc include after it is required
// because the Q_OBJECT class is declared in a source file, not a header.
QTEST_MAIN(TestGesturesAppController)
#include "tst_gesturesappcontroller.moc"
