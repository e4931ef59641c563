// Device connections: registration and the database row behind it (found by bind key, by
// family, or made with the controller's defaults and a unique name), the registry's look-ups,
// the connected state, and the hand-over of contact reports.

#include "inputtest.h"

#include "vorn/connection.h"
#include "vorn/settings.h"

#include "evk/evkcommon/evkerror.h"

#include <QtTest>

#include <climits>

using inputtest::scalar;

namespace {
const QString kHid = QStringLiteral("1");     // the catalogue's HID touch screen
const QString kVirtual = QStringLiteral("2"); // and its virtual device

QString DeviceSetting(const QString& id, const QString& name)
{
    return scalar(QStringLiteral("select value from vorn_setting where id_vorn_connection = %1 and name = '%2'").arg(id, name),
                  QStringLiteral("value"));
}

QString RowKey(const QString& id)
{
    return scalar(QStringLiteral("select connection_key from vorn_connection where id = ") + id,
                  QStringLiteral("connection_key"));
}

int Rows(const QString& table)
{
    return scalar(QStringLiteral("select count(*) as n from ") + table, QStringLiteral("n")).toInt();
}

Connection* Register(const QString& bindKey, bool family = true, const QString& controller = kHid, bool connected = true)
{
    return Connection::RegisterDatasource(bindKey, QStringLiteral("loc-") + bindKey, family, controller, connected);
}
}

class TestConnection : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void registeringTwiceMakesOneConnection();
    void newDeviceGetsItsRow();
    void deviceNamesAreNumbered();
    void familyMatchReusesTheRow();
    void familyMatchLeavesConnectedDevicesTheirRows();
    void familiesOfWholeKeys();
    void lookups();
    void connectedState();
    void deleteLeavesTheRegistry();
    void contactReportsReachTheConnection();
    void liftoffInterval();
};

void TestConnection::initTestCase()
{
    inputtest::initDatabase();
}

// Every test starts with an empty registry; the rows stay, as they do for a daemon.
void TestConnection::cleanup()
{
    Connection::DeleteAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(Connection::RegisteredCount(), size_t(0));
}

void TestConnection::registeringTwiceMakesOneConnection()
{
    const int before = Rows(QStringLiteral("vorn_connection"));
    Connection* first = Register(QStringLiteral("a1:1.A1."));
    QVERIFY(first);
    QVERIFY(first->TransportConnected());
    // A report ends the first-report state; registering again begins it anew.
    DataEvent report(kHid, QStringLiteral("a1:1.A1."), QString(), nullptr, 0, 0, 0);
    Connection::TouchReport(report);
    QVERIFY(!first->FirstReportPending());
    Connection* again = Register(QStringLiteral("a1:1.A1."), true, kHid, false);
    QCOMPARE(again, first);
    QVERIFY(!again->TransportConnected());
    QVERIFY(again->FirstReportPending());
    QCOMPARE(Rows(QStringLiteral("vorn_connection")), before + 1);
}

void TestConnection::newDeviceGetsItsRow()
{
    const QString devices = scalar(QStringLiteral("select value from vorn_setting where name = 'number_of_devices'"),
                                   QStringLiteral("value"));
    Connection* connection = Register(QStringLiteral("b1:1..bus:0001-port:0002."));
    QVERIFY(connection);
    const QString id = connection->ConnectionId();
    QVERIFY(id.toInt() > 0);
    QCOMPARE(RowKey(id), QStringLiteral("b1:1..bus:0001-port:0002."));
    QCOMPARE(scalar(QStringLiteral("select id_vorn_controller from vorn_connection where id = ") + id,
                    QStringLiteral("id_vorn_controller")),
             kHid);
    QCOMPARE(scalar(QStringLiteral("select value from vorn_setting where name = 'number_of_devices'"), QStringLiteral("value")),
             QString::number(devices.toInt() + 1));
    // Every per-device default of the controller is copied; the location is the device's own.
    const int defaults = scalar(QStringLiteral("select count(*) as n from vorn_setting where id_vorn_controller = 1 "
                                               "and is_connection_specific = 1"),
                                QStringLiteral("n"))
                             .toInt();
    const int own = scalar(QStringLiteral("select count(*) as n from vorn_setting where id_vorn_connection = ") + id,
                           QStringLiteral("n"))
                        .toInt();
    QCOMPARE(own, defaults + 1);
    QCOMPARE(DeviceSetting(id, "calx1"), QStringLiteral("4095"));
    QCOMPARE(DeviceSetting(id, "location"), QStringLiteral("loc-b1:1..bus:0001-port:0002."));

    // A known device gets its new location.
    delete connection;
    Connection* back = Connection::RegisterDatasource(QStringLiteral("b1:1..bus:0001-port:0002."), QStringLiteral("3-3"), true,
                                                      kHid, true);
    QCOMPARE(back->ConnectionId(), id);
    QCOMPARE(DeviceSetting(id, "location"), QStringLiteral("3-3"));
}

void TestConnection::deviceNamesAreNumbered()
{
    // A controller of its own, so that its count of devices starts at 0.
    const QString controller = inputtest::newControllerId();
    execute(QStringLiteral("insert into vorn_setting (name, value, id_vorn_controller, is_connection_specific) "
                           "values ('device_name', 'Panel', %1, 1)").arg(controller));
    const QString first = Register(QStringLiteral("aa:1.X1."), false, controller)->ConnectionId();
    const QString second = Register(QStringLiteral("aa:1.X2."), false, controller)->ConnectionId();
    // A device of another type already has the third's first candidate.
    execute(QStringLiteral("insert into vorn_setting (name, value, id_vorn_connection) values ('device_name', 'Panel (3)', 9999)"));
    const QString third = Register(QStringLiteral("aa:1.X3."), false, controller)->ConnectionId();
    QCOMPARE(DeviceSetting(first, "device_name"), QStringLiteral("Panel"));
    QCOMPARE(DeviceSetting(second, "device_name"), QStringLiteral("Panel (2)"));
    QCOMPARE(DeviceSetting(third, "device_name"), QStringLiteral("Panel (4)"));
}

void TestConnection::familyMatchReusesTheRow()
{
    Connection* old = Register(QStringLiteral("c1:1..bus:0001-port:0004."));
    const QString id = old->ConnectionId();

    // The same model without a serial number, unplugged and plugged into another port: the same
    // row, under the new key.
    old->SetDisconnected();
    QPointer<Connection> orphan(old);
    Connection* moved = Register(QStringLiteral("c1:1..bus:0002-port:0001."));
    QCOMPARE(moved->ConnectionId(), id);
    QCOMPARE(RowKey(id), QStringLiteral("c1:1..bus:0002-port:0001."));
    QCOMPARE(Connection::Registered(QStringLiteral("c1:1..bus:0001-port:0004.")), nullptr);
    QCOMPARE(Connection::GetConnnectionIdFromBindKey(QStringLiteral("c1:1..bus:0002-port:0001.")), id);
    // The connection that held the old key is unreachable and goes away.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(orphan.isNull());
    QCOMPARE(Connection::GetConnection(id), moved);

    // Without family matching the same family makes a new row.
    Connection* separate = Register(QStringLiteral("c1:1..bus:0003-port:0001."), false);
    QVERIFY(separate->ConnectionId() != id);

    // The family part of a key is matched as it stands: "_" and "%" are no wildcards.
    Register(QStringLiteral("c2:1.SNX1."));
    Connection* wild = Register(QStringLiteral("c2:1.SN_1.bus:0001-port:0001."));
    QCOMPARE(RowKey(wild->ConnectionId()), QStringLiteral("c2:1.SN_1.bus:0001-port:0001."));
    QVERIFY(Connection::GetConnnectionIdFromBindKey(QStringLiteral("c2:1.SNX1.")) != wild->ConnectionId());
}

void TestConnection::familyMatchLeavesConnectedDevicesTheirRows()
{
    // Two identical devices without serial numbers: the second one gets a row of its own while
    // the first one is connected, and both stay reachable by their keys.
    Connection* first = Register(QStringLiteral("c3:1..bus:0001-port:0001."));
    Connection* second = Register(QStringLiteral("c3:1..bus:0001-port:0002."));
    QVERIFY(second->ConnectionId() != first->ConnectionId());
    QCOMPARE(RowKey(first->ConnectionId()), QStringLiteral("c3:1..bus:0001-port:0001."));
    QCOMPARE(Connection::Registered(QStringLiteral("c3:1..bus:0001-port:0001.")), first);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(Connection::GetConnection(first->ConnectionId()), first);

    // A keyless row of the controller is not taken from the connected device that holds it.
    execute(QStringLiteral("update vorn_connection set connection_key = '' where id = ") + first->ConnectionId());
    Connection* third = Register(QStringLiteral("c3:1..bus:0001-port:0003."));
    QVERIFY(third->ConnectionId() != first->ConnectionId());
    QVERIFY(third->ConnectionId() != second->ConnectionId());
}

void TestConnection::familiesOfWholeKeys()
{
    // A keyless row of the controller (a device added through the API) is taken by the first
    // device of its type that registers with family matching; the added device's connection
    // gives way to it.
    const QString controller = inputtest::newControllerId();
    QPointer<Connection> added = new Connection(QStringLiteral("<ignore>"), QStringLiteral("<ignore>"), true, controller,
                                                QStringLiteral("Added"));
    Connection::AddAlias(QStringLiteral("<ignore>"), added);
    const QString keyless = added->ConnectionId();
    QCOMPARE(RowKey(keyless), QString());
    Connection* real = Register(QStringLiteral("d1:1.X1."), true, controller);
    QCOMPARE(real->ConnectionId(), keyless);
    QCOMPARE(RowKey(keyless), QStringLiteral("d1:1.X1."));
    QCOMPARE(Connection::Registered(QStringLiteral("<ignore>")), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(added.isNull());
    QCOMPARE(Connection::GetConnection(keyless), real);

    // Virtual keys, in any case, match only themselves.
    const QString one = Register(QStringLiteral("virtual.71"), true, kVirtual)->ConnectionId();
    QVERIFY(Register(QStringLiteral("VIRTUAL.72"), true, kVirtual)->ConnectionId() != one);

    // A serial controller's keys match only themselves.
    const QString serial = inputtest::newControllerId();
    inputtest::setControllerSettings(serial, {"port_type=serial"});
    const QString port = Register(QStringLiteral("/dev/tty.a.b1"), true, serial)->ConnectionId();
    QVERIFY(Register(QStringLiteral("/dev/tty.a.b2"), true, serial)->ConnectionId() != port);

    // "<ignore>" neither matches a keyless row nor stores its key.
    execute(QStringLiteral("insert into vorn_connection (id_vorn_controller, connection_key) values (%1, '')").arg(serial));
    const QString keylessSerial = scalar(QStringLiteral("select max(id) as id from vorn_connection"), QStringLiteral("id"));
    Connection ignored(QStringLiteral("<ignore>"), QStringLiteral("<ignore>"), true, serial, QStringLiteral("Added"));
    QVERIFY(ignored.ConnectionId() != keylessSerial);
    QCOMPARE(RowKey(ignored.ConnectionId()), QString());
    QCOMPARE(DeviceSetting(ignored.ConnectionId(), "location"), QStringLiteral("<ignore>"));
}

void TestConnection::lookups()
{
    Connection* connection = Register(QStringLiteral("e1:1.C1."));
    int handle = 0;
    connection->SetUsbIdentity(0x0eef, 0x7224, QString(), &handle);
    const QString id = connection->ConnectionId();
    QCOMPARE(Connection::GetConnection(id), connection);
    QCOMPARE(Connection::GetDSHandle(id), static_cast<void*>(&handle));
    QCOMPARE(Connection::GetVid(id), 0x0eef);
    QCOMPARE(Connection::GetPid(id), 0x7224);
    QCOMPARE(Connection::GetBindKey(id), QStringLiteral("e1:1.C1."));
    QCOMPARE(Connection::GetConnnectionIdFromBindKey(QStringLiteral("e1:1.C1.")), id);

    const QString unknown = QStringLiteral("99999");
    QCOMPARE(Connection::GetConnection(unknown), nullptr);
    QCOMPARE(Connection::GetDSHandle(unknown), nullptr);
    QVERIFY(!Connection::IsConnected(unknown));
    QCOMPARE(Connection::GetBindKey(unknown), QString());
    QCOMPARE(Connection::GetConnnectionIdFromBindKey(QStringLiteral("no.such.key")), QString());
    for (auto lookup : {&Connection::GetVid, &Connection::GetPid}) {
        try {
            lookup(unknown);
            QFAIL("no error");
        } catch (const EVKError& error) {
            QCOMPARE(QString(error), QStringLiteral("Device not found"));
        }
    }
}

void TestConnection::connectedState()
{
    Connection* device = Register(QStringLiteral("f1:1.D1."));
    Connection* virtualDevice = Register(QStringLiteral("virtual.80"), true, kVirtual);
    QVERIFY(Connection::IsConnected(device->ConnectionId()));
    QVERIFY(virtualDevice->IsVirtual());
    Connection::SetDisconnected(QStringLiteral("f1:1.D1."));
    Connection::SetDisconnected(QStringLiteral("virtual.80"));
    QVERIFY(!Connection::IsConnected(device->ConnectionId()));
    QVERIFY(!virtualDevice->TransportConnected());
    QVERIFY(Connection::IsConnected(virtualDevice->ConnectionId())); // a virtual device is always there

    // A serial device registers again under its port name when the port opens; when it loses
    // the port it only clears its state.
    const QString serial = inputtest::newControllerId();
    inputtest::setControllerSettings(serial, {"port_type=serial", "rs232.port=/dev/ttyUSB7"});
    Connection* port = Register(QStringLiteral("/dev/ttyUSB7"), true, serial, false);
    const size_t registered = Connection::RegisteredCount();
    port->OnConnected(true);
    QVERIFY(port->TransportConnected());
    QCOMPARE(Connection::RegisteredCount(), registered);
    port->OnConnected(false);
    QVERIFY(!port->TransportConnected());
    QCOMPARE(Connection::RegisteredCount(), registered);

    // Under a port name other than its bind key it stands twice, and leaves both when deleted.
    execute(QStringLiteral("update vorn_setting set value = '/dev/ttyUSB8' where name = 'rs232.port' "
                           "and id_vorn_controller = ") + serial);
    theMakeStale = true;
    port->GetConnectionSettings();
    port->OnConnected(true);
    QCOMPARE(Connection::Registered(QStringLiteral("/dev/ttyUSB8")), port);
    Connection::Delete(port->ConnectionId());
    QCOMPARE(Connection::RegisteredCount(), registered - 1);
}

void TestConnection::deleteLeavesTheRegistry()
{
    Connection* connection = Register(QStringLiteral("g1:1.E1."));
    const QString id = connection->ConnectionId();
    QPointer<Connection> watch(connection);
    Connection::Delete(id);
    QVERIFY(watch.isNull());
    QCOMPARE(Connection::GetConnection(id), nullptr);
    QCOMPARE(Connection::Registered(QStringLiteral("g1:1.E1.")), nullptr);
    QCOMPARE(RowKey(id), QStringLiteral("g1:1.E1."));
    Connection::Delete(id); // nothing left to delete
}

void TestConnection::contactReportsReachTheConnection()
{
    Connection* connection = Register(QStringLiteral("h1:1.F1."), true, kHid, false);
    QList<DataEvent> reports;
    connect(connection, &Connection::sigTouchReport, this, [&](const DataEvent& event) { reports.append(event); });

    DataEvent event(kHid, QStringLiteral("h1:1.F1."), QStringLiteral("1-1"), "\x01", 1, 0, 0x81);
    event.rawX = 123;
    theMakeStale = false;
    Connection::TouchReport(event);
    QCOMPARE(reports.size(), 1);
    QCOMPARE(reports.first().rawX, 123);
    QVERIFY(connection->TransportConnected());
    // The first report after a registration makes every settings cache reload.
    QVERIFY(!connection->FirstReportPending());
    QVERIFY(Settings::IsCollectionIdStale(Settings::GetNextSettingsCollectionId()));

    DataEvent stranger(kHid, QStringLiteral("no.such.key"), QString(), nullptr, 0, 0, 0);
    Connection::TouchReport(stranger);
    QCOMPARE(reports.size(), 1);
}

void TestConnection::liftoffInterval()
{
    Connection* connection = Register(QStringLiteral("i1:1.G1."));
    QCOMPARE(connection->LiftoffTimer().interval(), INT_MAX);
    QVERIFY(connection->LiftoffTimer().isSingleShot());
    execute(QStringLiteral("update vorn_setting set value = '250' where name = 'liftoff_time_ms' and id_vorn_connection = ")
            + connection->ConnectionId());
    theMakeStale = true;
    connection->GetConnectionSettings();
    QCOMPARE(connection->LiftoffTimer().interval(), 250);
    QCOMPARE(connection->GetControllerSetting(QStringLiteral("liftoff_time_ms")), QStringLiteral("250"));
}

QTEST_GUILESS_MAIN(TestConnection)
#include "tst_connection.moc"
