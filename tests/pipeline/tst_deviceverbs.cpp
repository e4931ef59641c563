// The device verbs through the real daemon: handles and their positions, devices added and
// deleted with their rows, what a connection knows of its device, calibration requests, and the
// serial ports a client may name.

#include "daemonfixture.h"
#include "daemonprocess.h"
#include "openfiles.h"
#include "probeclient.h"
#include "ptypair.h"

#include <QtTest>

#include <memory>

// Drives one daemon process with one client, both started in initTestCase and stopped in
// cleanupTestCase. A test sends verbs through the client, checks the reply, and where rows matter
// reads the daemon's database file directly through Sql. The daemon is shared and devices a test
// adds may stay behind, so the tests count rows before and after a step or look positions up
// afresh instead of assuming an empty database. The client is registered for configuration events,
// which calibrateRequests waits for.
class TestDeviceVerbs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void addDevice_data();
    void addDevice();
    void relativeDevices();
    void deleteDevice();
    void deviceState();
    void calibrateRequests_data();
    void calibrateRequests();
    void verbsThatDoNothing();
    void serialPortsOnlyOnSerialLines_data();
    void serialPortsOnlyOnSerialLines();

private:
    // Reads the database file itself, not through a verb, so a check sees what was stored and not
    // what the daemon says about it.
    QStringList Sql(const QString& statement) { return sqlOnFile(theDaemon->databaseFile(), {statement}); }
    QString Add(const QString& controller, const QString& name);

    // Null until initTestCase creates it, hence the check in cleanupTestCase.
    std::unique_ptr<DaemonProcess> theDaemon;
    ProbeClient theClient;
};

void TestDeviceVerbs::initTestCase()
{
    theDaemon.reset(new DaemonProcess("logerrors=y\n"));
    // A failure here ends initTestCase; Qt Test then runs none of the tests but still calls
    // cleanupTestCase.
    QVERIFY2(theDaemon->isValid(), qPrintable(theDaemon->error()));
    QVERIFY(theDaemon->start());
    QVERIFY(theClient.start(theDaemon->port()));
    QVERIFY(theClient.registerEvents(_EventTypeConfiguration));
}

void TestDeviceVerbs::cleanupTestCase()
{
    // The client goes first, while the daemon it is connected to still runs.
    theClient.stop();
    if (theDaemon)
        QVERIFY(theDaemon->stop());
}

QString TestDeviceVerbs::Add(const QString& controller, const QString& name)
{
    // An error in the reply is not looked at here: a refused add shows only when the caller uses
    // the handle.
    return theClient.call("adddevice", {"controller=" + controller, "name=" + name}).scalar("newhandle");
}

void TestDeviceVerbs::addDevice_data()
{
    QTest::addColumn<QString>("controller");
    // An empty error means the add must succeed.
    QTest::addColumn<QString>("error");
    QTest::newRow("HID touch screen") << "1" << "";
    QTest::newRow("the global scope") << "0" << "Controller 0 does not exist";
    QTest::newRow("no such type") << "999" << "Controller 999 does not exist";
    // As a piece of SQL this text would be a condition that holds for every row; it has to be
    // taken as one value and come back whole in the message.
    QTest::newRow("not a number") << "1 or 1=1" << "Controller 1 or 1=1 does not exist";
}

void TestDeviceVerbs::addDevice()
{
    QFETCH(QString, controller);
    QFETCH(QString, error);
    // Counted anew for each row, since the row that succeeds leaves its device in the table.
    const int devices = Sql("select count(*) from vorn_connection").first().toInt();
    const ProbeClient::Reply reply = theClient.call("adddevice", {"controller=" + controller, "name=Added panel"});
    QCOMPARE(reply.error, error);
    if (!error.isEmpty()) {
        // A refused add must leave no half-made connection behind.
        QCOMPARE(Sql("select count(*) from vorn_connection").first().toInt(), devices);
        return;
    }
    const QString handle = reply.scalar("newhandle");
    // The fixed "1" fits because the single row that gets this far uses controller 1; a further
    // succeeding controller would need its own value here.
    QCOMPARE(Sql("select id_vorn_controller from vorn_connection where id = " + handle), QStringList{"1"});
    QCOMPARE(Sql("select value from vorn_setting where name = 'device_name' and id_vorn_connection = " + handle),
             QStringList{"Added panel"});
    QCOMPARE(theClient.call("getusbinfo", {"id=" + handle}).scalar("manufacturer"), QString());
    // An answer of 0, and not "Device not found", shows that the new device can be reached at
    // once, without a restart.
    QCOMPARE(theClient.call("getmaxz", {"id=" + handle}).scalar("maxz"), QStringLiteral("0"));
}

void TestDeviceVerbs::relativeDevices()
{
    const QString first = Add("1", "First");
    const QString second = Add("1", "Second");
    // A device's index is its place in the order of the ids, counted from 0. With four rows and
    // the second device last, it has index 3 and the first one index 2.
    const QStringList handles = Sql("select id from vorn_connection order by id");
    const int n = handles.size();
    const int at = handles.indexOf(second);
    QCOMPARE(theClient.call("getrelativedevice", {QStringLiteral("index=%1").arg(at)}).scalar("handle"), second);
    QCOMPARE(theClient.call("getrelativedevicefromhandle", {"handle=" + first}).scalar("index"), QString::number(at - 1));
    // Out of range is an answer, not a failure.
    for (int index : {-1, n}) {
        const ProbeClient::Reply reply = theClient.call("getrelativedevice", {QStringLiteral("index=%1").arg(index)});
        // The verb succeeds and the message travels as an ordinary scalar of the reply. The lookup
        // by handle below differs: there the verb itself fails.
        QVERIFY(reply.ok);
        QCOMPARE(reply.scalar("error"), QStringLiteral("Invalid index"));
        QVERIFY(reply.scalar("handle").isEmpty());
    }
    QCOMPARE(theClient.call("getrelativedevicefromhandle", {"handle=99999"}).error, QStringLiteral("Invalid handle"));
    QCOMPARE(theClient.call("getrelativedevice").error, QStringLiteral("Internal error missing scalar index"));
}

void TestDeviceVerbs::deleteDevice()
{
    const QString handle = Add("1", "Doomed");
    // Gives the device a setting of its own, so that its deletion has a row to clear.
    QVERIFY(theClient.call("setsetting", {"name=sound.touch", "value=3", "id=" + handle, "is_int=y", "is_device=y"}).ok);
    // The rows of the controller are defaults that do not belong to this device; their number must
    // be the same after the deletion.
    const int defaults = Sql("select count(*) from vorn_setting where id_vorn_controller = 1").first().toInt();
    // Without this check, the count of 0 after the deletion would prove nothing.
    QVERIFY(Sql("select count(*) from vorn_setting where id_vorn_connection = " + handle).first().toInt() > 0);

    QVERIFY(theClient.call("deldevice", {"device=" + handle}).ok);
    QCOMPARE(Sql("select count(*) from vorn_connection where id = " + handle), QStringList{"0"});
    QCOMPARE(Sql("select count(*) from vorn_setting where id_vorn_connection = " + handle), QStringList{"0"});
    QCOMPARE(Sql("select count(*) from vorn_setting where id_vorn_controller = 1").first().toInt(), defaults);
    QCOMPARE(theClient.call("getrelativedevicefromhandle", {"handle=" + handle}).error, QStringLiteral("Invalid handle"));
    // The live connection went with it.
    QCOMPARE(theClient.call("getmaxz", {"id=" + handle}).error, QStringLiteral("Device not found"));
    // A handle already deleted, one never given out and one that is no number get the same answer,
    // so deleting twice is an error.
    for (const QString& device : {handle, QStringLiteral("99999"), QStringLiteral("x")})
        QCOMPARE(theClient.call("deldevice", {"device=" + device}).error, QStringLiteral("Invalid handle"));
}

void TestDeviceVerbs::deviceState()
{
    const QString real = Add("1", "Screen");
    const QString virtualDevice = Add("2", "Virtual");
    // No hardware stands behind the device on controller 1, so it counts as not connected; the one
    // on controller 2 is connected as soon as it is added.
    QCOMPARE(theClient.call("isdeviceconnected", {"id=" + real}).scalar("connected"), QStringLiteral("n"));
    QCOMPARE(theClient.call("isdeviceconnected", {"id=" + virtualDevice}).scalar("connected"), QStringLiteral("y"));
    // For an unknown id this verb answers "n", whereas the two verbs below fail.
    QCOMPARE(theClient.call("isdeviceconnected", {"id=99999"}).scalar("connected"), QStringLiteral("n"));
    for (const QString& verb : {QStringLiteral("getmaxz"), QStringLiteral("getusbinfo")})
        QCOMPARE(theClient.call(verb, {"id=99999"}).error, QStringLiteral("Device not found"));
}

void TestDeviceVerbs::calibrateRequests_data()
{
    QTest::addColumn<QString>("calmode");
    QTest::addColumn<int>("letter");
    // The expected letter is not simply the first of the word: "configure" gives 'o', while
    // "toolbar" gives 't'. An empty mode gives 0.
    QTest::newRow("configure") << "configure" << int('o');
    QTest::newRow("identify") << "i" << int('i');
    QTest::newRow("toolbar") << "toolbar" << int('t');
    QTest::newRow("empty") << "" << 0;
}

void TestDeviceVerbs::calibrateRequests()
{
    QFETCH(QString, calmode);
    QFETCH(int, letter);
    // Taken before the call, so that the record of an earlier row cannot be mistaken for this
    // one's.
    const int from = theClient.records().size();
    QVERIFY(theClient.call("calibrate", {"id=7", "toolbar=2", "calmode=" + calmode}).ok);
    const int at = theClient.waitForRecord([](const _PointerEvent& e) { return ProbeClient::isConfiguration(e, _ConfigCalibrate); },
                                           2000, from);
    QVERIFY(at >= 0);
    const _PointerEvent record = theClient.records().at(at);
    QCOMPARE(record._pe._configEvent.calDevice, 7);
    QCOMPARE(record._pe._configEvent.calToolbar, 2);
    QCOMPARE(record._pe._configEvent.calMode, letter);
    // The id of the request travels in calDevice; the record's own device field stays 0.
    QCOMPARE(int(record.hDevice), 0);
}

void TestDeviceVerbs::verbsThatDoNothing()
{
    for (const QString& verb : {QStringLiteral("display_change"), QStringLiteral("wait4install")}) {
        const ProbeClient::Reply reply = theClient.call(verb);
        QVERIFY(reply.ok);
        QVERIFY(reply.scalars.isEmpty());
    }
}

void TestDeviceVerbs::serialPortsOnlyOnSerialLines_data()
{
    // "pty" and "file" stand for paths that exist only once the test runs; another kind is used as
    // the path itself.
    QTest::addColumn<QString>("kind");
    QTest::newRow("a pseudo-terminal") << "pty";
    QTest::newRow("the controlling terminal") << "/dev/tty";
    QTest::newRow("a regular file") << "file";
}

// Any local client may make a device serial and name its port: the root daemon opens none of
// these, and says so once in its log.
void TestDeviceVerbs::serialPortsOnlyOnSerialLines()
{
    QFETCH(QString, kind);
    // Has to outlive the checks: the slave path belongs to this pair.
    PtyPair pty;
    const QString file = theDaemon->root() + "/not-a-line";
    QVERIFY(writeText(file, "text"));
    const QString port = kind == "pty" ? pty.slavePath() : kind == "file" ? file : kind;

    const QString handle = Add("1", "Serial");
    // Each text is cut at its first '=': "rs232.port=/dev/tty" sets rs232.port to "/dev/tty", and
    // a later '=' would stay in the value.
    for (const QString& setting : {QString("port_type=serial"), "rs232.port=" + port})
        QVERIFY(theClient.call("setsetting", {"name=" + setting.section('=', 0, 0), "value=" + setting.section('=', 1),
                                              "id=" + handle, "is_int=n", "is_device=y"})
                    .ok);
    // The settings are answered before the port is tried, so the log is polled for up to 15 s. The
    // port is part of the text looked for, since the rows share one log.
    QTRY_VERIFY_WITH_TIMEOUT(logHas(theDaemon->logFile(), "Refusing serial port " + port + ": "), 15000);
    // Checked after the log line, when the daemon has already decided about the port.
    QCOMPARE(OpenCount(port, theDaemon->process().processId()), 0);
    // Nothing may have been written to the terminal either.
    QVERIFY(pty.drain(50).isEmpty());
    // Leaves no serial device behind for the next row.
    QVERIFY(theClient.call("deldevice", {"device=" + handle}).ok);
}

// Runs on a QCoreApplication, so no display is needed. The .moc include below is required because
// the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestDeviceVerbs)
#include "tst_deviceverbs.moc"
