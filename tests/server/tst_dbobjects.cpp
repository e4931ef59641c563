// The database-object commands over a real client and server: a table's rows listed, added,
// edited, renamed and deleted through a program's database-object command, the built-in command
// with its report loader, permissions, and the emittable result.

#include "serverdispatcher.h"
#include "serverfixture.h"
#include "testhooks.h"

#include "evk/evkcommon/evkargs.h"
#include "evk/evkcommon/evkidentity.h"
#include "evk/evkcommon/evkmessagetype.h"
#include "evk/evkcommon/evksql.h"

#include <QMutex>
#include <QThread>
#include <QtTest>

namespace {
// addUser and login both take this digest, not the typed password, so a user created with it can
// log in with the same value.
const QString kPassword = ServerFixture::clientDigest("secret");

// The primary main object, with the slot an emittable result is delivered to.
class Receiver : public QObject
{
    Q_OBJECT
public:
    QByteArray theBytes;
    // The thread that ran the slot is kept so that a test can tell on which side of the queue the
    // delivery happened.
    QThread* theThread = nullptr;

public slots:
    void OnEmittableResult(const QByteArray& bytes)
    {
        theBytes = bytes;
        theThread = QThread::currentThread();
    }
};

// Builds a database-object request whose mode "widgets" leads to test_widget through
// theModeTableMap, with phase choosing the operation. The extra pairs are appended after these
// two.
std::vector<QString> widgets(const char* phase, std::initializer_list<std::pair<const char*, QString>> more = {})
{
    std::vector<QString> out = ServerFixture::args({{"mode", "widgets"}, {"phase", QString::fromLatin1(phase)}});
    for (const auto& item : more)
        EVKArgs::MakeArg(out, QString::fromLatin1(item.first), item.second);
    return out;
}

// The reply holds a column as a vector with one value per row, so comparing the returned list
// checks the row order as well as the content.
QStringList names(const EVKParsedArgs& reply, const char* column = "simple_name")
{
    const std::vector<QString>& values = reply.NamedVector(QString::fromLatin1(column));
    return QStringList(values.begin(), values.end());
}

QStringList tableNames()
{
    // Ordering by id gives the insertion order, independent of the sorting the load command
    // applies.
    return ServerFixture::column("select name from test_widget order by id", "name");
}

// The two argument lists run in parallel: the first name belongs to the first value, and so on, so
// they need the same length. A report is chosen by type id or by fixed name, with the other left
// empty. With generate false the request lists types or options and runs no report.
std::vector<QString> report(const QString& type, const QString& fixedName, const QStringList& argNames = {},
                            const QStringList& argValues = {}, bool generate = true)
{
    std::vector<QString> out = ServerFixture::args({{"widgetname", "reportframe"},
                                                    {"phase", "fetchmore"},
                                                    {"id_evk_report_type", type},
                                                    {"generate", generate ? "y" : "n"},
                                                    {"fixed_report_name", fixedName}});
    EVKArgs::MakeArg(out, QStringLiteral("arg_name"), std::vector<QString>(argNames.begin(), argNames.end()));
    EVKArgs::MakeArg(out, QStringLiteral("arg"), std::vector<QString>(argValues.begin(), argValues.end()));
    return out;
}
}

// Each test starts from the state init builds: four widgets, no report types, and the session
// logged in as ann, who is user 4 and no administrator but may run reports.
class TestDBObjects : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { ServerFixture::stop(); }
    void init();

    void objectIsListedAddedEditedRenamedAndDeleted();
    void listOrderAndParent();
    void keysThatAreNoNumbersTouchNoRow();
    void objectTypeSelectsTheDeleteTable();
    void builtinCommandChecksTheSessionUser();
    void reportTypesAndOptions();
    void reportsNeedThePermission();
    void reportArgumentsOnlyFillLiterals_data();
    void reportArgumentsOnlyFillLiterals();
    void reportPartsRunInOneTransaction();
    void sharedCteAndIndexMode();
    void permissions();
    void emittableResultReachesTheMainObject();
};

void TestDBObjects::initTestCase()
{
    // The hook has to be set before start, so that the main object the framework gets is a
    // Receiver. The emittable-result test casts it back to that type.
    TestHooks::createMainObject = [](bool) { return new Receiver; };
    ServerFixture::start();
    // The table behind a mode is looked up here. A mode without an entry, such as "unknown", ends
    // in a database error.
    MessageDispatcher::theModeTableMap[QStringLiteral("widgets")] = QStringLiteral("test_widget");
    MessageDispatcher::theModeTableMap[QStringLiteral("processes")] = QStringLiteral("test_process");
}

// Runs before each test and clears up at the start, not at the end, so tables left by a test that
// failed halfway do no harm. Rows added to evk_permissions are not reset here, so a test that adds
// some has to delete them itself.
void TestDBObjects::init()
{
    ServerFixture::logout();
    ServerFixture::clearUsers();
    ServerDispatcher::ClearSeen();
    for (const char* table : {"test_widget", "test_process", "qm_job", "report_log", "test_permission"})
        ServerFixture::exec(QStringLiteral("drop table if exists ") + table);
    ServerFixture::exec("delete from evk_report_type_option");
    ServerFixture::exec("delete from evk_report_type");
    ServerFixture::exec("create table test_widget (id INTEGER PRIMARY KEY, name TEXT, colour TEXT, id_parent INTEGER, owner INTEGER)");
    // The owners are tied to the user ids: ann gets id 4 and owns Alpha, beta and O'Brien, while
    // gamma belongs to 5. Reports limited to the session's user therefore have to leave gamma out.
    ServerFixture::exec("insert into test_widget (name, colour, id_parent, owner) values "
                        "('beta', 'red', 1, 4), ('Alpha', 'blue', 2, 4), ('gamma', 'green', 1, 5), ('O''Brien', 'grey', 2, 4)");
    ServerFixture::addUser("ann", kPassword, "n");
    ServerFixture::exec("update evk_user set permit_reports = 1 where name = 'ann'");
    QVERIFY(ServerFixture::login("ann", kPassword));
}

void TestDBObjects::objectIsListedAddedEditedRenamedAndDeleted()
{
    EVKParsedArgs reply;
    QVERIFY(!ServerFixture::call(eMsgDBObject, widgets("load"), reply));
    // The list ignores case. A plain byte order would put O'Brien before beta.
    QCOMPARE(names(reply), (QStringList{"Alpha", "beta", "gamma", "O'Brien"}));
    QCOMPARE(reply.NamedVector("simple_object_type").front(), QString("7"));
    QCOMPARE(reply.NamedVector("colour").front(), QString("blue"));

    // fields lists the inputs, separated by semicolons, and simple_tx_colour fills the column
    // colour. simple_lb_x is listed without a value and the add still succeeds. The parent arrives
    // as a column name and an id, so the new row gets id_parent 2.
    QVERIFY(!ServerFixture::call(eMsgDBObject, widgets("add", {{"fields", "simple_tx_name;simple_tx_colour;simple_lb_x;"},
                                                               {"simple_tx_name", "delta"},
                                                               {"simple_tx_colour", "it's pink"},
                                                               {"simple_parent_field", "id_parent"},
                                                               {"simple_no_id_parent", "2"}})));
    QCOMPARE(ServerFixture::column("select colour || '/' || id_parent as c from test_widget where name = 'delta'", "c"),
             QStringList{"it's pink/2"});
    const QString id = ServerFixture::column("select id from test_widget where name = 'delta'", "id").value(0);

    QVERIFY(!ServerFixture::call(eMsgDBObject, widgets("editload", {{"simple_object_id", id}}), reply));
    QCOMPARE(reply.NamedScalarFromVector("colour"), QString("it's pink"));

    // One request changes both: the listed field sets the colour, and simple_tr_text gives the new
    // name, so the row reads epsilon/black.
    QVERIFY(!ServerFixture::call(eMsgDBObject, widgets("edit", {{"simple_object_id", id},
                                                                {"fields", "simple_tx_colour"},
                                                                {"simple_tx_colour", "black"},
                                                                {"simple_tr_text", "epsilon"}})));
    QCOMPARE(ServerFixture::column("select name || '/' || colour as c from test_widget where id = " + id, "c"),
             QStringList{"epsilon/black"});

    QVERIFY(!ServerFixture::call(eMsgDBObject, widgets("rename", {{"simple_object_id", id}, {"simple_tr_text", "zeta"}})));
    QVERIFY(!ServerFixture::call(eMsgDBObject, widgets("renameload"), reply));
    QCOMPARE(names(reply).last(), QString("zeta"));

    // Type 0 leaves the choice of table to the mode, here test_widget. The hook's record was
    // cleared in init, so it holds just this delete.
    QVERIFY(!ServerFixture::call(eMsgDBObject, widgets("delete", {{"simple_object_id", id}, {"simple_object_type", "0"}})));
    QCOMPARE(tableNames(), (QStringList{"beta", "Alpha", "gamma", "O'Brien"}));
    QCOMPARE(ServerDispatcher::Seen(), QStringList{"delete test_widget"});
}

void TestDBObjects::listOrderAndParent()
{
    EVKParsedArgs reply;
    QVERIFY(!ServerFixture::call(eMsgDBObject, widgets("load", {{"descending", "y"}}), reply));
    QCOMPARE(names(reply), (QStringList{"O'Brien", "gamma", "beta", "Alpha"}));

    // Only beta and gamma have id_parent 1. The parent type does not filter; it is handed back in
    // the reply as sent.
    QVERIFY(!ServerFixture::call(eMsgDBObject, widgets("load", {{"simple_parent_field", "id_parent"},
                                                                {"simple_parent_id", "1"},
                                                                {"simple_parent_type", "9"}}),
                                 reply));
    QCOMPARE(names(reply), (QStringList{"beta", "gamma"}));
    QCOMPARE(reply.NamedScalar("simple_parent_type", false), QString("9"));

    // Mode "processes" orders by sequence_number.
    ServerFixture::exec("create table test_process (id INTEGER PRIMARY KEY, name TEXT, sequence_number INTEGER)");
    ServerFixture::exec("insert into test_process (name, sequence_number) values ('a', 3), ('b', 1), ('c', 2)");
    // Descending order is requested, yet the rows come back ascending by sequence_number: b with
    // 1, c with 2, a with 3.
    std::vector<QString> processes = ServerFixture::args({{"mode", "processes"}, {"phase", "load"}, {"descending", "y"}});
    QVERIFY(!ServerFixture::call(eMsgDBObject, processes, reply));
    QCOMPARE(names(reply), (QStringList{"b", "c", "a"}));
}

void TestDBObjects::keysThatAreNoNumbersTouchNoRow()
{
    // Reading a leading number out of "1a" or "1 or 1=1" would hit row 1, beta. The commands
    // succeed instead and change nothing, as the unchanged names after the loop show.
    for (const QString& key : {QStringLiteral("1 or 1=1"), QStringLiteral("1a"), QStringLiteral("")}) {
        QVERIFY(!ServerFixture::call(eMsgDBObject, widgets("rename", {{"simple_object_id", key}, {"simple_tr_text", "x"}})));
        QVERIFY(!ServerFixture::call(eMsgDBObject, widgets("delete", {{"simple_object_id", key}, {"simple_object_type", "0"}})));
    }
    QCOMPARE(tableNames(), (QStringList{"beta", "Alpha", "gamma", "O'Brien"}));

    // A column name from the request is an identifier, never SQL.
    const EVKError error = ServerFixture::call(eMsgDBObject, widgets("load", {{"simple_parent_field", "id_parent = 1 or 1"},
                                                                              {"simple_parent_id", "1"}}));
    // The whole text is taken as one column name. test_widget has no such column, so the query
    // fails and no condition is slipped in.
    QCOMPARE(QString(error), QString("Database error"));
    QCOMPARE(QString(ServerFixture::call(eMsgDBObject, ServerFixture::args({{"mode", "unknown"}, {"phase", "load"}}))),
             QString("Database error"));
}

void TestDBObjects::objectTypeSelectsTheDeleteTable()
{
    ServerFixture::exec("create table qm_job (id INTEGER PRIMARY KEY, name TEXT)");
    ServerFixture::exec("insert into qm_job (id, name) values (1, 'job')");
    // Type 2 selects qm_job although the mode still says widgets. Both tables have a row with id
    // 1, so the widget count of 4 shows that the delete went to the right one.
    QVERIFY(!ServerFixture::call(eMsgDBObject, widgets("delete", {{"simple_object_id", "1"}, {"simple_object_type", "2"}})));
    QVERIFY(ServerFixture::column("select name from qm_job", "name").isEmpty());
    QCOMPARE(tableNames().size(), 4);
    QCOMPARE(ServerDispatcher::Seen(), QStringList{"delete qm_job"});
}

// The check answers with the user id of the session's login, which is 4 because ann is the first
// user after init cleared the table.
void TestDBObjects::builtinCommandChecksTheSessionUser()
{
    EVKParsedArgs reply;
    const std::vector<QString> check = ServerFixture::args({{"widgetname", "anything"}, {"phase", "load"}});
    QVERIFY(!ServerFixture::call(eMsgDBObjectEVKBuiltin, check, reply));
    QCOMPARE(reply.NamedScalarFromVector("user_id"), QString("4"));

    // Without a login the claimed user id is nobody's.
    ServerFixture::logout();
    EVKGetMainObject1()->setProperty("evkloggedindbid", "4");
    QCOMPARE(QString(ServerFixture::call(eMsgDBObjectEVKBuiltin, report("", ""))), QString("Not authorised"));
    // The main object outlives this test, so the property is removed again by setting an invalid
    // QVariant. Otherwise the later tests would go on with the claimed id.
    EVKGetMainObject1()->setProperty("evkloggedindbid", QVariant());
}

void TestDBObjects::reportTypesAndOptions()
{
    ServerFixture::exec("insert into evk_report_type (id, name, internal_report) values (1, 'Widgets', 0), (2, 'Hidden', 1)");
    ServerFixture::exec("insert into evk_report_type_option (id_evk_report_type, name, data_type) "
                        "values (1, 'second', 'int'), (1, 'first', 'text'), (2, 'other', 'text')");
    EVKParsedArgs reply;
    // With no type given, the reply lists the report types. 'Hidden' is left out because its
    // internal_report is 1.
    QVERIFY(!ServerFixture::call(eMsgDBObjectEVKBuiltin, report("", "", {}, {}, false), reply));
    QCOMPARE(names(reply, "name"), QStringList{"Widgets"});
    QCOMPARE(names(reply, "id_evk_report_type"), QStringList{"1"});
    QVERIFY(!ServerFixture::call(eMsgDBObjectEVKBuiltin, report("1", "", {}, {}, false), reply));
    // With a type given, the reply lists that type's options in the order they were inserted, not
    // by name. The option of type 2 does not appear.
    QCOMPARE(names(reply, "name"), (QStringList{"second", "first"}));
    QCOMPARE(names(reply, "data_type"), (QStringList{"int", "text"}));
}

void TestDBObjects::reportsNeedThePermission()
{
    ServerFixture::exec("insert into evk_report_type (id, name, sql) values (1, 'Widgets', 'select name from test_widget')");
    // The right is withdrawn after ann logged in, and the next request is already refused, so it
    // is not enough to have had it at login.
    ServerFixture::exec("update evk_user set permit_reports = 0 where name = 'ann'");
    QCOMPARE(QString(ServerFixture::call(eMsgDBObjectEVKBuiltin, report("1", ""))), QString("No permission to access reports"));
}

// The rows are the widgets expected from the query in the test function, which is limited to ann's
// own. In the first case "?e*" asks for one character, an e and then anything, which fits beta
// alone.
void TestDBObjects::reportArgumentsOnlyFillLiterals_data()
{
    QTest::addColumn<QStringList>("argNames");
    QTest::addColumn<QStringList>("argValues");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("wildcards") << QStringList{"PAT"} << QStringList{"?e*"} << QStringList{"beta"};
    QTest::newRow("a quote") << QStringList{"PAT"} << QStringList{"O'B*"} << QStringList{"O'Brien"};
    // No widget is named "%", so nothing is found. Taken as a wildcard it would list all of ann's
    // widgets.
    QTest::newRow("a percent sign is itself") << QStringList{"PAT"} << QStringList{"%"} << QStringList();
    // The quotes in the value stay part of the pattern, and no name looks like that, so the result
    // is empty.
    QTest::newRow("breaking out") << QStringList{"PAT"} << QStringList{"x' or '1'='1"} << QStringList();
    // "owner" stands in the query as a column, not inside a literal, so it is not replaced.
    // Otherwise the condition would hold for gamma too.
    QTest::newRow("a name outside literals") << QStringList{"PAT", "owner"} << QStringList{"*", "owner or 1"}
                                             << QStringList{"Alpha", "beta", "O'Brien"};
    // The marker is filled with the session's user, not with the argument. A 5 from the request
    // would have listed gamma alone.
    QTest::newRow("the user marker") << QStringList{"PAT", "%_USER_ID_%"} << QStringList{"*", "5"}
                                     << QStringList{"Alpha", "beta", "O'Brien"};
    // This name would match across the closing quote of the pattern literal and the keyword after
    // it. It is not replaced, and the query keeps its shape.
    QTest::newRow("a name with a quote") << QStringList{"PAT", "' escape"} << QStringList{"*", "x"}
                                         << QStringList{"Alpha", "beta", "O'Brien"};
}

void TestDBObjects::reportArgumentsOnlyFillLiterals()
{
    QFETCH(QStringList, argNames);
    QFETCH(QStringList, argValues);
    QFETCH(QStringList, rows);
    // PAT sits inside a string literal, the place where arguments are filled in, while %_USER_ID_%
    // stands bare. The escape clause names a single backslash once C++ has read the doubled one.
    ServerFixture::exec("insert into evk_report_type (id, name, sql) values (1, 'Mine', "
                        + EVKSql::Quote("select name from test_widget where owner = %_USER_ID_% and name like 'PAT' "
                                        "escape '\\' order by name collate nocase")
                        + ")");
    EVKParsedArgs reply;
    QVERIFY(!ServerFixture::call(eMsgDBObjectEVKBuiltin, report("", "Mine", argNames, argValues), reply));
    QCOMPARE(names(reply, "name"), rows);
}

// The separator comment cuts a report's SQL into parts that run in order, and the rows of the last
// part form the reply. Either all parts take effect or none does.
void TestDBObjects::reportPartsRunInOneTransaction()
{
    ServerFixture::exec("create table report_log (n INTEGER)");
    ServerFixture::exec("insert into evk_report_type (id, name, sql) values (1, 'Three', "
                        + EVKSql::Quote("insert into report_log values (1)/*cte-sep*/insert into report_log values (2)"
                                        "/*cte-sep*/select count(*) as n from report_log")
                        + "), (2, 'Broken', "
                        + EVKSql::Quote("insert into report_log values (3)/*cte-sep*/select nonsense from nowhere"
                                        "/*cte-sep*/select 1")
                        + ")");
    EVKParsedArgs reply;
    QVERIFY(!ServerFixture::call(eMsgDBObjectEVKBuiltin, report("1", ""), reply));
    // The count in the third part sees both inserts made by the parts before it.
    QCOMPARE(names(reply, "n"), QStringList{"2"});
    QCOMPARE(QString(ServerFixture::call(eMsgDBObjectEVKBuiltin, report("2", ""))), QString("Database error"));
    // The broken report's first part inserted 3 before its second part failed. That value is
    // missing here, so the insert was rolled back, while 1 and 2 from the first report remain.
    QCOMPARE(ServerFixture::column("select n from report_log order by n", "n"), (QStringList{"1", "2"}));
}

// The report with id 2 selects from "mine", which it does not define itself. Its cte column names
// the report 'shared', whose SQL supplies the definition.
void TestDBObjects::sharedCteAndIndexMode()
{
    ServerFixture::exec("insert into evk_report_type (id, name, internal_report, sql) values (1, 'shared', 1, "
                        + EVKSql::Quote("with mine as (select name from test_widget where owner = %_USER_ID_%)") + ")");
    ServerFixture::exec("insert into evk_report_type (id, name, sql, cte, index_mode) values (2, 'Uses', "
                        + EVKSql::Quote("select name from mine order by name") + ", 'shared', 'byname')");
    EVKParsedArgs reply;
    QVERIFY(!ServerFixture::call(eMsgDBObjectEVKBuiltin, report("2", ""), reply));
    // gamma is missing, so the user marker is filled in within the shared part as well. This query
    // sorts without nocase, so the capital O comes before the small b.
    QCOMPARE(names(reply, "name"), (QStringList{"Alpha", "O'Brien", "beta"}));
    QCOMPARE(ServerDispatcher::Seen(), QStringList{"index byname"});
}

// While no user is an administrator, ann may load and grant permissions without being one. The
// first grant of admin ends that, so the order of the steps below matters.
void TestDBObjects::permissions()
{
    ServerFixture::exec("create table test_permission (id INTEGER PRIMARY KEY, id_evk_user INTEGER, edit_widgets TEXT)");
    // Adding a row here is enough to make a column of another table a permission. Sequence 3
    // places it after the two entries that are already there.
    ServerFixture::exec("insert into evk_permissions (name, table_name, field, is_int, sequence) "
                        "values ('Edit widgets', 'test_permission', 'edit_widgets', 0, 3)");
    const QString bob = ServerFixture::addUser("bob", kPassword, "n");
    auto grant = [&](const QString& table, const QString& field, bool isInt, const QString& user) {
        return ServerFixture::call(eMsgDBObject, widgets("permissionsupdate", {{"object_id", user},
                                                                              {"permission", "y"},
                                                                              {"permissions_is_int", isInt ? "y" : "n"},
                                                                              {"permissions_table_name", table},
                                                                              {"permissions_field", field}}));
    };

    EVKParsedArgs reply;
    QVERIFY(!ServerFixture::call(eMsgDBObject, widgets("permissionsload"), reply));
    QCOMPARE(names(reply, "permissions_field"), (QStringList{"admin", "permit_reports", "edit_widgets"}));
    // The users are shown by full name, which addUser makes by upper-casing the name.
    QCOMPARE(names(reply), (QStringList{"ANN", "BOB"}));
    QCOMPARE(names(reply, "permit_reports"), (QStringList{"1", "0"}));

    // test_permission is still empty at this point, so the command has to create bob's row and not
    // just update one.
    QVERIFY(!grant("test_permission", "edit_widgets", false, bob));
    QCOMPARE(ServerFixture::column("select edit_widgets from test_permission where id_evk_user = " + bob, "edit_widgets"),
             QStringList{"y"});
    // A pair evk_permissions does not list changes nothing.
    QVERIFY(!grant("evk_user", "enabled", false, bob));
    // This pair is listed, but the user id is no number, so no user becomes an administrator. The
    // call still reports success, and both users keep admin 'n' and enabled 'y'.
    QVERIFY(!grant("evk_user", "admin", false, "4 or 1=1"));
    QCOMPARE(ServerFixture::column("select admin || enabled as a from evk_user order by user_id", "a"), (QStringList{"ny", "ny"}));

    // Granting admin grants everything.
    QVERIFY(!grant("evk_user", "admin", false, bob));
    // permit_reports was 0 and is now 1, though only admin was granted. As an integer permission
    // it gets 1 where a text one gets 'y'.
    QCOMPARE(ServerFixture::column("select admin || permit_reports as a from evk_user where user_id = " + bob, "a"),
             QStringList{"y1"});

    // Now the system is secured, and ann is no administrator.
    QCOMPARE(QString(grant("evk_user", "admin", false, "4")), QString("Not authorised"));
    QCOMPARE(QString(ServerFixture::call(eMsgDBObject, widgets("permissionsload"))), QString("Not authorised"));
    // init does not reset evk_permissions, and the next init drops test_permission, so this row
    // would be left pointing at a missing table.
    ServerFixture::exec("delete from evk_permissions where table_name = 'test_permission'");
}

void TestDBObjects::emittableResultReachesTheMainObject()
{
    Receiver* main = qobject_cast<Receiver*>(EVKGetMainObject1());
    QVERIFY(main);
    const std::vector<QString> args = ServerFixture::args({{"data", "abc"}});
    QVERIFY(!ServerFixture::call(eMsgEmittableResult, args));
    // The call's answer does not wait for the slot, so the event loop has to run until the bytes
    // arrive.
    QTRY_VERIFY(!main->theBytes.isEmpty());
    // The slot must have run on the thread the main object lives on, which is the test's own.
    QCOMPARE(main->theThread, QThread::currentThread());
    std::vector<QString> delivered;
    // The bytes use the same encoding as command arguments, so the usual decoder turns them back
    // into name and value pairs.
    EVKArgs::FromByteArray(main->theBytes, delivered);
    QCOMPARE(EVKArgs::NamedArg(delivered, "data", false), QString("abc"));
}

QTEST_GUILESS_MAIN(TestDBObjects)
#include "tst_dbobjects.moc"
