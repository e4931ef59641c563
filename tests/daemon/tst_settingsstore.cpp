/*
 * Reads settings back through Settings and Globals from a daemon database that is created once and
 * filled with rows for all the tests. Qt Test runs the slots in the order they are declared, and
 * the last one changes t.global_only, which the lookups before it expect to be "g". The last two
 * tests also share theMakeStale, the flag by which a writer tells the caches in this process to
 * reload.
 */
#include "daemondatabase.h"

#include "vorn/globalsettings.h"
#include "vorn/settings.h"

#include <QtTest>

namespace {
const EVKNODE kLocal(0, QString());
}

class TestSettingsStore : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void lookups_data();
    void lookups();
    void cacheIdsGoStaleTogether();
    void globalsCacheUntilStale();
};

void TestSettingsStore::initTestCase()
{
    TestFramework::init(QStringLiteral("vorn"));
    QString error;
    QVERIFY2(createDaemonDatabase(&error), qPrintable(error));

    // Device 70 has a row of its own, device 71 only its controller's; controller 9 has no device.
    execute("insert into vorn_connection (id, id_vorn_controller, connection_key) values (70, 1, 'a.b'), (71, 1, 'c.d')");
    // A global row has controller 0, a controller's row has no connection, and a device's row has
    // only its connection. The name t.shared exists on each of these levels with a different
    // value, so the value that comes back tells which row was read.
    execute("insert into vorn_setting (name, value, id_vorn_controller, id_vorn_connection) values "
            "('t.global_only', 'g', 0, NULL), ('t.shared', 'global', 0, NULL), ('t.shared', 'ctl', 1, NULL), "
            "('t.shared', 'dev70', NULL, 70), ('t.it''s', 'quoted', 1, NULL), ('t.shared', 'ctl9', 9, NULL)");
}

void TestSettingsStore::lookups_data()
{
    QTest::addColumn<bool>("perDevice");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");

    QTest::newRow("global row") << false << "0" << "t.global_only" << "g";
    // The name exists only under controller 0, and a missing setting reads as an empty string.
    QTest::newRow("controller: no fall-back to global") << false << "1" << "t.global_only" << "";
    QTest::newRow("controller row") << false << "1" << "t.shared" << "ctl";
    QTest::newRow("controller: quote in name") << false << "1" << "t.it's" << "quoted";
    // The id counts only if all of it is a number: the leading 1 must not be enough to find
    // controller 1's "ctl".
    QTest::newRow("controller id not a number") << false << "1 or 1=1" << "t.shared" << "";
    QTest::newRow("device row first") << true << "70" << "t.shared" << "dev70";
    // Device 71 has no row for t.shared, so its vorn_connection row leads to controller 1 and the
    // answer is "ctl".
    QTest::newRow("device: controller default") << true << "71" << "t.shared" << "ctl";
    QTest::newRow("device: quote in name") << true << "71" << "t.it's" << "quoted";
    QTest::newRow("device: no fall-back to global") << true << "71" << "t.global_only" << "";
    // Without a vorn_connection row there is no controller to take a default from.
    QTest::newRow("device without connection row") << true << "72" << "t.shared" << "";
    QTest::newRow("device id not a number") << true << "70 or 1=1" << "t.shared" << "";
}

void TestSettingsStore::lookups()
{
    QFETCH(bool, perDevice);
    QFETCH(QString, id);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    EVKSql sql(kLocal);
    const QString value = perDevice ? Settings::GetConnectionSetting(sql, id, name)
                                    : Settings::GetControllerSetting(sql, id, name);
    QCOMPARE(value, expected);
}

void TestSettingsStore::cacheIdsGoStaleTogether()
{
    const int a = Settings::GetNextSettingsCollectionId();
    const int b = Settings::GetNextSettingsCollectionId();
    QCOMPARE(b, a + 1);
    // A new id starts out stale, which makes its holder load before the first use.
    QVERIFY(Settings::IsCollectionIdStale(a));
    QVERIFY(Settings::IsCollectionIdStale(a)); // stays stale until its holder reloads

    Settings::SetCollectionIdFresh(a);
    QVERIFY(!Settings::IsCollectionIdStale(a));
    // Freshness is kept per id: marking a leaves b stale.
    QVERIFY(Settings::IsCollectionIdStale(b));
    Settings::SetCollectionIdFresh(b);
    QVERIFY(!Settings::IsCollectionIdStale(b));

    // One writer's mark reaches every holder, whichever checks first.
    theMakeStale = true;
    // The first check takes the flag and clears it, so it has to mark all the ids at that moment.
    // If it marked only b, the check of a below would find the flag gone and a would keep old
    // values.
    QVERIFY(Settings::IsCollectionIdStale(b));
    QVERIFY(!theMakeStale);
    QVERIFY(Settings::IsCollectionIdStale(a));
    QVERIFY(Settings::IsCollectionIdStale(b));
    Settings::SetCollectionIdFresh(a);
    QVERIFY(!Settings::IsCollectionIdStale(a));
}

void TestSettingsStore::globalsCacheUntilStale()
{
    // Both rows are global and have the same name; the one inserted later is expected to win.
    execute("insert into vorn_setting (name, value, id_vorn_controller) values ('t.twice', 'first', 0), ('t.twice', 'last', 0)");
    // Makes the next read load the two new rows even if the globals were loaded before.
    theMakeStale = true;
    Globals* globals = Globals::Instance();
    QCOMPARE(Globals::Instance(), globals);
    QCOMPARE(globals->GetSetting("t.twice"), QString("last"));
    QCOMPARE(globals->GetSetting("t.global_only"), QString("g"));
    QCOMPARE(globals->GetSetting("t.missing"), QString());

    // Without a stale mark the database is not read again.
    execute("update vorn_setting set value = 'changed' where name = 't.global_only'");
    // The update went straight to the database without setting the flag, so the value read earlier
    // is still served.
    QCOMPARE(globals->GetSetting("t.global_only"), QString("g"));
    theMakeStale = true;
    QCOMPARE(globals->GetSetting("t.global_only"), QString("changed"));
}

QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"
