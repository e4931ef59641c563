// Users and the server-side login over a real client and server: the login's checks, the rights
// of a session (the user its login named, never a user id the client claims), the user commands,
// the change of password, and logs that show no password digests.

#include "serverfixture.h"

#include "testframework.h"

#include "evk/evkcommon/evkargs.h"
#include "evk/evkcommon/evkidentity.h"
#include "evk/evkcommon/evklog.h"
#include "evk/evkcommon/evkmessagetype.h"
#include "evk/evkcommon/evkparsedargs.h"
#include "evk/evkcommon/evksql.h"
#include "platform/useridentity.h"

#include <QCryptographicHash>
#include <QtTest>

namespace {
// What a client sends for the password "secret"; the database holds stored(kPassword) instead.
const QString kPassword = ServerFixture::clientDigest("secret");
// The password value of an automatic login. It is the same for every account, so it proves nothing
// by itself: the server must also check who owns the client's end of the connection.
const QString kAutoLogin = ServerFixture::autoLoginDigest();
// The account owning the test's client end, which is this process's.
QString ownAccount()
{
    // Account names are kept with this prefix, so a login has to send it too.
    return "OSX\\" + UserIdentity::instance().currentUserName();
}

// samName is sent even when it is empty; the login then goes by the user name.
std::vector<QString> loginArgs(const QString& user, const QString& password, const QString& samName = QString())
{
    return ServerFixture::args({{"mode", "login"},
                                {"username", user},
                                {"usersamname", samName},
                                {"build_number", "7"},
                                {"clienttime", "2026-01-01T00:00:00"},
                                {"password", password}});
}

// The stored form of a client digest: the server's salt behind it, SHA-1.
QString stored(const QString& clientDigest)
{
    // The salt has to equal the server's, or all comparisons with the password column fail. The
    // digest goes in as its hex text, not as raw bytes, and the result is 40 hex digits.
    const QByteArray salted = (clientDigest + "3a7c91e05b2d48f6c0e97a13d5b28f4e61c0a79d").toLatin1();
    return QString::fromLatin1(QCryptographicHash::hash(salted, QCryptographicHash::Sha1).toHex());
}

QString passwordOf(const QString& name)
{
    // Reads the database directly, past the server's commands. value(0) gives an empty string when
    // no row matches.
    return ServerFixture::column("select password from evk_user where name = " + EVKSql::Quote(name), "password").value(0);
}

std::vector<QString> updateArgs(const QString& mode, const QString& rowid, const QString& name, const QString& password,
                                const QString& mustChange = "n")
{
    // An added user passes "0" as rowid. The full name is the name in capitals, and the user is
    // always an enabled one without administrator rights.
    return ServerFixture::args({{"mode", mode},
                                {"rowid", rowid},
                                {"name", name},
                                {"full_name", name.toUpper()},
                                {"password", password},
                                {"admin", "n"},
                                {"enabled", "y"},
                                {"mustchangepassword", mustChange}});
}

QString daysLeft(const QString& name)
{
    // date('NOW') has no time of day, so a date 90 days ahead gives exactly 90 and today gives 0,
    // at whatever hour the test runs.
    return ServerFixture::column("select cast(julianday(password_expires) - julianday(date('NOW')) as integer) as d "
                                 "from evk_user where name = " + EVKSql::Quote(name), "d").value(0);
}
}

// Commands go to the server through ServerFixture::call() and act for whoever logged in last on
// that connection. While no enabled user has admin 'y' the system is unsecured and a logged-in
// user may run administrator commands, so tests of rights add "root" first. Results are checked in
// the replies and directly in evk_user, which tests also change behind the server's back to reach
// states that no command here sets up.
class TestUsers : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { ServerFixture::start(); }
    void cleanupTestCase() { ServerFixture::stop(); }
    void init();

    void loginChecksUserAndPassword_data();
    void loginChecksUserAndPassword();
    void loginReplyDescribesTheSession();
    void rightsAreTheSessionUsersNotTheClaimedOnes();
    void unsecuredSystemOpensAdministratorCommands();
    void disabledUserHasNoRights();
    void listUserTakesTheRowId_data();
    void listUserTakesTheRowId();
    void addAndModifyUsers();
    void unknownUpdateModesFail_data();
    void unknownUpdateModesFail();
    void changePassword();
    void logsShowNoPasswords();
};

void TestUsers::init()
{
    // Runs before every data row: no session and no users are carried over.
    ServerFixture::logout();
    ServerFixture::clearUsers();
    // Requests carry this property as the claimed user id; an invalid QVariant removes it, so an
    // id from an earlier test is not sent on.
    EVKGetMainObject1()->setProperty("evkloggedindbid", QVariant());
}

void TestUsers::loginChecksUserAndPassword_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("samName");
    QTest::addColumn<QString>("password");
    // An empty error means that the login succeeds.
    QTest::addColumn<QString>("error");
    QTest::newRow("right password") << "ann" << "" << kPassword << "";
    QTest::newRow("wrong password") << "ann" << "" << ServerFixture::clientDigest("guess") << "Incorrect password";
    QTest::newRow("empty password") << "ann" << "" << "" << "Incorrect password";
    QTest::newRow("unknown user") << "nobody" << "" << kPassword << "User not found";
    QTest::newRow("by account name") << "whatever" << "OSX\\ann" << kPassword << "";
    // The password is bob's own, but the account name decides and leads to ann, so it does not
    // fit.
    QTest::newRow("account name first") << "bob" << "OSX\\ann" << ServerFixture::clientDigest("bobs") << "Incorrect password";
    // Sends the hash that an empty password would have in the database. A user without a password
    // must not be reachable with any value, this one included.
    QTest::newRow("without a stored password") << "carl" << "" << stored("") << "Incorrect password";
    QTest::newRow("local from the loopback") << "local" << "" << kPassword << "";
    // A disabled user gets the same answer as an unknown one, even with the right password.
    QTest::newRow("disabled account") << "dan" << "" << kPassword << "User not found";
    QTest::newRow("disabled account by account name") << "dan" << "OSX\\dan" << kPassword << "User not found";
    // The user name matches nobody; the account name leads to "self", and that account really owns
    // this connection.
    QTest::newRow("automatic login of the peer's own account") << "whatever" << ownAccount() << kAutoLogin << "";
    // Eve's row does hold this digest, but the connection belongs to another account, so the claim
    // fails.
    QTest::newRow("automatic login claiming another account") << "whatever" << "OSX\\eve" << kAutoLogin << "Incorrect password";
    // Without an account name the row is found by user name; the digest fits there too and is
    // still not enough.
    QTest::newRow("automatic login by another account's user name") << "eve" << "" << kAutoLogin << "Incorrect password";
}

void TestUsers::loginChecksUserAndPassword()
{
    QFETCH(QString, user);
    QFETCH(QString, samName);
    QFETCH(QString, password);
    QFETCH(QString, error);
    ServerFixture::addUser("ann", kPassword, "n", "OSX\\ann");
    ServerFixture::addUser("bob", ServerFixture::clientDigest("bobs"));
    ServerFixture::addUser("local", kPassword);
    // Inserted by SQL to leave the password column unset, as addUser() is given a password.
    ServerFixture::exec("insert into evk_user (name) values ('carl')");
    ServerFixture::addUser("dan", kPassword, "y", "OSX\\dan");
    // Dan is an administrator who is disabled afterwards, so his rows show that neither the right
    // password nor the admin flag helps.
    ServerFixture::exec("update evk_user set enabled = 'n' where name = 'dan'");
    ServerFixture::addUser("eve", kAutoLogin, "n", "OSX\\eve");
    ServerFixture::addUser("self", kAutoLogin, "n", ownAccount());

    const EVKError outcome = ServerFixture::call(eMsgLogin, loginArgs(user, password, samName));
    QCOMPARE(QString(outcome), error.isEmpty() ? QString("ok!") : error);
    EVKParsedArgs who;
    // An EVKError converts to true when it holds an error, so the negation means success. "whoami"
    // answers without a login as well, which allows the check after a refused one.
    QVERIFY(!ServerFixture::call(eMsgAPIOperation, ServerFixture::args({{"mode", "whoami"}}), who));
    // The session has a user exactly when the login was to succeed; a refused login must not leave
    // one behind.
    QCOMPARE(who.NamedScalar("session", false).isEmpty(), !error.isEmpty());
}

void TestUsers::loginReplyDescribesTheSession()
{
    const QString id = ServerFixture::addUser("ann", kPassword);
    // Set by SQL, as a value that differs from a plain new user and so must come from the row.
    ServerFixture::exec("update evk_user set permit_reports = 1 where name = 'ann'");
    EVKParsedArgs reply;
    QVERIFY(!ServerFixture::call(eMsgLogin, loginArgs("ann", kPassword), reply));
    QCOMPARE(reply.NamedScalarFromVector("user_id"), id);
    QCOMPARE(reply.NamedScalarFromVector("full_name"), QString("ANN"));
    QCOMPARE(reply.NamedScalar("permit_reports", false), QString("1"));
    QCOMPARE(reply.NamedScalar("tzoffsetmins", false), QString("0"));
    QCOMPARE(reply.NamedScalar("unsecured", false), QString("y"));
    // Ann was added without administrator rights, yet the reply says "y" because nobody secures
    // the system at this point.
    QCOMPARE(reply.NamedScalarFromVector("admin"), QString("y"));
    QCOMPARE(reply.NamedScalar("dbname", false), QString("vorntest.db"));
    QVERIFY(!reply.NamedScalar("servername", false).isEmpty());
    // Searches the whole raw reply, not single arguments, so the stored password may not appear
    // under any name.
    QVERIFY(!reply.Raw().contains(stored(kPassword).toLatin1()));

    // Once an enabled administrator secures the system the login no longer says unsecured.
    ServerFixture::addUser("root", kPassword, "y");
    QVERIFY(!ServerFixture::call(eMsgLogin, loginArgs("ann", kPassword), reply));
    QVERIFY(!reply.HasNamedArg("unsecured"));
    // The argument is missing altogether, not sent as "n".
    QCOMPARE(reply.NamedVector("admin").size(), size_t(0));
}

void TestUsers::rightsAreTheSessionUsersNotTheClaimedOnes()
{
    const QString admin = ServerFixture::addUser("root", kPassword, "y");
    const QString plain = ServerFixture::addUser("ann", kPassword);

    // No login: nobody, whatever the request claims.
    EVKGetMainObject1()->setProperty("evkloggedindbid", admin);
    // The request claims root's id through the property set above, but no login stands behind it.
    QCOMPARE(QString(ServerFixture::call(eMsgListUsers, {})), QString("Not authorised"));

    QVERIFY(ServerFixture::login("ann", kPassword));
    EVKParsedArgs who;
    QVERIFY(!ServerFixture::call(eMsgAPIOperation, ServerFixture::args({{"mode", "whoami"}}), who));
    // login() left the property alone, so the claim still names root while the session names ann.
    // The refusals below therefore show which of the two counts.
    QCOMPARE(who.NamedScalar("claimed", false), admin);
    QCOMPARE(who.NamedScalar("session", false), plain);
    QCOMPARE(QString(ServerFixture::call(eMsgListUsers, {})), QString("Not authorised"));
    QCOMPARE(QString(ServerFixture::call(eMsgUpdateUser, updateArgs("add", "0", "eve", kPassword))), QString("Not authorised"));
    // The error alone would not show that nothing was written, so the table is checked as well.
    QVERIFY(ServerFixture::column("select name from evk_user where name = 'eve'", "name").isEmpty());

    // The same command now succeeds with the same claim; only the session's user has changed.
    QVERIFY(ServerFixture::login("root", kPassword));
    EVKParsedArgs users;
    QVERIFY(!ServerFixture::call(eMsgListUsers, {}, users));
    QCOMPARE(users.NamedVector("name"), (std::vector<QString>{"root", "ann"}));
}

void TestUsers::unsecuredSystemOpensAdministratorCommands()
{
    ServerFixture::addUser("ann", kPassword);
    // A capital "Y" on purpose: the server treats it differently from "y".
    const QString big = ServerFixture::addUser("big", kPassword, "Y");
    QVERIFY(ServerFixture::login("ann", kPassword));
    // "Y" passes for its user but secures nothing.
    QVERIFY(!ServerFixture::call(eMsgListUsers, {}));

    // Changes the row while ann stays logged in. Her next command is refused without a new login,
    // so whether the system is secured is looked up per command and not remembered from the login.
    ServerFixture::exec("update evk_user set admin = 'y' where user_id = " + big);
    QCOMPARE(QString(ServerFixture::call(eMsgListUsers, {})), QString("Not authorised"));
    QVERIFY(ServerFixture::login("big", kPassword));
    QVERIFY(!ServerFixture::call(eMsgListUsers, {}));
}

void TestUsers::disabledUserHasNoRights()
{
    ServerFixture::addUser("ann", kPassword, "y");
    QVERIFY(ServerFixture::login("ann", kPassword));
    // The session stays open; the user's row is read again for each command, so disabling takes
    // effect at once.
    ServerFixture::exec("update evk_user set enabled = 'n' where name = 'ann'");
    QCOMPARE(QString(ServerFixture::call(eMsgListUsers, {})), QString("User not found"));
    // Not only administrator commands are refused: a step of the legacy file transfer fails in the
    // same way.
    QCOMPARE(QString(ServerFixture::call(eMsgSendFileAsBase64Epilog, {})), QString("User not found"));
}

void TestUsers::listUserTakesTheRowId_data()
{
    QTest::addColumn<QString>("rowid");
    QTest::addColumn<QString>("name");
    // Root is the only user the test adds; the row relies on the fixture giving that user the id
    // 4.
    QTest::newRow("the admin's row") << "4" << "root";
    // A lenient conversion would read the leading 4 and find root, so the whole text has to be a
    // number.
    QTest::newRow("not a number") << "4a" << "";
    QTest::newRow("no such row") << "99" << "";
    // Pasted into a query as it stands, this would match root's row; it has to count as no id at
    // all.
    QTest::newRow("not a key at all") << "4 or 1=1" << "";
}

void TestUsers::listUserTakesTheRowId()
{
    QFETCH(QString, rowid);
    QFETCH(QString, name);
    ServerFixture::addUser("root", kPassword, "y");
    QVERIFY(ServerFixture::login("root", kPassword));
    EVKParsedArgs reply;
    const EVKError outcome = ServerFixture::call(eMsgListUser, ServerFixture::args({{"rowid", rowid}}), reply);
    // An empty name marks the rows in which no user may be found.
    if (name.isEmpty()) {
        QCOMPARE(QString(outcome), QString("User not found"));
        return;
    }
    QVERIFY(!outcome);
    QCOMPARE(reply.NamedScalarFromVector("name"), name);
    // Compared as a number, so that "30" and "30.0" are both accepted. The 30 days come from the
    // fixture's user, whereas the server gives 90 on its own changes.
    QCOMPARE(reply.NamedScalarFromVector("daysleft").toDouble(), 30.0);
}

void TestUsers::addAndModifyUsers()
{
    ServerFixture::addUser("root", kPassword, "y");
    QVERIFY(ServerFixture::login("root", kPassword));

    QVERIFY(!ServerFixture::call(eMsgUpdateUser, updateArgs("add", "0", "eve", kPassword)));
    QCOMPARE(passwordOf("eve"), stored(kPassword));
    QCOMPARE(daysLeft("eve"), QString("90"));
    // Shows that the stored password really works for a login.
    QVERIFY(ServerFixture::login("eve", kPassword));
    // Back to root, because eve has no administrator rights and the system is secured: the updates
    // below would be refused in her session.
    QVERIFY(ServerFixture::login("root", kPassword));

    QCOMPARE(QString(ServerFixture::call(eMsgUpdateUser, updateArgs("add", "0", "eve", kPassword))),
             QString("User eve already exists"));
    // The refused second add must leave one row, not two.
    QCOMPARE(ServerFixture::column("select count(*) as n from evk_user where name = 'eve'", "n"), QStringList{"1"});

    // An added user who must change the password has no days left; "notchanged" stores none.
    QVERIFY(!ServerFixture::call(eMsgUpdateUser, updateArgs("add", "0", "fay", "notchanged", "y")));
    QCOMPARE(passwordOf("fay"), QString());
    QCOMPARE(daysLeft("fay"), QString("0"));

    // Taken before the renaming below; the id stays the same while the name goes from "eve" to
    // "eva".
    const QString eve = ServerFixture::column("select user_id from evk_user where name = 'eve'", "user_id").value(0);
    QVERIFY(!ServerFixture::call(eMsgUpdateUser, updateArgs("modify", eve, "eva", "notchanged")));
    // "notchanged" keeps the old password while the name changes; it is a keyword here and must
    // not be stored as a password.
    QCOMPARE(passwordOf("eva"), stored(kPassword));
    QCOMPARE(daysLeft("eva"), QString("90"));
    // A new password and the duty to change it together: the password is stored, but it expires
    // today, so 0 days are left instead of 90.
    QVERIFY(!ServerFixture::call(eMsgUpdateUser, updateArgs("modify", eve, "eva", ServerFixture::clientDigest("new"), "y")));
    QCOMPARE(passwordOf("eva"), stored(ServerFixture::clientDigest("new")));
    QCOMPARE(daysLeft("eva"), QString("0"));
}

void TestUsers::unknownUpdateModesFail_data()
{
    QTest::addColumn<QString>("mode");
    // Differs from the valid "add" only in its capital letter, so modes are compared exactly.
    QTest::newRow("Add") << "Add";
    QTest::newRow("register") << "register";
}

void TestUsers::unknownUpdateModesFail()
{
    QFETCH(QString, mode);
    ServerFixture::addUser("root", kPassword, "y");
    QVERIFY(ServerFixture::login("root", kPassword));
    // Sent by an administrator, so the error comes from the mode and not from missing rights.
    QCOMPARE(QString(ServerFixture::call(eMsgUpdateUser, updateArgs(mode, "0", "gus", kPassword))), QString("Internal error"));
    QVERIFY(ServerFixture::column("select name from evk_user where name = 'gus'", "name").isEmpty());
}

void TestUsers::changePassword()
{
    const QString id = ServerFixture::addUser("ann", kPassword);
    // Starts with 0 days left, so that the 90 days found at the end can only come from the change
    // itself.
    ServerFixture::exec("update evk_user set password_expires = date('NOW') where name = 'ann'");
    const QString fresh = ServerFixture::clientDigest("fresh");

    // The new password is not read before the old one passed.
    QCOMPARE(QString(ServerFixture::call(eMsgLogin, ServerFixture::args({{"mode", "changepassword"},
                                                                         {"userdbid", id},
                                                                         {"oldpassword", fresh}}))),
             QString("Incorrect password"));
    // The old password is right here, so only the id can be refused. With id 4 it reads "4x",
    // which must not pass for 4.
    QCOMPARE(QString(ServerFixture::call(eMsgLogin, ServerFixture::args({{"mode", "changepassword"},
                                                                         {"userdbid", id + "x"},
                                                                         {"oldpassword", kPassword},
                                                                         {"newpassword", fresh}}))),
             QString("User not found"));

    EVKParsedArgs reply;
    // No login came before: init() logged out, and the old password alone permits the change.
    QVERIFY(!ServerFixture::call(eMsgLogin, ServerFixture::args({{"mode", "changepassword"},
                                                                {"userdbid", id},
                                                                {"oldpassword", kPassword},
                                                                {"newpassword", fresh}}),
                                 reply));
    std::vector<QString> items;
    EVKArgs::FromByteArray(reply.Raw(), items);
    // Exactly the two arguments checked next, so the reply carries nothing else, such as the
    // user's data.
    QCOMPARE(items.size(), size_t(2));
    QVERIFY(reply.HasNamedArg("dbname") && reply.HasNamedArg("servername"));
    QCOMPARE(daysLeft("ann"), QString("90"));
    QString failure;
    // The old password has to stop working, not merely be joined by the new one.
    QVERIFY(!ServerFixture::login("ann", kPassword, &failure));
    QCOMPARE(failure, QString("Incorrect password"));
    QVERIFY(ServerFixture::login("ann", fresh));
}

void TestUsers::logsShowNoPasswords()
{
    // Starts a new log with the SQL, command and error entries, the kinds in which a password
    // could turn up.
    TestFramework::freshLog(EVKLog::Sql | EVKLog::Cmd | EVKLog::Err);
    ServerFixture::addUser("root", kPassword, "y");
    QVERIFY(ServerFixture::login("root", kPassword));
    // Different from kPassword and from each other, so a digest found in the log points to the
    // step that wrote it.
    const QString added = ServerFixture::clientDigest("added");
    const QString changed = ServerFixture::clientDigest("changed");
    QVERIFY(!ServerFixture::call(eMsgUpdateUser, updateArgs("add", "0", "eve", added)));
    const QString eve = ServerFixture::column("select user_id from evk_user where name = 'eve'", "user_id").value(0);
    QVERIFY(!ServerFixture::call(eMsgUpdateUser, updateArgs("modify", eve, "eve", added)));
    // Sent in root's session but for eve: the user is the one named by userdbid, proved by the old
    // password.
    QVERIFY(!ServerFixture::call(eMsgLogin, ServerFixture::args({{"mode", "changepassword"},
                                                                {"userdbid", eve},
                                                                {"oldpassword", added},
                                                                {"newpassword", changed}})));
    QVERIFY(ServerFixture::login("eve", changed));
    // Logs a login's arguments directly as well, so the masking of this request is tested whatever
    // the calls above have logged.
    EVKParsedArgs(loginArgs("eve", changed)).Log(EVKMessageType(eMsgLogin));

    const QString log = TestFramework::logTexts(EVKLog::GetLogFilePath()).join("\n");
    // The log must first be shown to hold the entries; an empty log would pass the search below
    // without proving anything.
    QVERIFY(log.contains("SQL: ") && log.contains("update evk_user"));
    QVERIFY(log.contains("CMD: ") && log.contains("password: ********"));
    // Wrapping may cut a digest; without the blanks and line ends it would show whole.
    QString compact = log;
    compact.remove(QRegularExpression("\\s"));
    // Looks for both forms of each password: the digest the client sent and the salted hash in the
    // database.
    for (const QString& secret : {kPassword, stored(kPassword), added, stored(added), changed, stored(changed)})
        QVERIFY2(!compact.contains(secret), qPrintable(secret));
    // Starts another log with no kinds selected, so this test's settings do not carry on.
    TestFramework::freshLog(0);
}

QTEST_GUILESS_MAIN(TestUsers)
#include "tst_users.moc"
