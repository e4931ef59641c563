// The descriptor change check of the decoding-settings rebuild: the digest row of each
// controller interface, and the calibration resets it makes when the descriptor changed or
// devices lack a calibration.

#include "hidreports.h"
#include "inputtest.h"

#include "vorn/settings.h"
#include "vorn/usb/controllersettings.h"

#include <QtTest>

using inputtest::logged;
using inputtest::Rig;
using inputtest::scalar;

namespace {
const QString kDevice = QStringLiteral("04f3.3045.1");

QStringList WithDefaults(const QStringList& settings)
{
    return QStringList{"hid.is_hid=1",  "hid.is_auto=1", "calibration_points=9", "calx0=11",
                       "caly0=12", "calx1=100", "caly1=200"}
           + settings;
}

QString ControllerValue(const QString& controller, const QString& name)
{
    return scalar(QStringLiteral("select value from vorn_setting where id_vorn_controller = %1 and name = '%2'")
                      .arg(controller, name),
                  QStringLiteral("value"));
}

// A device of the controller with its own rows ("name=value"); its handle.
QString AddDevice(const QString& controller, const QStringList& settings)
{
    execute(QStringLiteral("insert into vorn_connection (id_vorn_controller, connection_key) values (%1, '')").arg(controller));
    const QString id = scalar(QStringLiteral("select max(id) as id from vorn_connection"), QStringLiteral("id"));
    for (const QString& setting : settings) {
        const int equals = setting.indexOf(QLatin1Char('='));
        execute(QStringLiteral("insert into vorn_setting (name, value, id_vorn_connection, is_connection_specific) "
                               "values ('%1', '%2', %3, 1)")
                    .arg(setting.left(equals), setting.mid(equals + 1), id));
    }
    return id;
}

// The device's own calibration rows, "name=value", by name.
QStringList CalibrationRows(const QString& device)
{
    const QStringList names = queryColumn(
        QStringLiteral("select name || '=' || value as row from vorn_setting where id_vorn_connection = %1 "
                       "and (name like 'cal%' or name = 'calibration_points') order by name")
            .arg(device),
        QStringLiteral("row"));
    return names;
}

const QStringList kCalibrated{"calibration_points=4", "calx0=1", "caly0=2", "calx1=300", "caly1=400", "identified=1"};
}

class TestDescriptorChange : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void firstCheckStoresTheDigest();
    void unchangedDescriptorResetsNothing();
    void changedDescriptorResets_data();
    void changedDescriptorResets();
    void uncalibratedDeviceResetsItsOwnType();
    void resetCreatesNoDefaultRows();
    void mouseReportKeepsTheTouchRange();
    void mouseBeforeTouchTakesTheTouchRange();
    void newDescriptorRebuildsBeforeTheNextPacket();
};

void TestDescriptorChange::initTestCase()
{
    inputtest::initDatabase();
}

// The devices of one test must not make another's checks reset.
void TestDescriptorChange::init()
{
    execute(QStringLiteral("delete from vorn_setting where id_vorn_connection is not null"));
    execute(QStringLiteral("delete from vorn_connection"));
    inputtest::startLog();
}

void TestDescriptorChange::firstCheckStoresTheDigest()
{
    Rig rig(WithDefaults({}));
    const QString device = AddDevice(rig.controllerId, kCalibrated);
    const QByteArray descriptor = hidfixtures::SingleTouch().descriptor;
    rig.addDevice(kDevice, descriptor);
    rig.decoder.Settings().GetControllerSettings(rig.controllerId, kDevice);

    QCOMPARE(ControllerValue(rig.controllerId, "hid.report_descriptor.crc.0"), hidreports::DescriptorDigest(descriptor));
    QCOMPARE(ControllerValue(rig.controllerId, "calx1"), QStringLiteral("100"));
    QCOMPARE(CalibrationRows(device).size(), 5);
    QCOMPARE(logged(QStringLiteral("Triggering reset")), 0);
    QCOMPARE(logged(QStringLiteral("hidSHA256 0 ") + hidreports::DescriptorDigest(descriptor)), 1);
}

void TestDescriptorChange::unchangedDescriptorResetsNothing()
{
    Rig rig(WithDefaults({"hid.detect_hidrd_change=1"}));
    const QString device = AddDevice(rig.controllerId, kCalibrated);
    rig.addDevice(kDevice, hidfixtures::SingleTouch().descriptor);
    for (int i = 0; i < 3; ++i) {
        theMakeStale = true;
        rig.decoder.Settings().GetControllerSettings(rig.controllerId, kDevice);
    }
    QCOMPARE(queryColumn(QStringLiteral("select value from vorn_setting where name = 'hid.report_descriptor.crc.0' "
                                        "and id_vorn_controller = ") + rig.controllerId,
                         QStringLiteral("value"))
                 .size(),
             1);
    QCOMPARE(ControllerValue(rig.controllerId, "calx1"), QStringLiteral("100"));
    QCOMPARE(CalibrationRows(device).size(), 5);
    QCOMPARE(logged(QStringLiteral("Triggering reset")), 0);
}

void TestDescriptorChange::changedDescriptorResets_data()
{
    QTest::addColumn<bool>("detectChange");
    QTest::newRow("device calibrations kept") << false;
    QTest::newRow("device calibrations deleted") << true;
}

void TestDescriptorChange::changedDescriptorResets()
{
    QFETCH(bool, detectChange);
    Rig rig(WithDefaults({QStringLiteral("hid.detect_hidrd_change=%1").arg(detectChange ? 1 : 0)}));
    const QString identified = AddDevice(rig.controllerId, kCalibrated);
    const QString notIdentified = AddDevice(rig.controllerId, kCalibrated.mid(0, 5));
    const QString otherType = AddDevice(inputtest::newControllerId(), kCalibrated);
    rig.addDevice(kDevice, hidfixtures::SingleTouch().descriptor);
    rig.decoder.Settings().GetControllerSettings(rig.controllerId, kDevice);

    const QByteArray changed = hidfixtures::SingleFinger().descriptor;
    rig.addDevice(kDevice, changed);
    theMakeStale = true;
    rig.decoder.Settings().GetControllerSettings(rig.controllerId, kDevice);

    QCOMPARE(ControllerValue(rig.controllerId, "hid.report_descriptor.crc.0"), hidreports::DescriptorDigest(changed));
    QCOMPARE(ControllerValue(rig.controllerId, "calibration_points"), QStringLiteral("2"));
    QCOMPARE(ControllerValue(rig.controllerId, "calx0"), QStringLiteral("0"));
    QCOMPARE(ControllerValue(rig.controllerId, "caly0"), QStringLiteral("0"));
    QCOMPARE(ControllerValue(rig.controllerId, "calx1"), QStringLiteral("4095"));
    QCOMPARE(ControllerValue(rig.controllerId, "caly1"), QStringLiteral("4095"));
    QCOMPARE(CalibrationRows(identified).size(), detectChange ? 0 : 5);
    QCOMPARE(CalibrationRows(notIdentified).size(), 5);
    QCOMPARE(CalibrationRows(otherType).size(), 5);
    QCOMPARE(logged(QStringLiteral("Triggering reset")), 1);
}

// A device of any type without a calibration makes the check reset its own type's defaults,
// and delete the calibrations of the listed devices of its own type.
void TestDescriptorChange::uncalibratedDeviceResetsItsOwnType()
{
    Rig rig(WithDefaults({}));
    QStringList uncalibrated = kCalibrated;
    uncalibrated.replaceInStrings(QStringLiteral("caly1=400"), QStringLiteral("caly1=0"));
    const QString ownUncalibrated = AddDevice(rig.controllerId, uncalibrated);
    const QString ownCalibrated = AddDevice(rig.controllerId, kCalibrated);
    const QString otherUncalibrated = AddDevice(inputtest::newControllerId(), uncalibrated);
    rig.addDevice(kDevice, hidfixtures::SingleTouch().descriptor);
    rig.decoder.Settings().GetControllerSettings(rig.controllerId, kDevice);

    QCOMPARE(ControllerValue(rig.controllerId, "calx1"), QStringLiteral("32767"));
    QCOMPARE(ControllerValue(rig.controllerId, "calibration_points"), QStringLiteral("2"));
    QCOMPARE(CalibrationRows(ownUncalibrated).size(), 0);
    QCOMPARE(CalibrationRows(ownCalibrated).size(), 5);
    QCOMPARE(CalibrationRows(otherUncalibrated).size(), 5);
}

void TestDescriptorChange::resetCreatesNoDefaultRows()
{
    Rig rig({"hid.is_hid=1", "hid.is_auto=1"});
    AddDevice(rig.controllerId, {"caly1=0"});
    rig.addDevice(kDevice, hidfixtures::SingleTouch().descriptor);
    rig.decoder.Settings().GetControllerSettings(rig.controllerId, kDevice);
    QCOMPARE(logged(QStringLiteral("Triggering reset")), 1);
    for (const char* name : {"calx1", "caly1", "calx0", "calibration_points"})
        QCOMPARE(ControllerValue(rig.controllerId, name), QStringLiteral("<none>"));
}

// A mouse report after the touch report of the same descriptor keeps the touch report's range
// as the default calibration.
void TestDescriptorChange::mouseReportKeepsTheTouchRange()
{
    Rig rig(WithDefaults({}));
    AddDevice(rig.controllerId, {"caly1=0"});
    const QByteArray mouse = hidfixtures::BytesFromHex(
        "05 01 09 02 A1 01 85 02 A1 00 05 09 19 01 29 03 15 00 25 01 95 03 75 01 81 02"
        " 95 01 75 05 81 03 05 01 09 30 09 31 15 81 25 7F 75 08 95 02 81 06 C0 C0");
    rig.addDevice(kDevice, hidfixtures::SingleTouch().descriptor + mouse);
    rig.decoder.Settings().GetControllerSettings(rig.controllerId, kDevice);
    QCOMPARE(logged(QStringLiteral("Triggering reset")), 2);
    QCOMPARE(ControllerValue(rig.controllerId, "calx1"), QStringLiteral("32767"));
    QCOMPARE(ControllerValue(rig.controllerId, "caly1"), QStringLiteral("32767"));

    // Alone in its descriptor the mouse is its first report and sets the range itself.
    Rig alone(WithDefaults({}));
    AddDevice(alone.controllerId, {"caly1=0"});
    alone.addDevice(kDevice, mouse);
    alone.decoder.Settings().GetControllerSettings(alone.controllerId, kDevice);
    QCOMPARE(ControllerValue(alone.controllerId, "calx1"), QStringLiteral("127"));
}

// A mouse (a Pointer collection in a Mouse application) as the first report of the descriptor
// does not give the range when a touch report follows: the contacts come from the touch report,
// and so does the range they are calibrated in.
void TestDescriptorChange::mouseBeforeTouchTakesTheTouchRange()
{
    Rig rig(WithDefaults({}));
    execute(QStringLiteral("update vorn_setting set value = '0' where name = 'caly1' and id_vorn_controller = ") + rig.controllerId);
    AddDevice(rig.controllerId, {});
    rig.addDevice(kDevice, hidfixtures::MouseAndTouch().descriptor);
    rig.decoder.Settings().GetControllerSettings(rig.controllerId, kDevice);
    QCOMPARE(ControllerValue(rig.controllerId, "calx1"), QStringLiteral("2000"));
    QCOMPARE(ControllerValue(rig.controllerId, "caly1"), QStringLiteral("1000"));
}

// A device added again on its old bind key with another descriptor (or re-plugged with a new
// one) decodes by the new descriptor from its first packet on, with no settings change between,
// and the new digest is stored then.
void TestDescriptorChange::newDescriptorRebuildsBeforeTheNextPacket()
{
    Rig rig(WithDefaults({}));
    AddDevice(rig.controllerId, kCalibrated);
    const hidfixtures::Device first = hidfixtures::SingleTouch();
    rig.addDevice(kDevice, first.descriptor);
    rig.feed(kDevice, hidreports::InputReport(first.reports.first(), {{0, 100, 200}}));
    QCOMPARE(rig.out.contacts.size(), 1);
    QCOMPARE(ControllerValue(rig.controllerId, "hid.report_descriptor.crc.0"), hidreports::DescriptorDigest(first.descriptor));

    const hidfixtures::Device second = hidfixtures::Pen();
    rig.addDevice(kDevice, second.descriptor);
    rig.out.clear();
    rig.feed(kDevice, hidreports::InputReport(second.reports.first(), {{0, 300, 400}}));
    QCOMPARE(rig.out.contacts.size(), 1);
    QCOMPARE(rig.out.contacts.first().rawX, 300);
    QCOMPARE(rig.out.contacts.first().rawY, 400);
    QCOMPARE(rig.out.contacts.first().digitiserType, qint32(_DigitiserTypePen));
    QCOMPARE(ControllerValue(rig.controllerId, "hid.report_descriptor.crc.0"), hidreports::DescriptorDigest(second.descriptor));

    // The same bytes stored again (a reader re-stores its descriptor) rebuild nothing.
    rig.feed(kDevice, hidreports::InputReport(second.reports.first(), {{0, 301, 401}}));
    const int rebuilds = logged(QStringLiteral("GetControllerSettings() active"));
    rig.addDevice(kDevice, second.descriptor);
    rig.feed(kDevice, hidreports::InputReport(second.reports.first(), {{0, 302, 402}}));
    QCOMPARE(logged(QStringLiteral("GetControllerSettings() active")), rebuilds);
}

QTEST_GUILESS_MAIN(TestDescriptorChange)
#include "tst_descriptorchange.moc"
