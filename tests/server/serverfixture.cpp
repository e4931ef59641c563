/*
 * Runs a framework server on a thread of its own and connects the test process to it as a client,
 * with both sides held in file-level variables that the static methods share. start has to come
 * first: it lays the database, brings up the listening socket and then gives its port to the
 * client. The socket is created and deleted through onServerThread, which blocks until that work
 * is done. call sends commands over the connection, while exec, column and addUser go straight to
 * the database from the calling thread.
 */
#include "serverfixture.h"

#include "serverdispatcher.h"
#include "testbootstrap.h"
#include "testframework.h"

#include "evk/client/synchronousobj.h"
#include "evk/client/evkrequest.h"
#include "evk/evkcomms/clientsocket.h"
#include "evk/evkcomms/serversocket.h"
#include "evk/evkcommon/evkargs.h"
#include "evk/evkcommon/evkidentity.h"
#include "evk/evkcommon/evkinitdatabase.h"
#include "evk/evkcommon/evksql.h"
#include "evk/evkcommon/evkstart.h"

#include <QCryptographicHash>
#include <QHostAddress>
#include <QThread>
#include <QtTest>

namespace {
const EVKNODE kLocal(0, QString());

QThread* theServerThread = nullptr;
QObject* theServerContext = nullptr;
ServerSocket* theServer = nullptr;
quint16 thePort = 0;

// Because the caller waits, whatever the function writes to theServer or thePort can be read as
// soon as this returns. It needs the server thread's event loop running, and calling it from the
// server thread itself would deadlock.
void onServerThread(const std::function<void()>& function)
{
    QMetaObject::invokeMethod(theServerContext, function, Qt::BlockingQueuedConnection);
}

char theProgram[] = "srvtest";
char* theArgv[] = {theProgram, nullptr};
}

void ServerFixture::start(const QByteArray& iniText, EVKAppType appType, void (*registerDispatcher)())
{
    TestFramework::init(QStringLiteral("vorntest"), iniText);
    (registerDispatcher ? registerDispatcher : &ServerDispatcher::Register)();

    const QString bootstrap = TestFramework::root() + QStringLiteral("/bootstrap");
    QVERIFY(TestBootstrap::layFrameworkScripts(bootstrap));
    EVKInitDatabase(QStringLiteral("vorntest"), bootstrap, false, QStringLiteral("server"), QString());

    theServerThread = new QThread;
    theServerThread->setObjectName(QStringLiteral("TestServer"));
    theServerThread->start();
    theServerContext = new QObject;
    theServerContext->moveToThread(theServerThread);
    onServerThread([] {
        theServer = new ServerSocket;
        // Port 0 lets the system pick a free port. If listening fails, serverPort stays 0, which
        // the check after this block catches.
        theServer->listen(QHostAddress(QHostAddress::LocalHost), 0);
        thePort = theServer->serverPort();
    });
    QVERIFY(thePort != 0);

    ClientSocket::theTestHost = QStringLiteral("127.0.0.1");
    ClientSocket::theTestPort = thePort;
    EVKExec(1, theArgv, false, true, false, appType, false, false, false, nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(EVKRequest::theConnected, 10000);
}

void ServerFixture::stop()
{
    terminate_with_exceptions();
    // With no thread there is no server to take down, as when start returned early from a failed
    // QVERIFY.
    if (!theServerThread)
        return;
    // Both objects live on the server thread, so they are deleted there, and before quit, while
    // its event loop can still run the function.
    onServerThread([] {
        delete theServer;
        theServer = nullptr;
        delete theServerContext;
    });
    theServerThread->quit();
    theServerThread->wait();
    delete theServerThread;
    theServerThread = nullptr;
}

quint16 ServerFixture::port()
{
    return thePort;
}

ServerSocket* ServerFixture::server()
{
    return theServer;
}

// On failure the call's error is returned and reply keeps its former content. A default EVKError
// means success and converts to false, hence the callers' QVERIFY(!call(...)).
EVKError ServerFixture::call(int type, const std::vector<QString>& args, EVKParsedArgs& reply)
{
    SynchronousObj call{QString()};
    call.theMsgType = EVKMessageType(type);
    call.theArgs = args;
    if (!call.Exec())
        return call.theError;
    reply = call.theReply;
    return EVKError();
}

EVKError ServerFixture::call(int type, const std::vector<QString>& args)
{
    EVKParsedArgs reply;
    return call(type, args, reply);
}

void ServerFixture::exec(const QString& sql)
{
    EVKSql(kLocal).DatabaseRequest(sql, EVKSql::eNoTransaction);
}

QStringList ServerFixture::column(const QString& query, const QString& name)
{
    EVKSql sql(kLocal);
    sql.DatabaseRequest(query, EVKSql::eNoTransaction);
    std::vector<QString> values;
    EVKArgs::NamedArg(sql.SQLResult(), name, values);
    return QStringList(values.begin(), values.end());
}

// The stored password is a second SHA-1, over the client's hex digest with a fixed text appended.
// The full name is the upper-cased name, so "ann" becomes "ANN", and an empty samName is stored as
// NULL, not as an empty string.
QString ServerFixture::addUser(const QString& name, const QString& clientDigest, const QString& admin, const QString& samName)
{
    const QString salted = clientDigest + QStringLiteral("3a7c91e05b2d48f6c0e97a13d5b28f4e61c0a79d");
    const QString stored = QString::fromLatin1(QCryptographicHash::hash(salted.toUtf8(), QCryptographicHash::Sha1).toHex());
    // Bound, so that no digest reaches the SQL log of the tests that read it.
    EVKSql(kLocal).DatabaseRequest(
        QStringLiteral("insert into evk_user (name, full_name, password, admin, enabled, sam_name, password_expires) "
                       "values (%1, %2, :password, %3, 'y', %4, date('NOW', '+30 day'))")
            .arg(EVKSql::Quote(name), EVKSql::Quote(name.toUpper()), EVKSql::Quote(admin),
                 samName.isEmpty() ? QStringLiteral("NULL") : EVKSql::Quote(samName)),
        EVKSql::eNoTransaction, {{QStringLiteral(":password"), stored}});
    return column(QStringLiteral("select user_id from evk_user where name = ") + EVKSql::Quote(name), QStringLiteral("user_id"))
        .value(0);
}

void ServerFixture::clearUsers()
{
    exec(QStringLiteral("delete from evk_user"));
    // SQLite numbers the next row one above this stored sequence, so 3 leads to 4. Tests rely on
    // that id.
    exec(QStringLiteral("update sqlite_sequence set seq = 3 where name = 'evk_user'"));
}

bool ServerFixture::login(const QString& name, const QString& clientDigest, QString* failure)
{
    const EVKError error = call(eMsgLogin, args({{"mode", QStringLiteral("login")},
                                                 {"username", name},
                                                 {"usersamname", QString()},
                                                 {"build_number", QStringLiteral("1")},
                                                 {"clienttime", QStringLiteral("2026-01-01T00:00:00")},
                                                 {"password", clientDigest}}));
    // This is written on success too, and then holds the success text "ok!".
    if (failure)
        *failure = QString(error);
    return !error;
}

void ServerFixture::logout()
{
    QVERIFY(!call(eMsgAPIOperation, args({{"mode", QStringLiteral("logout")}})));
}

QString ServerFixture::clientDigest(const QString& password)
{
    return QString::fromLatin1(QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha1).toHex());
}

QString ServerFixture::autoLoginDigest()
{
    return clientDigest(QStringLiteral("<WINDOWS>~#@+=-;:"));
}

std::vector<QString> ServerFixture::args(std::initializer_list<std::pair<const char*, QString>> items)
{
    std::vector<QString> out;
    for (const auto& item : items)
        EVKArgs::MakeArg(out, QString::fromLatin1(item.first), item.second);
    return out;
}
