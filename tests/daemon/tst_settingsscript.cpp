/*
 * Feeds hand-written SQL text to the static functions of SettingsScript and compares what comes
 * back; no database takes part. Each row of the statement table goes to IsAllowed on its own, so a
 * failure names the form that was judged wrongly. The other two tests cover the steps around that
 * check: cutting a text into statements at its separators, and turning raw bytes into text.
 */
#include "vorn/settingsscript.h"

#include <QtTest>

class TestSettingsScript : public QObject
{
    Q_OBJECT
private slots:
    void statementForms_data();
    void statementForms();
    void statementsBetweenSeparators();
    void decodeStopsAtNul();
};

void TestSettingsScript::statementForms_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<bool>("allowed");

    // What a dump writes, and the same with other spacing and case.
    QTest::newRow("dump delete") << "\ndelete from vorn_setting; " << true;
    // Quoted texts, a bare NULL and line breaks between the parts all belong to the accepted form.
    QTest::newRow("dump insert")
        << "\ninsert into vorn_setting\n(id,name,value,id_vorn_controller,id_vorn_connection,is_int,is_connection_specific,help_text)\n"
           "VALUES\n('3','a.b','x',0,NULL,'1','0',''); "
        << true;
    QTest::newRow("keywords in any case") << "DELETE FROM Vorn_Controller" << true;
    QTest::newRow("some columns, bare values") << "insert into vorn_setting (name,value,id_vorn_controller,is_int) values('n', 1, 0, -1)" << true;
    // The doubled quote keeps the text open, so the semicolon, both comment marks and the drop are
    // only part of the name's value.
    QTest::newRow("quotes, separators and comments inside a text")
        << "insert into vorn_controller (id,name) VALUES ('1','it''s; -- /* fine */ drop table x')" << true;

    QTest::newRow("attach") << "attach database 'x' as y" << false;
    QTest::newRow("drop") << "drop table vorn_setting;" << false;
    QTest::newRow("update") << "update vorn_setting set value = '1'" << false;
    // The table is a permitted one, so it is the condition alone that gets this refused.
    QTest::newRow("delete with a condition") << "delete from vorn_setting where name = 'x';" << false;
    QTest::newRow("another table") << "delete from evk_user;" << false;
    QTest::newRow("insert or replace") << "insert or replace into vorn_controller (id,name) VALUES ('1','x')" << false;
    QTest::newRow("unknown column") << "insert into vorn_controller (id,password) VALUES ('1','x')" << false;
    QTest::newRow("column twice") << "insert into vorn_controller (id,id) VALUES ('1','2')" << false;
    QTest::newRow("fewer values than columns") << "insert into vorn_controller (id,name) VALUES ('1')" << false;
    QTest::newRow("a subquery as value") << "insert into vorn_controller (id,name) VALUES ('1',(select 1))" << false;
    QTest::newRow("an expression as value") << "insert into vorn_controller (id,name) VALUES (1+1,'x')" << false;
    QTest::newRow("a second row") << "insert into vorn_controller (id,name) VALUES ('1','x'),('2','y')" << false;
    // The first half would pass alone, so this row holds the check to the whole string and not
    // just its beginning.
    QTest::newRow("text after the statement") << "delete from vorn_controller; delete from evk_user" << false;
    QTest::newRow("a comment after it") << "delete from vorn_controller; -- x" << false;
    QTest::newRow("open quote") << "insert into vorn_controller (id,name) VALUES ('1','x)" << false;
    QTest::newRow("a table name that only starts right") << "delete from vorn_controllers" << false;
}

void TestSettingsScript::statementForms()
{
    QFETCH(QString, statement);
    QFETCH(bool, allowed);
    QCOMPARE(SettingsScript::IsAllowed(statement), allowed);
}

void TestSettingsScript::statementsBetweenSeparators()
{
    const QString text = "delete from vorn_setting; /*sep*/\n/*sep*//*sep*/  \n\t  /*sep*/\ninsert into vorn_controller (id,name) VALUES ('1','a/*b'); /*sep*/\n";
    QCOMPARE(SettingsScript::Statements(text),
             QStringList({"delete from vorn_setting; ", "\ninsert into vorn_controller (id,name) VALUES ('1','a/*b'); "}));
}

void TestSettingsScript::decodeStopsAtNul()
{
    // The length is given because a QByteArray made from the bare literal would itself end at the
    // NUL: 3 letters, 2 bytes for the accented one, the NUL and 4 for the tail make 10.
    QCOMPARE(SettingsScript::Decode(QByteArray("caf\xc3\xa9\0tail", 10)), QString::fromUtf8("caf\xc3\xa9"));
}

QTEST_GUILESS_MAIN(TestSettingsScript)
#include "tst_settingsscript.moc"
