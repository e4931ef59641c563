// The test tool's driver link against a driver of the test's making, for what the daemon cannot
// produce: a pen's pressure when the maximum is unknown, not positive or known, the order of the
// library calls, a refused program registration, and the mouse port switched on again for every
// device when the tool closes.

#include "fakevornapi.h"
#include "platformfakes.h"
#include "pointerrecords.h"
#include "vorntesttest.h"

#include "vorn-test/driverstate.h"
#include "vorn-test/qtpaintwidget.h"
#include "vorn-test/vorntest.h"

#include <QAction>
#include <QCheckBox>
#include <QtTest>

#include <memory>

using fakeapi::FakeDriver;
using namespace vorntest;
using namespace vorntesttest;

namespace {
const unsigned char kPen = 4;

_PointerEvent penRecord(bool tip, bool zValid, quint32 z)
{
    _PointerEvent record = pointerrecords::record(_EventTypeDigitiserEvent, kPen);
    auto& digitiser = record._pe._digitiserEvent;
    digitiser.contactStatus = tip ? _DigitiserTip : 0;
    digitiser.digitiserType = _DigitiserTypePen;
    digitiser.x = 16384;
    digitiser.y = 16384;
    digitiser.zValid = zValid ? 1 : 0;
    digitiser.z = z;
    return record;
}
} // namespace

class TestVorntestFakeApi : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void penPressure_data();
    void penPressure();
    void libraryCalls();
    void refusedRegistrationStillRuns();
    void mousePortForEveryDevice();

private:
    // The window, connected once the connected record has been handled.
    void openConnected();

    FakeUserIdentity theUser;
    std::unique_ptr<ScopedPlatformFake<UserIdentity>> theUserGuard;
    std::unique_ptr<VORNTest> theWindow;
};

void TestVorntestFakeApi::initTestCase()
{
    theUser.uid = 1234;
    theUserGuard.reset(new ScopedPlatformFake<UserIdentity>(&theUser));
    showLogWindow(nullptr);
}

void TestVorntestFakeApi::init()
{
    FakeDriver::instance().reset();
    logWindow()->clearLog();
}

void TestVorntestFakeApi::cleanup()
{
    theWindow.reset();
}

void TestVorntestFakeApi::openConnected()
{
    theWindow.reset(new VORNTest(CommandLineArguments()));
    FakeDriver::instance().deliverConfiguration(_ConfigDriverConnected);
    QTRY_VERIFY(driverState().registeredWithDriver);
}

// Pressure is the record's z over the device's maximum; without a usable maximum, or without
// pressure in the record, the pen draws as a touch does.
void TestVorntestFakeApi::penPressure_data()
{
    QTest::addColumn<int>("maxZ"); // -1: the query fails
    QTest::addColumn<bool>("zValid");
    QTest::addColumn<uint>("z");
    QTest::addColumn<QString>("pressure"); // the DOWN line's tail
    QTest::newRow("maximum unknown") << -1 << true << 500u << "";
    QTest::newRow("maximum 0") << 0 << true << 500u << "";
    QTest::newRow("negative maximum") << -7 << true << 500u << "";
    QTest::newRow("no pressure in the record") << 1000 << false << 500u << "";
    QTest::newRow("half") << 1000 << true << 500u << " pressure: 50%";
    QTest::newRow("beyond the maximum") << 1000 << true << 4294967295u << " pressure: 4.29497e+08%";
}

void TestVorntestFakeApi::penPressure()
{
    QFETCH(int, maxZ);
    QFETCH(bool, zValid);
    QFETCH(uint, z);
    QFETCH(QString, pressure);
    if (maxZ != -1)
        FakeDriver::instance().setMaxZ(kPen, maxZ);
    openConnected();
    FakeDriver::instance().deliver(penRecord(true, zValid, z));
    QTRY_COMPARE(logCount(), 1);
    QCOMPARE(logTexts(), QStringList{"VORN device 4 stylus 0 DOWN at coordinates ( 0.250004 0.250004 )" + pressure});
    const QStringList labels = theWindow->paintWidget()->shownLabels();
    QCOMPARE(labels.value(0), QString("VORN device 4 pen 1"));
    QCOMPARE(labels.size(), pressure.isEmpty() ? 1 : 2);
}

void TestVorntestFakeApi::libraryCalls()
{
    openConnected();
    // A reconnection registers the name again, which the driver keeps per connection; the
    // library registers the callbacks again by itself.
    FakeDriver::instance().deliverConfiguration(_ConfigDriverConnected);
    FakeDriver::instance().deliverConfiguration(_ConfigSettingsChanged);
    QCoreApplication::processEvents();
    QCOMPARE(FakeDriver::instance().registeredPrograms(), (QStringList{"vorn-test_1234", "vorn-test_1234"}));
    theWindow.reset();
    QCOMPARE(FakeDriver::instance().lifecycleCalls(),
             (QStringList{"HXApiRegisterEvent 20", "HXApiOpen", "HXApiRegisterEvent 4008200", "HXApiUnregisterEvent",
                          "HXApiUnregisterEvent", "HXApiClose"}));
    QVERIFY(FakeDriver::instance().registrations().isEmpty());
    QVERIFY(FakeDriver::instance().mousePortCalls().isEmpty());
}

// Another instance holds the name: this one runs as well.
void TestVorntestFakeApi::refusedRegistrationStillRuns()
{
    FakeDriver::instance().setRegisterProgramResult(false);
    openConnected();
    FakeDriver::instance().deliver(penRecord(true, false, 0));
    QTRY_COMPARE(logCount(), 1);
}

void TestVorntestFakeApi::mousePortForEveryDevice()
{
    FakeDriver::instance().setDevices({3, 5, 9}, {3});
    openConnected();
    answerQuestion(QMessageBox::Yes);
    theWindow->findChild<QAction*>("actionEnableMouse")->trigger();
    using Calls = QList<QPair<unsigned char, unsigned short>>;
    QCOMPARE(FakeDriver::instance().mousePortCalls(), (Calls{{3, 0}, {5, 0}, {9, 0}}));
    FakeDriver::instance().clearMousePortCalls();
    theWindow.reset();
    QCOMPARE(FakeDriver::instance().mousePortCalls(), (Calls{{3, 1}, {5, 1}, {9, 1}}));
}

QTEST_MAIN(TestVorntestFakeApi)
#include "tst_vorntestfakeapi.moc"
