// The EEPROM calibration start at a device's registration: the read status reset (its row made
// when missing), the utility started with the device's handle when the device asks for it, and
// a utility that is not there logged without stopping the device.

#include "pipelinetest.h"
#include "platformfakes.h"

#include "vorn/eepromcalibrationread.h"
#include "vorn/settings.h"
#include "platform/pathmapper.h"

#include <QtTest>

using namespace pipelinetest;

namespace {
QString ReadStatus(const Connection* connection)
{
    return inputtest::scalar(QStringLiteral("select value from vorn_setting where id_vorn_connection = %1 and "
                                            "name = 'eeprom.calibration.readstatus'")
                                 .arg(connection->ConnectionId()),
                             QStringLiteral("value"));
}
}

// Each test builds a Device inside the test process, and the settings handed to its constructor
// decide what the registration does. Where a RecordingCommandRunner stands in for the platform's
// runner, commands are noted and can be checked afterwards.
class TestEepromCalibration : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void withoutProtocolNothingChanges();
    void statusResetWithoutRead();
    void utilityStartedForTheDevice();
    void missingUtilityIsLogged();
};

void TestEepromCalibration::initTestCase()
{
    Init();
}

void TestEepromCalibration::withoutProtocolNothingChanges()
{
    RecordingCommandRunner runner;
    // Put in place before the device, whose registration may already start the utility. Being
    // declared earlier, it also outlives the device.
    ScopedPlatformFake<CommandRunner> fake(&runner);
    // Asking for the calibration is not enough: without a protocol there is neither a status row
    // nor a run.
    Device device({"eeprom.calibration_on=1"});
    QCOMPARE(ReadStatus(device.connection), QStringLiteral("<none>"));
    QCOMPARE(EepromCalibrationRead::Running(), 0);
    QVERIFY(runner.calls().isEmpty());
}

void TestEepromCalibration::statusResetWithoutRead()
{
    RecordingCommandRunner runner;
    ScopedPlatformFake<CommandRunner> fake(&runner);
    Device device({"eeprom.protocol=tsharc-usb", "eeprom.calibration_on=0"});
    QCOMPARE(ReadStatus(device.connection), QStringLiteral("0"));
    // Every registration resets what the utility wrote.
    device.Set(QStringLiteral("eeprom.calibration.readstatus"), QStringLiteral("1"));
    // Registers the same key a second time, as when a device comes back; the "1" stored above must
    // not survive it.
    Connection::RegisterDatasource(device.key, device.key, false, device.controller, true);
    QCOMPARE(ReadStatus(device.connection), QStringLiteral("0"));
    // The reset has to change the existing row, not add a second one of the same name.
    QCOMPARE(inputtest::scalar(QStringLiteral("select count(*) as n from vorn_setting where id_vorn_connection = %1 and "
                                              "name = 'eeprom.calibration.readstatus'")
                                   .arg(device.connection->ConnectionId()),
                               QStringLiteral("n")),
             QStringLiteral("1"));
    QVERIFY(runner.calls().isEmpty());
}

void TestEepromCalibration::utilityStartedForTheDevice()
{
    RecordingCommandRunner runner;
    ScopedPlatformFake<CommandRunner> fake(&runner);
    Device device({"eeprom.protocol=ar1xxx-usb", "eeprom.calibration_on=1"});
    // The run ends through the event loop, so its end is waited for before the calls are counted.
    QTRY_COMPARE(EepromCalibrationRead::Running(), 0);
    QCOMPARE(runner.calls().size(), 1);
    const RecordingCommandRunner::Call call = runner.calls().first();
    // The expected path goes through the same mapping as the code under test, so it holds for a
    // relocated root too.
    QCOMPARE(call.program, PathMapper::map(QStringLiteral("/usr/local/bin/vornutils")));
    QCOMPARE(call.arguments, (QStringList{"device", device.connection->ConnectionId(), "readeepromcal"}));
    QVERIFY(!call.detached);
    // Still "0", because the recording runner carries nothing out that could write a status.
    QCOMPARE(ReadStatus(device.connection), QStringLiteral("0"));
}

void TestEepromCalibration::missingUtilityIsLogged()
{
    // Started before the device is made, since the message comes from its registration. No fake
    // runner is set here, so the start is really tried.
    inputtest::startLog();
    Device device({"eeprom.protocol=ar1xxx-usb", "eeprom.calibration_on=1"});
    QTRY_COMPARE(EepromCalibrationRead::Running(), 0);
    QCOMPARE(inputtest::logged(QStringLiteral("could not be started; the device keeps its calibration settings")), 1);
    // The device goes on with the calibration it has.
    RecordingPipelineOutput out;
    ScopedPipelineOutput scope(&out);
    device.Send(4095, 0, true);
    // Raw 4095 comes out as 65535, so touches are still scaled and delivered.
    QCOMPARE(out.ofType(_EventTypeXY).first()._pe._xyEvent.cx, 65535);
}

QTEST_GUILESS_MAIN(TestEepromCalibration)
#include "tst_eepromcalibration.moc"
