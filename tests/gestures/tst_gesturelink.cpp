// The gestures app's driver link against a driver of the test's making (fakevornapi): the version
// test, the connection and its one registration, the probes of the test and annotation apps, the
// driver's mouse emulation, the debounced reload after settings changes, quitting in the main
// thread, the gesture records sent back, the monitor layout, the help viewer and the shutdown.

#include "fakegestureshell.h"
#include "fakedriver.h"
#include "platformfakes.h"

#include "platform/pathmapper.h"
#include "vorn-gestures/input/devicetable.h"
#include "vorn-gestures/input/helpviewer.h"
#include "vorn-gestures/input/monitorsetup.h"
#include "vorn-gestures/input/vornlink.h"

#include <QtTest>

#include <cstring>
#include <unistd.h>


namespace {
constexpr int kTimeoutMs = 5000;

_PointerEvent configuration(int subKind)
{
    _PointerEvent record;
    std::memset(&record, 0, sizeof record);
    record.type = _EventTypeConfiguration;
    record._pe._configEvent.subKind = quint16(subKind);
    return record;
}

void deliver(_PointerEvent record)
{
    HXConfigurationEventCallback(0, &record);
}

QString perUser(const char* name)
{
    return QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(getuid());
}

template <class T>
T at(const _PointerEvent& record, int offset)
{
    T value;
    std::memcpy(&value, reinterpret_cast<const char*>(&record) + offset, sizeof value);
    return value;
}
}

class TestGestureLink : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void theVersionTest_data();
    void theVersionTest();
    void theLibraryIsOpenedOnce();
    void theConnectionRegistersOnce();
    void programProbes();
    void mouseEmulationFollowsThePointerInterface();
    void aBurstOfSettingsChangesReloadsOnce();
    void quitAndSettingsRunInTheMainThread();
    void gestureRecordsGoBackToTheDriver();
    void monitorLayout_data();
    void monitorLayout();
    void theHelpViewer();

private:
    FakeGestureShell theShell;
    FakeDisplayList theDisplays;
    ScopedPlatformFake<DisplayList> theDisplayGuard{&theDisplays};
};

void TestGestureLink::initTestCase()
{
    theDisplays.list = {{1, "one", QRect(0, 0, 1920, 1080), QRect(), 0, QSizeF(500, 280), true}};
    fakedriver::driver().reset();
    fakedriver::setDevices({7, 8}, {7});
    QTest::ignoreMessage(QtWarningMsg, "VORN API version: 06.00.465");
    HXStartVORNThreads();
}

void TestGestureLink::cleanupTestCase()
{
    HXDisconnectFromVORN();
    QCOMPARE(fakedriver::calls("HXApiClose"), 1);
    // The driver posts touches as mouse events again.
    QCOMPARE(fakedriver::driver().mousePortCalls().last().second, quint16(1));
    QVERIFY(!HXIsConnectedToVORN());
    QVERIFY(!vornReceivingThread()->isRunning());
    QCOMPARE(deviceCount(), 0);
}

void TestGestureLink::theVersionTest_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("compatible");
    QTest::addColumn<bool>("warns");
    QTest::newRow("this library") << "06.00.465" << true << false;
    QTest::newRow("5.99.999") << "5.99.999" << false << false;
    QTest::newRow("6.0.0") << "6.0.0" << true << false;
    QTest::newRow("10.2.1 with words") << "v10.2.1-beta" << true << false;
    QTest::newRow("two numbers") << "6.1" << true << true;
    QTest::newRow("no number") << "unknown" << true << true;
}

void TestGestureLink::theVersionTest()
{
    QFETCH(QString, version);
    QFETCH(bool, compatible);
    QFETCH(bool, warns);
    // The library's text, read by the app's start.
    fakedriver::driver().setApiVersion(version.toLatin1());
    if (warns)
        QTest::ignoreMessage(QtDebugMsg, "Warning: cannot determine if this version of VORN Gestures is compatible "
                                         "with the installed version of the VORN.");
    QCOMPARE(HXCheckVORNVersionCompatibility(), compatible);
    fakedriver::driver().setApiVersion("06.00.465");
}

void TestGestureLink::theLibraryIsOpenedOnce()
{
    QVERIFY(isVORNApiLoaded());
    QVERIFY(isVORNApiComplete());
    HXConnectToVORN();
    HXConnectToVORN();
    QTRY_COMPARE_WITH_TIMEOUT(fakedriver::calls("HXApiOpen"), 1, kTimeoutMs);
    HXConnectToVORN();
    QCoreApplication::processEvents();
    QCOMPARE(fakedriver::calls("HXApiOpen"), 1);
    QCOMPARE(fakedriver::driver().registrations().size(), 1);
    QCOMPARE(fakedriver::driver().registrations().first().types, (unsigned long)_EventTypeConfiguration);
}

void TestGestureLink::theConnectionRegistersOnce()
{
    deliver(configuration(_ConfigDriverConnected));
    QTRY_COMPARE_WITH_TIMEOUT(theShell.callsNamed("onVORNConnectionOpened").size(), 1, kTimeoutMs);
    QVERIFY(HXIsConnectedToVORN());
    QCOMPARE(deviceCount(), 2); // refreshed
    deliver(configuration(_ConfigDriverDisconnected));
    QTRY_COMPARE_WITH_TIMEOUT(theShell.callsNamed("onVORNConnectionClosed").size(), 1, kTimeoutMs);
    QVERIFY(!HXIsConnectedToVORN());
    deliver(configuration(_ConfigDriverConnected));
    QTRY_COMPARE_WITH_TIMEOUT(theShell.callsNamed("onVORNConnectionOpened").size(), 2, kTimeoutMs);
    QCOMPARE(fakedriver::driver().registeredPrograms().count(perUser("vorn-gestures")), 1);
}

void TestGestureLink::programProbes()
{
    struct Step
    {
        QSet<QString> held;
        bool test;
        bool annotate;
        int updates; // of the touch interfaces
    };
    const QString test = perUser("vorn-test");
    const QString annotate = perUser("vorn-annotate");
    const QList<Step> steps{
        {{}, false, false, 0},
        {{"vorn-test"}, true, false, 1},         // another user's test app holds the plain name
        {{"vorn-test"}, true, false, 0},
        {{}, false, false, 1},
        {{test}, true, false, 1},
        {{"vorn-test", test}, true, false, 0},    // a held plain name never clears it
        {{annotate}, false, true, 1},
    };
    for (const Step& step : steps) {
        fakedriver::driver().setHeldPrograms(step.held);
        const int before = theShell.callsNamed("updateAllTouchInputOutputInterfaces").size();
        HXUpdateRunningPrograms();
        QCOMPARE(HXIsTestAppRunning(), step.test);
        QCOMPARE(theShell.callsNamed("updateAllTouchInputOutputInterfaces").size() - before, step.updates);
    }
    // The annotation app counts only while annotating is on.
    QVERIFY(!HXIsAnnotateActive());
    fakedriver::setSetting(0, "annotate_enabled", "1");
    QVERIFY(HXIsAnnotateActive());
    fakedriver::driver().setHeldPrograms({});
    HXUpdateRunningPrograms();
    QVERIFY(!HXIsAnnotateActive());
}

void TestGestureLink::mouseEmulationFollowsThePointerInterface()
{
    using Switches = QList<QPair<unsigned char, unsigned short>>;
    const auto switchesSince = [](int from) { return fakedriver::driver().mousePortCalls().mid(from); };
    HXSetForceMouseEmulation(false);
    int from = fakedriver::driver().mousePortCalls().size();
    HXRegisterPointerEvents();
    QCOMPARE(switchesSince(from), (Switches{{7, 0}, {8, 0}}));
    QVERIFY(!HXIsMouseEmulationOn());
    HXRegisterPointerEvents();
    int pointerRegistrations = 0;
    for (const fakeapi::Registration& registration : fakedriver::driver().registrations())
        pointerRegistrations += registration.types == (_EventTypeDigitiserEvent | _EventTypeUnload) ? 1 : 0;
    QCOMPARE(pointerRegistrations, 1);

    // The test app forces it on; in API-only mode it stays on.
    from = fakedriver::driver().mousePortCalls().size();
    HXSetForceMouseEmulation(true);
    HXSetForceMouseEmulation(false);
    theShell.setGesturePreference("APIonly", true);
    HXUpdateMouseEmulation(false);
    QCOMPARE(switchesSince(from), (Switches{{7, 1}, {8, 1}, {7, 0}, {8, 0}, {7, 1}, {8, 1}}));
    QVERIFY(HXIsMouseEmulationOn());
    theShell.setGesturePreference("APIonly", QVariant());

    // No device: the state stays, so the next update tries again.
    fakedriver::setDevices({}, {7});
    QTest::ignoreMessage(QtWarningMsg, "Error: cannot disable mouse emulation due to no device being found");
    HXUpdateMouseEmulation(false);
    QVERIFY(HXIsMouseEmulationOn());
    fakedriver::setDevices({7, 8}, {7});
    // A device that refuses does not stop the others.
    fakedriver::driver().setMousePortResult(false);
    QTest::ignoreMessage(QtWarningMsg, "Error: cannot disable mouse emulation for device: 7");
    QTest::ignoreMessage(QtWarningMsg, "Error: cannot disable mouse emulation for device: 8");
    HXUpdateMouseEmulation(false);
    fakedriver::driver().setMousePortResult(true);
    QVERIFY(!HXIsMouseEmulationOn());

    HXUnregisterPointerEvents();
    QVERIFY(HXIsMouseEmulationOn());
    QCOMPARE(fakedriver::calls("HXApiUnregisterEvent"), 1);
    QVERIFY(fakedriver::driver().registrations().size() == 1); // the configuration callback stays
}

void TestGestureLink::aBurstOfSettingsChangesReloadsOnce()
{
    const int reloads = theShell.callsNamed("handleSettingsChanged").size();
    const int clears = theShell.callsNamed("clearCaches").size();
    const int handed = theShell.callsNamed("runInMainThread").size();
    fakedriver::setDevices({7, 8}, {7, 8});
    for (int i = 0; i < 50; ++i)
        deliver(configuration(_ConfigSettingsChanged));
    // All fifty reach the main thread's queue before it runs any of them.
    QElapsedTimer timer;
    timer.start();
    while (theShell.callsNamed("runInMainThread").size() < handed + 50 && timer.elapsed() < kTimeoutMs)
        QThread::yieldCurrentThread();
    QCOMPARE(theShell.callsNamed("runInMainThread").size(), handed + 50);
    QTRY_COMPARE_WITH_TIMEOUT(theShell.callsNamed("handleSettingsChanged").size(), reloads + 1, kTimeoutMs);
    QCoreApplication::processEvents();
    QCOMPARE(theShell.callsNamed("handleSettingsChanged").size(), reloads + 1);
    QCOMPARE(theShell.callsNamed("clearCaches").size(), clears + 1);
    QCOMPARE(connectedDeviceCount(), 2);
    QCOMPARE(theShell.callsNamed("handleConnectedDevicesChanged").size(), 1);
}

void TestGestureLink::quitAndSettingsRunInTheMainThread()
{
    deliver(configuration(_ConfigSignalProgram));
    QTRY_COMPARE_WITH_TIMEOUT(theShell.callsNamed("showSettingsWindow").size(), 1, kTimeoutMs);
    QCOMPARE(theShell.controller.controllerThread.load(), QThread::currentThread());
    theShell.controller.controllerThread.store(nullptr);
    deliver(configuration(_ConfigUtilsUnload));
    QTRY_COMPARE_WITH_TIMEOUT(theShell.callsNamed("quitCleanly").size(), 1, kTimeoutMs);
    QCOMPARE(theShell.controller.controllerThread.load(), QThread::currentThread());
    theShell.controller.controllerThread.store(nullptr);
    _PointerEvent unload = configuration(0);
    unload.type = _EventTypeUnload;
    HXPointerEventCallback(0, &unload);
    QTRY_COMPARE_WITH_TIMEOUT(theShell.callsNamed("quitCleanly").size(), 2, kTimeoutMs);
    QCOMPARE(theShell.controller.controllerThread.load(), QThread::currentThread());
}

void TestGestureLink::gestureRecordsGoBackToTheDriver()
{
    HXGestureData data;
    data.swipeDirection = 3;
    data.swipeEdge = 4;
    data.scaleDelta = 0.5;
    data.rotationDelta = -1.25;
    data.rotationTotal = 10;
    data.velocity = {2.5, -3.5};
    data.startPixel1 = {100.9, -5.9};
    data.pixel3 = {70000, 1e20}; // the low 16 bits of 70000; beyond 32 bits held at the edge
    noteTouchSourceDevice(1234, 9);
    const int before = fakedriver::driver().postedRecords().size();
    postGestureToVORN(1234, 0, 1, data); // no gesture: nothing
    postGestureToVORN(1234, HXGestureSqueezeAndSplay, HXGestureStateChanged, data);
    postGestureToVORN(1, HXGestureTap, HXGestureStateRecognized, HXGestureData()); // TUIO: no device
    QTRY_COMPARE_WITH_TIMEOUT(fakedriver::driver().postedRecords().size(), before + 2, kTimeoutMs);
    const _PointerEvent record = fakedriver::driver().postedRecords().at(before);
    _PointerEvent expected;
    std::memset(&expected, 0, sizeof expected);
    expected.hDevice = 9;
    expected.type = _EventTypeGesture;
    const quint8 codes[4] = {11, 2, 3, 4};
    std::memcpy(reinterpret_cast<char*>(&expected) + 88, codes, 4);
    const float values[5] = {0.5f, -1.25f, 10.0f, 2.5f, -3.5f};
    std::memcpy(reinterpret_cast<char*>(&expected) + 92, values, sizeof values);
    const qint16 points[12] = {100, -5, 0, 0, 0, 0, 0, 0, 0, 0, qint16(70000 & 0xFFFF), -1};
    std::memcpy(reinterpret_cast<char*>(&expected) + 112, points, sizeof points);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(&record), sizeof record),
             QByteArray(reinterpret_cast<const char*>(&expected), sizeof expected));
    QCOMPARE(at<quint8>(fakedriver::driver().postedRecords().at(before + 1), 0), quint8(0));
    QCOMPARE(at<quint8>(fakedriver::driver().postedRecords().at(before + 1), 88), quint8(HXGestureTap));

    // Disconnected: nothing.
    deliver(configuration(_ConfigDriverDisconnected));
    QTRY_VERIFY_WITH_TIMEOUT(!HXIsConnectedToVORN(), kTimeoutMs);
    postGestureToVORN(1, HXGestureTap, HXGestureStateRecognized, HXGestureData());
    deliver(configuration(_ConfigDriverConnected));
    QTRY_VERIFY_WITH_TIMEOUT(HXIsConnectedToVORN(), kTimeoutMs);
    postGestureToVORN(1, HXGestureDrag, HXGestureStateBegan, HXGestureData());
    QTRY_COMPARE_WITH_TIMEOUT(fakedriver::driver().postedRecords().size(), before + 3, kTimeoutMs);
    QCOMPARE(at<quint8>(fakedriver::driver().postedRecords().last(), 88), quint8(HXGestureDrag));
    forgetTouchSourceDevice(1234);
}

void TestGestureLink::monitorLayout_data()
{
    QTest::addColumn<QString>("metrics");
    QTest::addColumn<int>("index");
    QTest::addColumn<QRect>("rect");
    const QString two = "0:0:1079:1919:0:0:1079:1919";
    QTest::newRow("eight fields, monitor 1") << two << 0 << QRect(QPoint(0, 0), QPoint(1919, 1079));
    QTest::newRow("eight fields, monitor 2") << two << 1 << QRect();
    QTest::newRow("monitor 2 of two") << two + ":-1280:0:1023:-1" << 1 << QRect(QPoint(-1280, 0), QPoint(-1, 1023));
    QTest::newRow("fields that are no number") << "0:0:0:0:x:10:y:20" << 0 << QRect(QPoint(0, 10), QPoint(20, 0));
    QTest::newRow("a negative index") << two << -1 << QRect();
    QTest::newRow("missing") << QString() << 0 << QRect();
}

void TestGestureLink::monitorLayout()
{
    QFETCH(QString, metrics);
    QFETCH(int, index);
    QFETCH(QRect, rect);
    fakedriver::setSetting(0, "monitorsetupmetrics", metrics);
    QCOMPARE(parseMonitorSetupMetrics(index), rect);
}

void TestGestureLink::theHelpViewer()
{
    // The desktop's viewer opens the mapped file; nothing is started by path.
    RecordingCommandRunner runner;
    ScopedPlatformFake<CommandRunner> commands(&runner);
    FakeWorkspace workspace;
    ScopedPlatformFake<Workspace> guard(&workspace);
    showHelpTopic("gestures.html");
    QCOMPARE(workspace.opened(),
             QStringList{QUrl::fromLocalFile(PathMapper::map("/Library/Application Support/VORN/help/gestures.html"))
                             .toString()});
    QVERIFY(runner.calls().isEmpty());

    fakedriver::setSetting(8, "monitor_number", "2");
    QCOMPARE(deviceMonitorIndex(8, true), 1);
    QTest::ignoreMessage(QtWarningMsg, "Warning: Could not determine which display VORN device with handle 99 "
                                       "corresponds to.  Touches may have an effect on the wrong monitor!");
    QCOMPARE(deviceMonitorIndex(99, true), 0);
}

QTEST_GUILESS_MAIN(TestGestureLink)
#include "tst_gesturelink.moc"
