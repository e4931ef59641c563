// The client's login request in a window-less program, against the real server: a successful
// reply sets the session's properties, which later requests carry; the saved reply logs in again;
// a refused login ends the event loop with code 1; the automatic login logs in as the
// operating-system user.

#include "serverfixture.h"

#include "evk/client/evkloginrequest.h"
#include "evk/evkcomms/clientsocket.h"
#include "evk/evkcommon/evkargs.h"
#include "evk/evkcommon/evkidentity.h"
#include "evk/evkcommon/evkmessagetype.h"
#include "evk/evkcommon/evkplatform.h"

#include "platform/useridentity.h"

#include <QEventLoop>
#include <QTimer>
#include <QtTest>

#include <atomic>

namespace {
std::atomic<int> theLoggedInCalls{0};
QString kPassword = ServerFixture::clientDigest("secret");

std::vector<QString> loginArgs(const QString& user, const QString& password)
{
    return ServerFixture::args({{"mode", "login"},
                                {"username", user},
                                {"usersamname", QString()},
                                {"build_number", "7"},
                                {"clienttime", "2026-01-01T00:00:00"},
                                {"password", password}});
}

QString sessionProperty(const char* name)
{
    return EVKGetMainObject1()->property(name).toString();
}
}

// The framework calls this once per successful login (on the request thread here).
void EVKLoggedIn(QObject*, const std::vector<QString>&, const EVKParsedArgs&)
{
    ++theLoggedInCalls;
}

class TestLoginRequest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { ServerFixture::start(); }
    void cleanupTestCase() { ServerFixture::stop(); }
    void init();

    void successfulLoginSetsTheSession();
    void savedReplyLogsInAgain();
    void refusedLoginEndsTheEventLoop();
    void automaticLoginAsTheSystemUser();
};

void TestLoginRequest::init()
{
    ServerFixture::logout();
    ServerFixture::clearUsers();
    theLoggedInCalls = 0;
    for (const char* name : {"evkloggedindbid", "evkloggedinfullname", "evkloggedinname", "tzoffsetmins", "unsecured"})
        EVKGetMainObject1()->setProperty(name, QVariant());
}

void TestLoginRequest::successfulLoginSetsTheSession()
{
    const QString id = ServerFixture::addUser("ann", kPassword);
    EVKLoginRequest::Factory(EVKGetMainObject1(), loginArgs("ann", kPassword));
    QTRY_COMPARE(theLoggedInCalls.load(), 1);
    QCOMPARE(sessionProperty("evkloggedindbid"), id);
    QCOMPARE(sessionProperty("evkloggedinfullname"), QString("ANN"));
    QCOMPARE(sessionProperty("evkloggedinname"), QString("ann"));
    QCOMPARE(sessionProperty("tzoffsetmins"), QString("0"));
    QCOMPARE(EVKGetMainObject1()->property("unsecured").toBool(), true);
    QCOMPARE(EVKGetUserName(EVKGetMainObject1()), QString("ANN"));
    QCOMPARE(EVKLoginRequest::ParsedLoginData(EVKGetMainObject1()).NamedScalarFromVector("user_id"), id);

    // Later requests carry the user as their standard argument, and the server knows it too.
    EVKParsedArgs who;
    QVERIFY(!ServerFixture::call(eMsgAPIOperation, ServerFixture::args({{"mode", "whoami"}}), who));
    QCOMPARE(who.NamedScalar("claimed", false), id);
    QCOMPARE(who.NamedScalar("session", false), id);

    // With a securing administrator the session is no longer unsecured.
    ServerFixture::addUser("root", kPassword, "y");
    EVKLoginRequest::Factory(EVKGetMainObject1(), loginArgs("ann", kPassword));
    QTRY_COMPARE(theLoggedInCalls.load(), 2);
    QCOMPARE(EVKGetMainObject1()->property("unsecured").toBool(), false);
}

void TestLoginRequest::savedReplyLogsInAgain()
{
    const QString id = ServerFixture::addUser("ann", kPassword);
    EVKLoginRequest::Factory(EVKGetMainObject1(), loginArgs("ann", kPassword));
    QTRY_COMPARE(theLoggedInCalls.load(), 1);

    // The user and its password are gone: only the saved reply can log in now.
    ServerFixture::clearUsers();
    EVKGetMainObject1()->setProperty("evkloggedindbid", QVariant());
    EVKLoginRequest::EnterLoginMode(EVKGetMainObject1());
    QTRY_COMPARE(theLoggedInCalls.load(), 2);
    QCOMPARE(sessionProperty("evkloggedindbid"), id);
}

void TestLoginRequest::refusedLoginEndsTheEventLoop()
{
    ServerFixture::addUser("ann", kPassword);
    QEventLoop loop;
    QTimer::singleShot(10000, &loop, [&loop] { loop.exit(99); });
    QTimer::singleShot(0, [] { EVKLoginRequest::Factory(EVKGetMainObject1(), loginArgs("ann", ServerFixture::clientDigest("no"))); });
    QCOMPARE(loop.exec(), 1);
    QCOMPARE(theLoggedInCalls.load(), 0);
    QCOMPARE(sessionProperty("evkloggedindbid"), QString());
}

void TestLoginRequest::automaticLoginAsTheSystemUser()
{
    const QString digest = ServerFixture::autoLoginDigest();
    // The account it names is the one a login session's LOGNAME gives; the server admits it only
    // as the account owning the client's end of the connection, this process's.
    qputenv("LOGNAME", UserIdentity::instance().currentUserName().toLocal8Bit());
    const QString id = ServerFixture::addUser("system", digest, "n", EVKGetUserSamCompatibleName());

    ClientSocket::PrimaryInstance()->DoLogin(); // nothing without an automatic-login name
    QTest::qWait(200);
    QCOMPARE(theLoggedInCalls.load(), 0);

    ClientSocket::SetAutologinAs("<WINDOWS>");
    ClientSocket::PrimaryInstance()->DoLogin();
    QTRY_COMPARE(theLoggedInCalls.load(), 1);
    ClientSocket::SetAutologinAs(QString());
    QCOMPARE(sessionProperty("evkloggedindbid"), id);
    QCOMPARE(sessionProperty("evkloggedinname"), QString("system"));
}

QTEST_GUILESS_MAIN(TestLoginRequest)
#include "tst_loginrequest.moc"
