// The program "VORN Calibrate" itself against the real daemon: the exit codes of its command
// lines (on the offscreen platform, so with one screen), the message to the other clients when
// no device is connected, and a second instance. Also its Dock hiding.

#include "calibratefixture.h"
#include "platformfakes.h"
#include "programrun.h"

#include "apitest.h"
#include "daemonfixture.h"
#include "librarytarget.h"
#include "probeclient.h"

#include "calibrate/hidedock.h"

#include "vornapi.h"

#include <QElapsedTimer>
#include <QtTest>

#include <cstring>

using namespace calibratetest;

namespace {
const QString kIdentified = QStringLiteral("identified");
const QString kStatus = QStringLiteral("calibration.status");
// Includes the unplugged device, so the rows that expect every device to be marked identified
// cover one that is not connected too.
const QList<unsigned char> kAll{kFirst, kSecond, kThird, kUnplugged};
}

class TestCalibrateProgram : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void exitCodes_data();
    void exitCodes();
    void noDriver();
    void noDeviceConnected();
    void secondInstance();
    void hideDockAsksAndLogsARefusal();

private:
    // A touch of a virtual device gives records that say whether a client holds "VORN Calibrate"
    // and whether one has the mouse port off: the record of a touch made now.
    _PointerEvent TouchRecord();
    bool WaitUntilCalibrating(bool calibrating);

    std::unique_ptr<DaemonProcess> theDaemon;
    // Collects records over the whole run of the tests, so a test that waits for a new one notes
    // the count first and searches from there.
    apitest::RecordSink theRecords;
};

void TestCalibrateProgram::initTestCase()
{
    QVERIFY(QFile::exists(ProgramPath()));
    theDaemon = StartDaemon();
    QVERIFY(theDaemon);
    QVERIFY(HXApiRegisterEvent(0, theRecords.context(), _EventTypeConfiguration | _EventTypePhysicalEvent,
                               &apitest::RecordSink::callback));
    // A resting finger would become a right click.
    Set(0, QStringLiteral("interactive_touch"), QStringLiteral("0"));
    // Takes these two out of the calibration without a command word, so such a run is left with
    // kFirst, the device whose calibration.status exitCodes looks at.
    for (unsigned char device : {kSecond, kThird})
        Set(device, QStringLiteral("no_implicit_calibration"), QStringLiteral("1"));
}

void TestCalibrateProgram::init()
{
    // The driver may still count the preceding test's program as running, and a program started
    // then would end with 8 as a second instance.
    QVERIFY(WaitUntilCalibrating(false));
    // The rows that end with 2 sit through this one second, as nobody touches the device.
    Set(0, QStringLiteral("calibration_timeout"), QStringLiteral("1"));
    Remove(0, QStringLiteral("configure.invokes_calibrate"));
    // The program run by a test writes both settings, so they are cleared for each row; otherwise
    // a later row could pass on an earlier row's marks.
    for (unsigned char device : kAll) {
        Set(device, kIdentified, QStringLiteral("0"));
        Remove(device, kStatus);
    }
}

void TestCalibrateProgram::cleanupTestCase()
{
    // The library holds a pointer to theRecords, so the callback is taken out while that object
    // still exists.
    HXApiUnregisterEvent(&apitest::RecordSink::callback);
    HXApiClose();
    if (theDaemon)
        QVERIFY(theDaemon->stop());
}

_PointerEvent TestCalibrateProgram::TouchRecord()
{
    // Taken before the touch, so that the wait skips records of earlier touches, which tell an
    // older state.
    const int from = theRecords.count();
    HXApiInjectTouch(kThird, 10, 10, 0, 1);
    // The lift follows at once, so no touch stays down from one call to the next.
    HXApiInjectTouch(kThird, 10, 10, 0, 0);
    const int at = theRecords.waitFor(apitest::ofType(_EventTypePhysicalEvent), 5000, from);
    _PointerEvent record;
    std::memset(&record, 0, sizeof record);
    // Marks a record that did not come within 5 s: 0xff is neither 1 nor 0, so
    // WaitUntilCalibrating takes it for neither state and tries again.
    record.calibrating = 0xff;
    return at < 0 ? record : theRecords.records().at(at);
}

bool TestCalibrateProgram::WaitUntilCalibrating(bool calibrating)
{
    // The state arrives with touch records alone, so each try makes a new touch. A try can take 5
    // s by itself, which the 15 s allow for.
    return WaitFor([&] { return TouchRecord().calibrating == (calibrating ? 1 : 0); }, 15000);
}

void TestCalibrateProgram::exitCodes_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QString>("invokes"); // configure.invokes_calibrate; empty: not set
    QTest::addColumn<int>("exit");
    QTest::addColumn<bool>("identified"); // every device marked identified afterwards
    QTest::addColumn<QString>("status");  // calibration.status of the first device; empty: none
    QTest::addColumn<QByteArray>("why");  // on standard error: the line that says why

    const QByteArray usage = "\nUsage: VORN Calibrate [identify | device=<n> [toolbar=<m>]]\n";
    // Expected in the rows that end with 2; the Identify row also times out, but it ends with 0
    // and must not print this line.
    const QByteArray timedOut = "VORN Calibrate: timed out: no touch of the device, or no confirmation, in time\n";
    QTest::newRow("a word of no meaning") << QStringList{"calibrate"} << QString() << 4 << false << QString()
                                          << "VORN Calibrate: unknown word \"calibrate\"" + usage;
    QTest::newRow("identify with two dashes") << QStringList{"--identify"} << QString() << 4 << false << QString()
                                              << "VORN Calibrate: unknown word \"--identify\"" + usage;
    QTest::newRow("a device the driver has not") << QStringList{"device=77"} << QString() << 6 << false << QString()
                                                 << QByteArray("VORN Calibrate: device 77 is not one of the driver's devices\n");
    // Without device= the number stays 0, and the program turns it down as a handle the driver has
    // not, not as a usage error.
    QTest::newRow("toolbar=2 alone: device 0") << QStringList{"toolbar=2"} << QString() << 6 << false << QString()
                                               << QByteArray("VORN Calibrate: device 0 is not one of the driver's devices\n");
    // The number is cut to eight bits, 300 - 256 = 44, and the message names the result. The code
    // is 7 and not 6 because the driver knows device 44, though it is unplugged.
    QTest::newRow("device=300 is handle 44, unplugged") << QStringList{"device=300"} << QString() << 7 << false << QString()
                                                        << QByteArray("VORN Calibrate: device 44 is not connected\n");
    // The word is matched whatever its case. The status column stays empty because it is read from
    // the first device, which this row does not calibrate.
    QTest::newRow("DEVICE=3: calibrated, timed out") << QStringList{"DEVICE=3"} << QString() << 2 << false << QString()
                                                     << timedOut;
    QTest::newRow("Identify: its dialog times out") << QStringList{"Identify"} << QString() << 0 << true << QString()
                                                    << QByteArray();
    // Each word is valid alone; together they end with 0, yet no device is marked identified,
    // which tells this row from the Identify row above.
    QTest::newRow("identify device=2: nothing runs") << QStringList{"identify", "device=2"} << QString() << 0 << false
                                                     << QString() << QByteArray();
    // Identification runs first and marks every device, then the calibration of the first device
    // times out. Its status holds the same number as the exit code, 2.
    QTest::newRow("no word, auto: one screen calibrates") << QStringList() << QString() << 2 << true << "2" << timedOut;
    QTest::newRow("no word, never") << QStringList() << QStringLiteral("never") << 0 << true << QString() << QByteArray();
    // Unlike the command words, the setting's value is matched with its case, so "Never" does not
    // stop the calibration and the row ends like the one for auto.
    QTest::newRow("no word, Never counts as auto") << QStringList() << QStringLiteral("Never") << 2 << true << "2"
                                                   << timedOut;
    QTest::newRow("no word, always") << QStringList() << QStringLiteral("always") << 2 << true << "2" << timedOut;
}

void TestCalibrateProgram::exitCodes()
{
    QFETCH(QStringList, words);
    QFETCH(QString, invokes);
    QFETCH(int, exit);
    QFETCH(bool, identified);
    QFETCH(QString, status);
    QFETCH(QByteArray, why);
    if (!invokes.isEmpty())
        Set(0, QStringLiteral("configure.invokes_calibrate"), invokes);
    ProgramRun program(theDaemon->root(), words, QByteArray(), true);
    QCOMPARE(program.finish(), exit);
    const QByteArray errors = program.standardError();
    // An empty text asks that the program gave no message of its own. Both checks search within
    // the output, so other lines on standard error do not fail the row.
    if (why.isEmpty())
        QVERIFY2(!errors.contains("VORN Calibrate: "), errors.constData());
    else
        QVERIFY2(errors.contains(why), errors.constData());
    for (unsigned char device : kAll)
        QCOMPARE(Get(device, kIdentified), identified ? QStringLiteral("1") : QStringLiteral("0"));
    // An absent setting is turned into an empty text, which is how the table writes "none".
    QCOMPARE(Has(kFirst, kStatus) ? Get(kFirst, kStatus) : QString(), status);
}

void TestCalibrateProgram::noDriver()
{
    // Made but not started: the program is pointed at a port where nobody listens, which gives the
    // refused connection in the message.
    DaemonProcess absent;
    QVERIFY(absent.isValid());
    QVERIFY(LibraryTarget::prepare(absent));
    QElapsedTimer timer;
    timer.start();
    ProgramRun program(absent.root(), {}, QByteArray(), true);
    QCOMPARE(program.finish(), 5);
    QCOMPARE(program.standardError(), "VORN Calibrate: No connection to the driver at 127.0.0.1 port "
                                          + QByteArray::number(absent.port()) + ": Connection refused\n");
    // 302 looks, 10 ms apart.
    QVERIFY(timer.elapsed() >= 2500);
}

// A daemon without devices: the other clients hear why the program ended.
void TestCalibrateProgram::noDeviceConnected()
{
    // A daemon of its own, since the shared one has devices; the library settings are prepared for
    // it, so the program connects here.
    DaemonProcess empty;
    QVERIFY(empty.isValid());
    QVERIFY(empty.start());
    QVERIFY(LibraryTarget::prepare(empty));
    ProbeClient agent;
    QVERIFY(agent.start(empty.port()));
    // Registered before the program starts, because the message is sent during its short run and
    // would otherwise be missed.
    QVERIFY(agent.registerEvents(_EventTypeConfiguration));
    ProgramRun program(empty.root(), {QStringLiteral("identify")}, QByteArray(), true);
    QCOMPARE(program.finish(), 7);
    QCOMPARE(program.standardError(), QByteArray("VORN Calibrate: no device is connected\n"));
    const int at = agent.waitForRecord([](const _PointerEvent& record) {
        return ProbeClient::isConfiguration(record, _ConfigDeviceStatus)
               && QByteArray(record._pe._configEvent.text) == "No devices connected";
    }, 5000);
    QVERIFY(at >= 0);
    agent.stop();
    QVERIFY(empty.stop());
}

// While one instance runs, the driver knows a calibration is running and posts no mouse events
// for it; a second instance ends with 8.
void TestCalibrateProgram::secondInstance()
{
    // With no time-out the first instance stays until it is killed; init() sets one second again
    // before the next test.
    Set(0, QStringLiteral("calibration_timeout"), QStringLiteral("0"));
    // Noted before the start, so that the change in the list of clients is found even if it
    // arrives while the wait for the calibration is still on.
    const int from = theRecords.count();
    ProgramRun first(theDaemon->root(), {QStringLiteral("device=2")});
    // The second instance may start only once the driver knows the first; otherwise the two could
    // start side by side and either might be the one that ends.
    QVERIFY(WaitUntilCalibrating(true));
    QVERIFY(theRecords.waitFor(apitest::configuration(_ConfigClientsChanged), 5000, from) >= 0);
    QVERIFY(WaitFor([&] { return TouchRecord().mousePortOff == 1; }));
    ProgramRun second(theDaemon->root(), {QStringLiteral("device=3")}, QByteArray(), true);
    QCOMPARE(second.finish(), 8);
    QCOMPARE(second.standardError(), QByteArray("VORN Calibrate: another VORN Calibrate is running\n"));
    // A killed program cannot sign off, so the wait after this also shows that the driver notices
    // the lost client and ends the calibration state.
    first.kill();
    QVERIFY(WaitUntilCalibrating(false));
}

void TestCalibrateProgram::hideDockAsksAndLogsARefusal()
{
    FakePresentationOptions presentation;
    RecordingSystemLog log;
    // Declared after the two objects they stand in for, so they are taken out of use before those
    // objects are destroyed.
    const ScopedPlatformFake<PresentationOptions> presentationFake(&presentation);
    const ScopedPlatformFake<SystemLog> logFake(&log);
    calibrate::HideDock();
    // Both options go out in one request, 0x2 | 0x8 = 0xA, and while it is accepted nothing is
    // logged.
    QCOMPARE(presentation.requests, QList<int>{0x2 | 0x8});
    QCOMPARE(presentation.requested(), 0xA);
    QCOMPARE(log.entries().size(), 0);
    // The same call again, now refused: the log was empty until here, so its single entry belongs
    // to this call.
    presentation.refuse = true;
    calibrate::HideDock();
    QCOMPARE(log.entries().size(), 1);
    QCOMPARE(log.entries().first().identity, QStringLiteral("VORN Calibrate"));
    QCOMPARE(log.entries().first().message, QStringLiteral("Error. Make sure you have a valid combination of options."));
}

QTEST_MAIN(TestCalibrateProgram)
#include "tst_calibrateprogram.moc"
