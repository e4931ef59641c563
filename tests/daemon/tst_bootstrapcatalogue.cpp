#include "daemondatabase.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace {
QStringList columnsOf(const QString& table)
{
    return queryColumn("PRAGMA table_info(" + table + ")", "name");
}

int count(const QString& query)
{
    return queryColumn(query, "n").value(0).toInt();
}
}

class TestBootstrapCatalogue : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void layReplacesOldScripts();
    void tablesHaveTheirColumns_data();
    void tablesHaveTheirColumns();
    void controllersAreCountedWithoutGaps();
    void everyControllerNamesItsDevices();
    void catalogueRowsAreWellFormed();
    void historyHasOneRow();
    void secondUpdateAddsNothing();
};

void TestBootstrapCatalogue::initTestCase()
{
    TestFramework::init(QStringLiteral("vorn"));
    // A script left by an older lay must not survive the next one.
    const QString stale = VornBootstrap::folder(TestFramework::root()) + "/dbms/vorn/999_stale.sqlite";
    QVERIFY(TestFramework::writeFile(stale, "drop table vorn_setting\n/*sep*/\n"));
    QString error;
    QVERIFY2(createDaemonDatabase(&error), qPrintable(error));
}

void TestBootstrapCatalogue::layReplacesOldScripts()
{
    const QString source = QString::fromLocal8Bit(qgetenv("VORN_SOURCE_DIR"));
    const QString laid = VornBootstrap::folder(TestFramework::root()) + "/dbms/";
    for (const QString& folder : {QStringLiteral("evk"), QStringLiteral("vorn")}) {
        const QString from = folder == "evk" ? source + "/evk/dbms/evk" : source + "/vorn/bootstrap/dbms/vorn";
        const QStringList expected = QDir(from).entryList({"*.sqlite"}, QDir::Files, QDir::Name);
        QVERIFY(!expected.isEmpty());
        QCOMPARE(QDir(laid + folder).entryList({"*.sqlite"}, QDir::Files, QDir::Name), expected);
    }
}

void TestBootstrapCatalogue::tablesHaveTheirColumns_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");
    QTest::newRow("vorn_setting") << "vorn_setting"
                                  << QStringList{"id", "name", "value", "id_vorn_controller", "id_vorn_connection",
                                                 "is_int", "is_connection_specific", "help_text"};
    QTest::newRow("vorn_controller") << "vorn_controller" << QStringList{"id", "name"};
    QTest::newRow("vorn_connection") << "vorn_connection" << QStringList{"id", "id_vorn_controller", "connection_key"};
    QTest::newRow("vorn_history") << "vorn_history" << QStringList{"history"};
}

void TestBootstrapCatalogue::tablesHaveTheirColumns()
{
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    QCOMPARE(columnsOf(table), columns);
}

void TestBootstrapCatalogue::controllersAreCountedWithoutGaps()
{
    const QStringList ids = queryColumn("select id from vorn_controller order by id", "id");
    QVERIFY(ids.size() >= 2);
    for (int i = 0; i < ids.size(); ++i)
        QCOMPARE(ids.at(i), QString::number(i + 1));
    QCOMPARE(queryColumn("select value from vorn_setting where name = 'number_of_controllers' and id_vorn_controller = 0", "value"),
             QStringList{QString::number(ids.size())});
}

void TestBootstrapCatalogue::everyControllerNamesItsDevices()
{
    for (const QString& id : queryColumn("select id from vorn_controller", "id")) {
        for (const char* name : {"device_name", "port_type", "controller_matching", "hid.is_hid", "virtual_device"}) {
            const QString scope = QStringLiteral(" and id_vorn_controller = ") + id;
            QVERIFY2(count(QStringLiteral("select count(*) as n from vorn_setting where name = '%1'").arg(name) + scope) == 1,
                     qPrintable(QStringLiteral("controller %1 lacks exactly one %2").arg(id, name)));
        }
        // The copied device name is what users see: the controller's own name suits it.
        QCOMPARE(queryColumn("select value from vorn_setting where name = 'device_name' and is_connection_specific = 1 "
                             "and id_vorn_controller = " + id, "value"),
                 queryColumn("select name as value from vorn_controller where id = " + id, "value"));
    }
    QCOMPARE(queryColumn("select id_vorn_controller from vorn_setting where name = 'virtual_device' and value = '1'",
                         "id_vorn_controller"),
             QStringList{"2"});
}

void TestBootstrapCatalogue::catalogueRowsAreWellFormed()
{
    QCOMPARE(count("select count(*) as n from vorn_setting where help_text = ''"), 0);
    QCOMPARE(count("select count(*) as n from vorn_setting where name <> lower(name)"), 0);
    QCOMPARE(count("select count(*) as n from vorn_setting where id_vorn_connection is not null or id_vorn_controller is null"), 0);
    QCOMPARE(count("select count(*) as n from (select 1 from vorn_setting group by name, id_vorn_controller having count(*) > 1)"), 0);
    // Integer rows hold decimal text.
    QCOMPARE(count("select count(*) as n from vorn_setting where is_int = 1 and (value = '' or value glob '*[^0-9]*')"), 0);
    QCOMPARE(count("select count(*) as n from vorn_connection"), 0);
}

void TestBootstrapCatalogue::historyHasOneRow()
{
    const QStringList history = queryColumn("select history from vorn_history", "history");
    QCOMPARE(history.size(), 1);
    QVERIFY(history.first().contains("<b>"));
}

void TestBootstrapCatalogue::secondUpdateAddsNothing()
{
    const int rows = count("select count(*) as n from vorn_setting");
    char name[] = "vorn";
    char* argv[] = {name, nullptr};
    QVERIFY(UpdateDatabase(1, argv));
    QCOMPARE(count("select count(*) as n from vorn_setting"), rows);
    QCOMPARE(count("select count(*) as n from vorn_history"), 1);
}

QTEST_GUILESS_MAIN(TestBootstrapCatalogue)
#include "tst_bootstrapcatalogue.moc"
