// Ping, example, console, abort and test, each sent by the framework client to the framework
// server over 127.0.0.1.

#include "serverfixture.h"

#include "evk/evkcommon/evkargs.h"
#include "evk/evkcommon/evkmessagetype.h"
#include "evk/evkcommon/evkstart.h"

#include <QHostInfo>
#include <QtTest>

namespace {
// The reply's items as they came, in their order.
QStringList items(const EVKParsedArgs& reply)
{
    // Decoding the raw bytes, not asking for named values, also shows surplus items, their order
    // and items that have no name.
    std::vector<QString> raw;
    EVKArgs::FromByteArray(reply.Raw(), raw);
    return QStringList(raw.begin(), raw.end());
}
}

// One server and one connection serve all the tests, so a test that adds users has to clear them
// again.
class TestBuiltinCommands : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { ServerFixture::start(); }
    void cleanupTestCase() { ServerFixture::stop(); }

    void pingAnswersBuildReleaseAndHostName();
    void exampleAppendsTwoMarks_data();
    void exampleAppendsTwoMarks();
    void consoleOnlyEchoesTheLine();
    void testCommand_data();
    void testCommand();
    void unicodeTextComesBackThroughTheDatabase();
    void abortWithoutRunningCommandAnswersEmpty();
};

void TestBuiltinCommands::pingAnswersBuildReleaseAndHostName()
{
    EVKParsedArgs reply;
    QVERIFY(!ServerFixture::call(eMsgPing, {}, reply));
    // Comparing the whole list fixes the order of the three items and rules out further ones.
    QCOMPARE(items(reply), (QStringList{"build=" + evkBuild, "release=" + evkRelease, "hostname=" + QHostInfo::localHostName()}));
}

void TestBuiltinCommands::exampleAppendsTwoMarks_data()
{
    // An empty error column stands for expected success. The last row sends no text at all, which
    // is an error, whereas "text=" is a valid empty value and gives "!!".
    QTest::addColumn<QStringList>("request");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("error");
    QTest::newRow("text") << QStringList{"text=abc"} << "abc!!" << "";
    QTest::newRow("empty text") << QStringList{"text="} << "!!" << "";
    QTest::newRow("no text") << QStringList() << "" << "Internal error missing scalar text";
}

void TestBuiltinCommands::exampleAppendsTwoMarks()
{
    QFETCH(QStringList, request);
    QFETCH(QString, result);
    QFETCH(QString, error);
    EVKParsedArgs reply;
    const EVKError outcome = ServerFixture::call(eMsgExample, std::vector<QString>(request.begin(), request.end()), reply);
    // An EVKError without an error reads "ok!" as a string, so one comparison covers both
    // outcomes.
    QCOMPARE(QString(outcome), error.isEmpty() ? QString("ok!") : error);
    if (error.isEmpty())
        QCOMPARE(reply.NamedScalar("result", false), result);
}

void TestBuiltinCommands::consoleOnlyEchoesTheLine()
{
    EVKParsedArgs reply;
    QVERIFY(!ServerFixture::call(eMsgConsole, {}, reply));
    QCOMPARE(items(reply), QStringList());

    // A line that a shell would act on is echoed and nothing more.
    const QString marker = QDir::temp().filePath("srvtest-console-marker");
    // A marker left by an earlier run would make the final check fail, so it is removed first.
    QFile::remove(marker);
    QVERIFY(!ServerFixture::call(eMsgConsole, ServerFixture::args({{"cmd", "status; touch " + marker}}), reply));
    QCOMPARE(items(reply), QStringList{"cmd> status; touch " + marker});
    // The echoed line has no equals sign, so it is a bare item in the reply and not a named
    // argument.
    QVERIFY(!reply.HasNamedArg("cmd> status; touch " + marker));
    QVERIFY(!QFile::exists(marker));
}

void TestBuiltinCommands::testCommand_data()
{
    // Mode names are case-sensitive: "Error" matches nothing and succeeds with an empty reply,
    // while "error" returns its text as the error. In "text=a=b:c" only the first equals sign
    // separates name from value, so the value "a=b:c" comes back whole.
    QTest::addColumn<QStringList>("request");
    QTest::addColumn<QStringList>("reply");
    QTest::addColumn<QString>("error");
    QTest::newRow("error") << QStringList{"test=error", "text=boom"} << QStringList() << "boom";
    QTest::newRow("Error is no mode") << QStringList{"test=Error", "text=boom"} << QStringList() << "";
    QTest::newRow("data") << QStringList{"test=data", "text=a=b:c"} << QStringList{"text=a=b:c"} << "";
    QTest::newRow("error without text") << QStringList{"test=error"} << QStringList() << "Internal error missing scalar text";
    QTest::newRow("without test") << QStringList{"text=x"} << QStringList() << "Internal error missing scalar test";
}

void TestBuiltinCommands::testCommand()
{
    QFETCH(QStringList, request);
    QFETCH(QStringList, reply);
    QFETCH(QString, error);
    EVKParsedArgs answer;
    const EVKError outcome = ServerFixture::call(eMsgTest, std::vector<QString>(request.begin(), request.end()), answer);
    QCOMPARE(QString(outcome), error.isEmpty() ? QString("ok!") : error);
    if (error.isEmpty())
        QCOMPARE(items(answer), reply);
}

// The command needs a user named "admin" in evk_user. The text mixes several scripts and single
// quotes, so both the encoding and the SQL quoting have to hold on the way to the database and
// back.
void TestBuiltinCommands::unicodeTextComesBackThroughTheDatabase()
{
    ServerFixture::addUser("admin", ServerFixture::clientDigest("pw"));
    const QString text = QString::fromUtf8("Grüße, Ζεύς, 東京 ✓ 'quoted'");
    EVKParsedArgs reply;
    QVERIFY(!ServerFixture::call(eMsgTest, ServerFixture::args({{"test", "unicode"}, {"text", text}}), reply));
    QCOMPARE(reply.NamedScalar("text", false), text);
    // The email column must read as an empty string afterwards, so the text may not stay behind in
    // the user's row.
    QCOMPARE(ServerFixture::column("select email from evk_user where name = 'admin'", "email"), QStringList{""});

    // Without an admin user the text finds no row to travel through.
    ServerFixture::clearUsers();
    // The missing row is not an error: the call succeeds and the reply still has its text item,
    // with an empty value.
    QVERIFY(!ServerFixture::call(eMsgTest, ServerFixture::args({{"test", "unicode"}, {"text", text}}), reply));
    QCOMPARE(items(reply), QStringList{"text="});
}

void TestBuiltinCommands::abortWithoutRunningCommandAnswersEmpty()
{
    // An abort with nothing to abort is a success with no items. The example command after it
    // shows that the connection still answers, "after" coming back as "after!!".
    EVKParsedArgs reply;
    QVERIFY(!ServerFixture::call(eMsgAbort, {}, reply));
    QCOMPARE(items(reply), QStringList());
    // The session goes on.
    QVERIFY(!ServerFixture::call(eMsgExample, ServerFixture::args({{"text", "after"}}), reply));
    QCOMPARE(reply.NamedScalar("result", false), QString("after!!"));
}

QTEST_GUILESS_MAIN(TestBuiltinCommands)
#include "tst_builtincommands.moc"
