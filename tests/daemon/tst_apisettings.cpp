/*
 * Checks the settings verbs of a running daemon: requests go in through one probe client, and the
 * outcome is compared with the reply, with the records a second client receives and with rows read
 * directly from the database file. The database is created and given extra rows before the daemon
 * starts. Those rows, and whatever a test function leaves behind, stay for the functions after it,
 * so the order of the slots matters: getSetting reads the device row of t.own that
 * setSettingByScope later removes. The tests of dump and load share one temporary folder, where
 * the file of the round trip is used again as the target of a link.
 */
#include "daemonfixture.h"
#include "daemonprocess.h"
#include "probeclient.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Unsigned like the result of ownerOf, so the two compare directly; the probe takes an int and
// gets a cast.
const uint kNobody = 65534;

// Every column of the three tables, with each value's type, row by row.
QStringList snapshot(const QString& database)
{
    // In SQL, joining anything to NULL with || gives NULL, which would hide the rest of the row,
    // so columns that may be NULL go through quote. It also keeps types apart, as 5 and '5' come
    // out differently; typeof does the same for the id.
    QStringList rows;
    for (const char* query :
         {"select id || '|' || typeof(id) || '|' || name || '|' || value || '|' || quote(id_vorn_controller) || '|' || "
          "quote(id_vorn_connection) || '|' || quote(is_int) || '|' || quote(is_connection_specific) || '|' || quote(help_text) "
          "from vorn_setting order by id",
          "select id || '|' || quote(id_vorn_controller) || '|' || quote(connection_key) from vorn_connection order by id",
          "select id || '|' || quote(name) from vorn_controller order by id"})
        rows += sqlOnFile(database, {query});
    return rows;
}

uint ownerOf(const QString& path)
{
    // When stat fails the result is the largest uint, which equals neither of the owners the tests
    // expect, so a missing file fails the comparison. stat follows links and gives the owner of
    // the target.
    struct stat info{};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_uid : uint(-1);
}
}

class TestApiSettings : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void driverVersion();
    void getSetting_data();
    void getSetting();
    void controllerSettingAndHelp_data();
    void controllerSettingAndHelp();
    void setSettingByScope();
    void setSettingBroadcastsFirst_data();
    void setSettingBroadcastsFirst();
    void deleteByPattern();
    void controllerWriteNeedsAKnownDevice();
    void settingNames_data();
    void settingNames();
    void utilsGetRows();
    void dumpThenLoadRestoresEverything();
    void dumpFileLocation();
    void failedDumpKeepsTheEarlierFile();
    void loadRefusesOtherStatements_data();
    void loadRefusesOtherStatements();
    void filesOpenWithTheCallersRights();
    void callerFilesMustBeRegular_data();
    void callerFilesMustBeRegular();
    void badRequestsGetErrors();

private:
    // The names arrive as one string with a line for each. Skipping empty parts turns an empty
    // reply into an empty list instead of a list with one empty name.
    QStringList namesOf(const ProbeClient::Reply& reply) { return reply.scalar("value").split('\n', Qt::SkipEmptyParts); }
    QString settingValue(const QString& name, const QString& id, bool device);

    std::unique_ptr<DaemonProcess> theDaemon;
    ProbeClient theClient;   // makes the requests
    ProbeClient theListener; // registered for configuration records
    QTemporaryDir theFiles;
};

void TestApiSettings::initTestCase()
{
    theDaemon.reset(new DaemonProcess);
    QVERIFY2(theDaemon->isValid(), qPrintable(theDaemon->error()));
    // This run creates the tables with their default rows and ends, so the rows below can be added
    // before the daemon itself is started.
    QCOMPARE(theDaemon->run({"-dbinitonly"}), 0);
    // Devices 5 and 6 of controller 1; device 9 of a controller type that does not exist.
    sqlOnFile(theDaemon->databaseFile(),
              {"insert into vorn_connection (id, id_vorn_controller, connection_key) values (5, 1, '1a2b:10.SN5.'), (6, 1, ''), (9, 77, 'ghost')",
               "insert into vorn_setting (name, value, id_vorn_controller, id_vorn_connection, is_int, is_connection_specific, help_text) values "
               "('t.own', 'five', NULL, 5, 0, 1, 'own'), ('calibration_points', '9', NULL, 5, 1, 1, ''), "
               "('t.ghost', 'boo', 77, NULL, 0, 0, ''), ('t.it''s', 'quoted', 0, NULL, 0, 0, ''), "
               "('t.nohelp', 'x', 0, NULL, 0, 0, '')"});
    QVERIFY(theDaemon->start());
    QVERIFY(theClient.start(theDaemon->port()));
    QVERIFY(theListener.start(theDaemon->port()));
    QVERIFY(theListener.registerEvents(_EventTypeConfiguration));
    QVERIFY(theFiles.isValid());
}

void TestApiSettings::cleanupTestCase()
{
    theClient.stop();
    theListener.stop();
    if (theDaemon)
        QVERIFY(theDaemon->stop());
}

QString TestApiSettings::settingValue(const QString& name, const QString& id, bool device)
{
    const ProbeClient::Reply reply =
        theClient.call("getsetting", {"name=" + name, QString("is_device=") + (device ? "y" : "n"), "id=" + id});
    return reply.vector("value").value(0, "<none>");
}

void TestApiSettings::driverVersion()
{
    const ProbeClient::Reply reply = theClient.call("getdriverversion");
    QVERIFY2(reply.ok, qPrintable(reply.error));
    // The whole version string is compared, so a new driver version needs a new value here.
    QCOMPARE(reply.scalar("version"), QString("06.00.463"));
}

// For a device its own row comes before the default of its controller type: calibration_points is
// 9 for device 5, which has a row, and 2 for device 6, which has none. The search ends there and
// does not go on to the global settings.
void TestApiSettings::getSetting_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("device");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("expected");

    QTest::newRow("global, name lower-cased") << "Number_Of_Controllers" << false << "0" << "2";
    QTest::newRow("controller scope") << "port_type" << false << "1" << "usb";
    QTest::newRow("device row") << "t.own" << true << "5" << "five";
    QTest::newRow("device row before the default") << "calibration_points" << true << "5" << "9";
    QTest::newRow("controller default for a device") << "calibration_points" << true << "6" << "2";
    QTest::newRow("no global fall-back") << "number_of_controllers" << true << "6" << "<none>";
    // The setting exists for controller type 77 and device 9 names that type, but the controller
    // table has no row 77, so the value is not found.
    QTest::newRow("controller type missing") << "t.ghost" << true << "9" << "<none>";
    QTest::newRow("unknown device") << "click_mode" << true << "42" << "<none>";
    // Not a row of the settings table: the value is the column of that name in the row of
    // connection 5.
    QTest::newRow("connection key") << "connection_key" << false << "5" << "1a2b:10.SN5.";
    // The doubled quote in the insert of initTestCase stores a single one. The daemon has to quote
    // the name in its query, or the query would end in the middle of it.
    QTest::newRow("quote in the name") << "t.it's" << false << "0" << "quoted";
}

void TestApiSettings::getSetting()
{
    QFETCH(QString, name);
    QFETCH(bool, device);
    QFETCH(QString, id);
    QFETCH(QString, expected);
    QCOMPARE(settingValue(name, id, device), expected);
}

void TestApiSettings::controllerSettingAndHelp_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("expected"); // "!" followed by an error text for a failure

    // The mixed-case name finds its row here, while gethelp takes the name exactly as it is sent.
    QTest::newRow("controller setting") << "getcontrollersetting" << QStringList{"name=Device_Name", "id=2"} << "value"
                                        << "Virtual touch device";
    // The name in angle brackets asks for the name of the controller itself.
    QTest::newRow("controller name") << "getcontrollersetting" << QStringList{"name=<controller_name>", "id=1"} << "value"
                                     << "HID touch screen";
    QTest::newRow("help text") << "gethelp" << QStringList{"name=usb.enum_time_secs"} << "help_text"
                               << "Seconds between two searches for USB controllers; 0 means 10.";
    QTest::newRow("help is not lower-cased") << "gethelp" << QStringList{"name=USB.enum_time_secs"} << "help_text"
                                             << "!Not found";
    // The row exists and its help text is empty; that is a result, unlike the missing row above.
    QTest::newRow("empty help is found") << "gethelp" << QStringList{"name=t.nohelp"} << "help_text" << "";
}

void TestApiSettings::controllerSettingAndHelp()
{
    QFETCH(QString, mode);
    QFETCH(QStringList, items);
    QFETCH(QString, column);
    QFETCH(QString, expected);
    const ProbeClient::Reply reply = theClient.call(mode, items);
    if (expected.startsWith('!')) {
        QVERIFY(!reply.ok);
        // mid(1) drops the mark, so "!Not found" is compared as "Not found".
        QCOMPARE(reply.error, expected.mid(1));
        return;
    }
    QVERIFY2(reply.ok, qPrintable(reply.error));
    QCOMPARE(reply.vector(column), QStringList{expected});
}

void TestApiSettings::setSettingByScope()
{
    // Writes with is_int=n; id and device together choose the scope: 0 is global, a device id with
    // is_device=y is that device's own row, and the same id with is_device=n is its controller
    // type.
    auto set = [this](const QString& name, const QString& value, const QString& id, bool device) {
        return theClient.call("setsetting", {"name=" + name, "value=" + value, "id=" + id, "is_int=n",
                                             QString("is_device=") + (device ? "y" : "n")});
    };
    // Global: inserted, then updated in place.
    QVERIFY(set("T.Scope", "g1", "0", false).ok);
    QVERIFY(set("t.scope", "g2", "0", false).ok);
    // The result 1g2 is the count 1 joined to the value g2: the second write changed the row of
    // the first. It also shows that T.Scope was stored in lower case.
    QCOMPARE(sqlOnFile(theDaemon->databaseFile(), {"select count(*) || value from vorn_setting where name = 't.scope' and id_vorn_controller = 0"}),
             QStringList{"1g2"});
    // A device's own row.
    QVERIFY(set("t.scope", "d6", "6", true).ok);
    QVERIFY(set("t.scope", "d6b", "6", true).ok);
    QCOMPARE(settingValue("t.scope", "6", true), QString("d6b"));
    // A device's row has no controller and is marked as connection specific. quote turns the
    // missing controller into the text NULL, giving NULL1; without it the whole result would be
    // NULL.
    QCOMPARE(sqlOnFile(theDaemon->databaseFile(), {"select quote(id_vorn_controller) || is_connection_specific from vorn_setting "
                                                   "where name = 't.scope' and id_vorn_connection = 6"}),
             QStringList{"NULL1"});
    // The controller type of device 5: device 5's own row goes, every device of the type sees it.
    QVERIFY(set("t.own", "typewide", "5", false).ok);
    // Had the device's own row survived, it would win over the controller's and still give five.
    QCOMPARE(settingValue("t.own", "5", true), QString("typewide"));
    QCOMPARE(settingValue("t.own", "6", true), QString("typewide"));
    QCOMPARE(settingValue("t.own", "1", false), QString("typewide"));
}

// An empty error column means that the request must succeed.
void TestApiSettings::setSettingBroadcastsFirst_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("error");

    QTest::newRow("a plain write") << "t.announced" << "1" << "";
    // This name sends the notice and stores nothing.
    QTest::newRow("only the notice") << "<notify>" << "x" << "";
    QTest::newRow("read only") << "connection_key" << "k" << "Read only value";
    for (const char* good : {"2", "4", "9", "25"})
        QTest::newRow(qPrintable(QString("calibration points %1").arg(good))) << "calibration_points" << good << "";
    // The refused values use the longer name calibration_points.next, so the check must not be
    // limited to the exact name calibration_points. The list has a count that is not allowed,
    // zero, a negative number and a text that is no number.
    for (const char* bad : {"3", "0", "-4", "abc"})
        QTest::newRow(qPrintable(QString("calibration points %1").arg(bad)))
            << "calibration_points.next" << bad << "Invalid value; must be 2, 4, 9 or 25";
}

// Runs each row as a global write and checks the reply, the notice and the table, in that order.
void TestApiSettings::setSettingBroadcastsFirst()
{
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(QString, error);
    const int from = theListener.records().size();
    const ProbeClient::Reply reply = theClient.call("setsetting", {"name=" + name, "value=" + value, "id=0", "is_int=y", "is_device=n"});
    QCOMPARE(reply.ok, error.isEmpty());
    QCOMPARE(reply.error, error);
    // The wait applies to the refused rows as well: the notice goes out even when the value is
    // then turned down.
    const int at = theListener.waitForRecord([](const _PointerEvent& e) { return ProbeClient::isConfiguration(e, _ConfigSettingsChanged); },
                                             2000, from);
    QVERIFY(at >= 0);
    const _PointerEvent record = theListener.records().at(at);
    QCOMPARE(int(record.hDevice), 0);
    QCOMPARE(int(record.stylus), 0);
    const QByteArray bytes(reinterpret_cast<const char*>(&record), sizeof record);
    QCOMPARE(bytes.size(), 164);
    // From byte 90 to the end there must be nothing but zeros: 164 - 90 = 74 of them.
    QCOMPARE(bytes.mid(90).count('\0'), 164 - 90);
    // A refused or notice-only write leaves no row behind.
    const QString stored = sqlOnFile(theDaemon->databaseFile(), {"select value from vorn_setting where id_vorn_controller = 0 and name = '" + name + "'"}).value(0);
    // Both sides are truth values. For t.announced the stored 1 equals the value and there is no
    // error, so both are true. For connection_key no row is found, stored is empty and differs
    // from k, and the error makes the right side false too.
    QCOMPARE(stored == value, error.isEmpty() && name != "<notify>");
}

void TestApiSettings::deleteByPattern()
{
    // Six rows in three scopes: four global, one of controller type 1 and one of device 6. The
    // values are all different, so the survivors can be told by value alone.
    sqlOnFile(theDaemon->databaseFile(),
              {"insert into vorn_setting (name, value, id_vorn_controller, id_vorn_connection) values "
               "('t.del1', 'a', 0, NULL), ('t.del2', 'b', 0, NULL), ('tXdel', 'c', 0, NULL), ('t.del1', 'ctl', 1, NULL), "
               "('t.del1', 'dev', NULL, 6), ('t.keep', 'k', 0, NULL)"});
    const int from = theListener.records().size();
    // setsetting deletes when the value is <NULL-VALUE>, and then reads the name as a pattern.
    auto erase = [this](const QString& name, const QString& id) {
        return theClient.call("setsetting", {"name=" + name, "value=<NULL-VALUE>", "id=" + id, "is_int=n", "is_device=n"}).ok;
    };
    QVERIFY(erase("T.DEL*", "0"));
    QVERIFY(erase("t_del", "0")); // "_" matches any one character
    // With the id of a device the device's own row goes, though is_device is n, and the row of its
    // controller type stays: dev is deleted and ctl is kept.
    QVERIFY(erase("t.del*", "6"));
    // Of the six rows a, b, c and dev must be gone. ctl is left because no request removed rows of
    // the controller type, and k because its name fits none of the patterns.
    QCOMPARE(sqlOnFile(theDaemon->databaseFile(), {"select group_concat(value) from (select value from vorn_setting where name like 't%del%' "
                                                   "or name = 't.keep' order by value)"}),
             QStringList{"ctl,k"});
    // Deleting announces nothing.
    QCOMPARE(theListener.waitForRecord([](const _PointerEvent& e) { return ProbeClient::isConfiguration(e, _ConfigSettingsChanged); },
                                       300, from),
             -1);
}

void TestApiSettings::controllerWriteNeedsAKnownDevice()
{
    // The rows are counted in the whole table, so a row stored under any scope would show.
    const int rows = sqlOnFile(theDaemon->databaseFile(), {"select count(*) from vorn_setting"}).value(0).toInt();
    const ProbeClient::Reply reply =
        theClient.call("setsetting", {"name=t.orphan", "value=1", "id=42", "is_int=n", "is_device=n"});
    // No connection has the id 42, so there is no controller type the value could be written for.
    QVERIFY(!reply.ok);
    QCOMPARE(reply.error, QString("Device not found"));
    QCOMPARE(sqlOnFile(theDaemon->databaseFile(), {"select count(*) from vorn_setting"}).value(0).toInt(), rows);
}

// Each row names what a pattern must find and what it must not; other names in the reply are
// allowed, so new default settings do not break the test.
void TestApiSettings::settingNames_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("mustHave");
    QTest::addColumn<QStringList>("mustNotHave");

    QTest::newRow("a device: own, its controller's, its key") << "5" << "*"
        << QStringList{"calibration_points", "connection_key", "controller_matching", "port_type"}
        << QStringList{"number_of_controllers", "t.ghost"};
    QTest::newRow("global settings") << "0" << "number_of_*" << QStringList{"number_of_controllers", "number_of_devices"}
                                     << QStringList{"connection_key", "port_type"};
    QTest::newRow("? is one character") << "0" << "number_of_device?" << QStringList{"number_of_devices"}
                                        << QStringList{"number_of_controllers"};
    // Listing patterns know only * and ? as wildcards. The underscore, which matches any character
    // when deleting, stands for itself here; otherwise calx_ could return calx0.
    QTest::newRow("_ is itself") << "5" << "calx_" << QStringList{} << QStringList{"calx0", "calx1"};
    // The same for the percent sign, which SQL would take for any run of characters: cal% would
    // then return calibration_points.
    QTest::newRow("% is itself") << "5" << "cal%" << QStringList{} << QStringList{"calx0", "calibration_points"};
}

void TestApiSettings::settingNames()
{
    QFETCH(QString, id);
    QFETCH(QString, pattern);
    QFETCH(QStringList, mustHave);
    QFETCH(QStringList, mustNotHave);
    const ProbeClient::Reply reply = theClient.call("getsettings", {"id=" + id, "include_unused=n", "pattern=" + pattern});
    QVERIFY2(reply.ok, qPrintable(reply.error));
    const QStringList names = namesOf(reply);
    // Comparing with a sorted copy that has no duplicates proves both at once: the names come in
    // order and each of them once.
    QStringList sorted = names;
    sorted.sort();
    sorted.removeDuplicates();
    QCOMPARE(names, sorted);
    for (const QString& name : mustHave)
        QVERIFY2(names.contains(name), qPrintable(name));
    for (const QString& name : mustNotHave)
        QVERIFY2(!names.contains(name), qPrintable(name));
}

void TestApiSettings::utilsGetRows()
{
    const ProbeClient::Reply reply = theClient.call("vornutilsget", {"id=5", "name=c*"});
    QVERIFY2(reply.ok, qPrintable(reply.error));
    const QStringList names = reply.vector("name");
    const QStringList values = reply.vector("value");
    // Names and values are parallel lists: the value of a name is found at the same index, so the
    // sizes must agree before at() is used.
    QCOMPARE(names.size(), values.size());
    QVERIFY(names.contains("connection_key"));
    QCOMPARE(values.at(names.indexOf("connection_key")), QString("1a2b:10.SN5."));
    // The device's own value wins over its controller's, and each pair comes once.
    QCOMPARE(values.at(names.indexOf("calibration_points")), QString("9"));
    QCOMPARE(names.count("calibration_points"), 1);
    QStringList sorted = names;
    sorted.sort();
    QCOMPARE(names, sorted);
}

// Dumps the tables, changes them, loads the dump and requires the snapshot to be as before. The
// file round.sql stays in the folder, and filesOpenWithTheCallersRights needs it later.
void TestApiSettings::dumpThenLoadRestoresEverything()
{
    const QString dump = theFiles.filePath("round.sql");
    const QStringList before = snapshot(theDaemon->databaseFile());
    QVERIFY(theClient.call("dumpsettings", {"filepath=" + dump, "cwd=/"}).ok);
    QFile file(dump);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    QVERIFY(text.startsWith("delete from vorn_setting; /*sep*/\ninsert into vorn_setting\n"
                            "(id,name,value,id_vorn_controller,id_vorn_connection,is_int,is_connection_specific,help_text)\nVALUES\n("));
    // The end of the calibration_points row of device 5: no controller, connection 5 as a bare
    // number, both flags as quoted text. The snapshot after the load shows that the flags still
    // come back with their former type.
    QVERIFY(text.contains(",NULL,5,'1','1',''); /*sep*/\n"));

    // Change all three tables, then load the dump back.
    QVERIFY(theClient.call("setsetting", {"name=t.after", "value=1", "id=0", "is_int=n", "is_device=n"}).ok);
    // Written past the daemon, straight into its database file: a connection is missing, the
    // controllers are renamed and a help text differs, and the load must undo all of it.
    sqlOnFile(theDaemon->databaseFile(), {"delete from vorn_connection where id = 6", "update vorn_controller set name = 'renamed'",
                                          "update vorn_setting set help_text = 'changed' where name = 'port_type'"});
    // The relative path is completed with cwd, so this is the file dumped above.
    const ProbeClient::Reply load = theClient.call("loadsettings", {"filepath=round.sql", "cwd=" + theFiles.path()});
    QVERIFY2(load.ok, qPrintable(load.error));
    QCOMPARE(snapshot(theDaemon->databaseFile()), before);
}

void TestApiSettings::dumpFileLocation()
{
    // Without a path the dump goes to the data store.
    QVERIFY(theClient.call("dumpsettings", {"filepath=", "cwd=/nowhere"}).ok);
    // The folder /nowhere plays no part when the path is empty. An absent file has size 0 for
    // QFileInfo, so this also checks that the dump exists.
    QVERIFY(QFileInfo(theDaemon->dataStore() + "/vorn_dump.sql").size() > 0);
    // A relative path needs the client's folder.
    const ProbeClient::Reply relative = theClient.call("dumpsettings", {"filepath=rel.sql", "cwd="});
    QVERIFY(!relative.ok);
    // The error names the path as the client sent it.
    QCOMPARE(relative.error, QString("Unable to open file rel.sql"));
    const ProbeClient::Reply missing = theClient.call("loadsettings", {"filepath=" + theFiles.filePath("absent.sql"), "cwd=/"});
    QCOMPARE(missing.error, QString("Unable to open file ") + theFiles.filePath("absent.sql"));
}

void TestApiSettings::failedDumpKeepsTheEarlierFile()
{
    const QString dump = theFiles.filePath("kept.sql");
    QVERIFY(theClient.call("dumpsettings", {"filepath=" + dump, "cwd=/"}).ok);
    const qint64 size = QFileInfo(dump).size();
    QVERIFY(size > 0);
    // The last table cannot be read for the time of one dump.
    sqlOnFile(theDaemon->databaseFile(), {"alter table vorn_controller rename to t_hidden_controller"});
    const ProbeClient::Reply failed = theClient.call("dumpsettings", {"filepath=" + dump, "cwd=/"});
    // Renamed back before any check, because a failing QVERIFY leaves the function at once and the
    // table would stay hidden from all later tests.
    sqlOnFile(theDaemon->databaseFile(), {"alter table t_hidden_controller rename to vorn_controller"});
    QVERIFY(!failed.ok);
    QCOMPARE(failed.error, QString("Database error"));
    // The dump fails only at its last table, after the others could be read, yet the earlier file
    // keeps its size.
    QCOMPARE(QFileInfo(dump).size(), size);
    // With the table back, the same path can be dumped to again.
    QVERIFY(theClient.call("dumpsettings", {"filepath=" + dump, "cwd=/"}).ok);
}

void TestApiSettings::loadRefusesOtherStatements_data()
{
    QTest::addColumn<QByteArray>("extra");
    QTest::addColumn<QString>("error");

    // The error shows the start of the refused statement.
    auto refused = [](const char* statement) {
        return QString("Statement not allowed in a settings file: ") + QString(statement).left(60);
    };
    // Statements of a kind or for a table that a dump does not have, a second statement behind an
    // allowed one without the separator, a subquery in the place of a value, and a comment at the
    // end.
    for (const char* statement : {"attach database '/tmp/x.db' as x;", "drop table vorn_history;",
                                  "update evk_user set admin = 'y';", "insert into evk_user (name) values ('x');",
                                  "delete from vorn_controller; delete from evk_user;",
                                  "insert into vorn_controller (id,name) VALUES ('8',(select password from evk_user));",
                                  "insert into vorn_controller (id,name) VALUES ('8','x') -- comment"})
        QTest::newRow(statement) << QByteArray(statement) << refused(statement);
    // Both statements are of an allowed form. The second repeats the id 1, so the load fails in
    // the database after the first has already run.
    QTest::newRow("a failing statement")
        << QByteArray("insert into vorn_controller (id,name) VALUES ('1','a'); /*sep*/ insert into vorn_controller (id,name) VALUES ('1','b');")
        << "Database error";
}

void TestApiSettings::loadRefusesOtherStatements()
{
    QFETCH(QByteArray, extra);
    QFETCH(QString, error);
    const QString file = theFiles.filePath("bad.sql");
    // The two deletions in front are allowed and would empty two tables. The equal snapshots below
    // therefore show that a load which fails later on leaves no part of itself behind.
    QVERIFY(writeText(file, "delete from vorn_setting; /*sep*/\ndelete from vorn_controller; /*sep*/\n" + extra + " /*sep*/\n"));
    const QStringList before = snapshot(theDaemon->databaseFile());
    const ProbeClient::Reply reply = theClient.call("loadsettings", {"filepath=" + file, "cwd=/"});
    QVERIFY(!reply.ok);
    QCOMPARE(reply.error, error);
    QCOMPARE(snapshot(theDaemon->databaseFile()), before);
    QVERIFY(theClient.call("getdriverversion").ok);
}

void TestApiSettings::filesOpenWithTheCallersRights()
{
    if (geteuid() != 0)
        QSKIP("needs root to run a client as another user");
    ProbeClient nobody;
    QVERIFY(nobody.start(theDaemon->port(), int(kNobody)));
    // QTemporaryDir creates its folder for the owner alone; without this the other user could not
    // reach any file in it, and the refusals below would prove nothing.
    QVERIFY(::chmod(QFile::encodeName(theFiles.path()).constData(), 0755) == 0);
    const QString shared = theFiles.filePath("shared");
    QVERIFY(QDir().mkpath(shared));
    // Set explicitly, because the umask may take the write right from a folder made by mkpath.
    QVERIFY(::chmod(QFile::encodeName(shared).constData(), 0777) == 0);
    // Readable by root alone. Its one statement is allowed and would empty the settings table,
    // which the last check of this function would notice.
    QVERIFY(writeText(theFiles.filePath("rootonly.sql"), "delete from vorn_setting; /*sep*/\n", 0600));
    // The link lies where the caller may write but leads to a file of root's, made by
    // dumpThenLoadRestoresEverything.
    QVERIFY(QFile::link(theFiles.filePath("round.sql"), shared + "/link.sql"));

    auto call = [&nobody](const QString& mode, const QString& path) {
        return nobody.call(mode, {"filepath=" + path, "cwd=/"});
    };
    QCOMPARE(call("dumpsettings", theFiles.filePath("forbidden.sql")).error, "Unable to open file " + theFiles.filePath("forbidden.sql"));
    QVERIFY(!QFile::exists(theFiles.filePath("forbidden.sql")));
    QVERIFY(!call("loadsettings", theFiles.filePath("rootonly.sql")).ok);
    QVERIFY(!call("loadsettings", shared + "/link.sql").ok);
    QVERIFY(!call("dumpsettings", shared + "/link.sql").ok);
    // The refused dump has not replaced the target of the link: it still belongs to root.
    QCOMPARE(ownerOf(theFiles.filePath("round.sql")), 0u);
    // Where the caller may write, the dump is the caller's own file.
    QVERIFY(call("dumpsettings", shared + "/mine.sql").ok);
    QCOMPARE(ownerOf(shared + "/mine.sql"), kNobody);
    // The settings are still there, so rootonly.sql was not run.
    QCOMPARE(sqlOnFile(theDaemon->databaseFile(), {"select count(*) from vorn_setting"}).value(0).toInt() > 0, true);
}

void TestApiSettings::callerFilesMustBeRegular_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("error"); // followed by the path

    QTest::newRow("load a folder") << "loadsettings" << "folder" << "Unable to open file ";
    QTest::newRow("load a device") << "loadsettings" << "device" << "Unable to open file ";
    QTest::newRow("load a pipe") << "loadsettings" << "pipe" << "Unable to open file ";
    QTest::newRow("dump to a pipe") << "dumpsettings" << "pipe" << "Unable to open file ";
    QTest::newRow("load a huge file") << "loadsettings" << "huge" << "File too large: ";
}

// A pipe would hold the primary thread in its open; a folder, a device or a file cut short would
// load nothing and report success.
void TestApiSettings::callerFilesMustBeRegular()
{
    QFETCH(QString, mode);
    QFETCH(QString, kind);
    QFETCH(QString, error);
    // The file is named after its kind, except for the device, which has a fixed path.
    QString path = theFiles.filePath(kind);
    if (kind == "folder") {
        QVERIFY(QDir().mkpath(path));
    } else if (kind == "device") {
        path = "/dev/null";
    } else if (kind == "pipe") {
        // Two rows of the table use a pipe, and mkfifo fails when the name exists, so the pipe of
        // the earlier row is removed first.
        QFile::remove(path);
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0666) == 0);
    } else {
        QFile huge(path);
        QVERIFY(huge.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // One byte more than 16 MiB, that is 16777217 bytes.
        QVERIFY(huge.resize(16 * 1024 * 1024 + 1)); // sparse: zeros cost nothing to make
    }
    const QStringList before = snapshot(theDaemon->databaseFile());
    // The time limit turns a daemon that hangs in the open into a failed reply instead of a test
    // that never ends.
    const ProbeClient::Reply reply = theClient.call(mode, {"filepath=" + path, "cwd=/"}, 5000);
    // Done before the checks, which leave the function when they fail. Opened for both reading and
    // writing, a pipe on Linux does not wait for a partner and serves as the other end for whoever
    // does.
    if (kind == "pipe") {
        // Lets a daemon caught in the open go on, so that the failure shows here alone.
        const int other = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK);
        if (other >= 0)
            ::close(other);
    }
    QVERIFY(!reply.ok);
    // The path is part of the error, so the refusal is tied to this very file.
    QCOMPARE(reply.error, error + path);
    QCOMPARE(snapshot(theDaemon->databaseFile()), before);
    QVERIFY(theClient.call("getdriverversion").ok);
}

// A request the daemon cannot carry out is answered with an error that names the cause, here the
// unknown verb or the argument left out.
void TestApiSettings::badRequestsGetErrors()
{
    const ProbeClient::Reply unknown = theClient.call("nosuchverb");
    QVERIFY(!unknown.ok);
    QCOMPARE(unknown.error, QString("Unknown mode: nosuchverb"));
    const ProbeClient::Reply missing = theClient.call("getsetting", {"name=port_type", "id=1"});
    QCOMPARE(missing.error, QString("Internal error missing scalar is_device"));
    // The daemon goes on.
    QVERIFY(theClient.call("getdriverversion").ok);
    // The request above shows that someone answers; this shows that the process started by
    // initTestCase has not ended.
    QVERIFY(theDaemon->isRunning());
}

QTEST_GUILESS_MAIN(TestApiSettings)
#include "tst_apisettings.moc"
