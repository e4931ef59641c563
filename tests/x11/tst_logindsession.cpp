// The login session from a logind stand-in on a private session bus: the session found by this
// process's pid, its Active property read at start, and the workspace's session notices as the
// stand-in turns it inactive and active again. Without logind on the bus, always active.

#include "dbussession.h"

#include "platform/workspace.h"
#include "platform/x11/logindsession.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QThread>
#include <QtTest>

namespace {
constexpr int kTimeoutMs = 10000;
const char kSessionPath[] = "/org/freedesktop/login1/session/_31";

// logind's manager: the session of any pid, or none.
class StandInManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    bool knowsProcess = true;

public slots:
    QDBusObjectPath GetSessionByPID(uint pid, const QDBusMessage& message)
    {
        Q_UNUSED(pid);
        if (!knowsProcess) {
            message.setDelayedReply(true);
            theBus->send(message.createErrorReply(QStringLiteral("org.freedesktop.login1.NoSessionForPID"),
                                                  QStringLiteral("PID does not belong to any known session")));
            return QDBusObjectPath();
        }
        return QDBusObjectPath(QString::fromLatin1(kSessionPath));
    }
    QDBusObjectPath GetSession(const QString& id, const QDBusMessage& message)
    {
        Q_UNUSED(id);
        message.setDelayedReply(true);
        theBus->send(message.createErrorReply(QStringLiteral("org.freedesktop.login1.NoSuchSession"),
                                              QStringLiteral("No session")));
        return QDBusObjectPath();
    }

public:
    QDBusConnection* theBus = nullptr;
};

// A session object whose Active property the test turns.
class StandInSession : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Session")
    Q_PROPERTY(bool Active READ active)
public:
    bool active() const { return theActive; }
    QDBusConnection* theBus = nullptr;
    bool theActive = true;

public slots:
    // On the stand-in's thread: the value changes and logind's signal goes out.
    void turn(bool active, bool invalidateOnly)
    {
        theActive = active;
        QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(kSessionPath),
                                                         QStringLiteral("org.freedesktop.DBus.Properties"),
                                                         QStringLiteral("PropertiesChanged"));
        QVariantMap changed;
        QStringList invalidated;
        if (invalidateOnly)
            invalidated << QStringLiteral("Active");
        else
            changed.insert(QStringLiteral("Active"), active);
        signal << QStringLiteral("org.freedesktop.login1.Session") << changed << invalidated;
        theBus->send(signal);
    }
};

// The stand-in lives on its own thread and connection, so it answers while the session under
// test waits for a reply.
class StandIn
{
public:
    bool start(const QByteArray& address, bool knowsProcess)
    {
        theThread.start();
        bool ok = false;
        QMetaObject::invokeMethod(
            &theContext,
            [&] {
                theBus = std::make_unique<QDBusConnection>(
                    QDBusConnection::connectToBus(QString::fromLatin1(address), QStringLiteral("standin")));
                theManager.knowsProcess = knowsProcess;
                theManager.theBus = theBus.get();
                theSession.theBus = theBus.get();
                ok = theBus->isConnected() && theBus->registerService(QStringLiteral("org.freedesktop.login1"))
                    && theBus->registerObject(QStringLiteral("/org/freedesktop/login1"), &theManager,
                                              QDBusConnection::ExportAllSlots)
                    && theBus->registerObject(QString::fromLatin1(kSessionPath), &theSession,
                                              QDBusConnection::ExportAllProperties);
            },
            Qt::BlockingQueuedConnection);
        return ok;
    }
    void turn(bool active, bool invalidateOnly = false)
    {
        QMetaObject::invokeMethod(&theSession, "turn", Qt::BlockingQueuedConnection, Q_ARG(bool, active),
                                  Q_ARG(bool, invalidateOnly));
    }
    ~StandIn()
    {
        QMetaObject::invokeMethod(
            &theContext,
            [&] {
                theBus.reset();
                QDBusConnection::disconnectFromBus(QStringLiteral("standin"));
            },
            Qt::BlockingQueuedConnection);
        theThread.quit();
        theThread.wait();
    }
    StandIn()
    {
        theContext.moveToThread(&theThread);
        theManager.moveToThread(&theThread);
        theSession.moveToThread(&theThread);
    }

private:
    QThread theThread;
    QObject theContext;
    StandInManager theManager;
    StandInSession theSession;
    std::unique_ptr<QDBusConnection> theBus;
};

struct SessionNotices
{
    SessionNotices()
    {
        theId = Workspace::addSessionObserver([this](bool active) { list.append(active); });
    }
    ~SessionNotices() { Workspace::removeSessionObserver(theId); }
    QList<bool> list;
    int theId = 0;
};
}

class TestLogindSession : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void theSessionFollowsLogind();
    void withoutASessionAlwaysActive_data();
    void withoutASessionAlwaysActive();

private:
    QDBusConnection client();
    DbusSession theBus;
};

void TestLogindSession::initTestCase()
{
    QVERIFY2(theBus.start(), qPrintable(theBus.error()));
}

QDBusConnection TestLogindSession::client()
{
    return QDBusConnection::connectToBus(QString::fromLatin1(theBus.address()), QStringLiteral("client"));
}

void TestLogindSession::cleanup()
{
    QDBusConnection::disconnectFromBus(QStringLiteral("client"));
}

void TestLogindSession::theSessionFollowsLogind()
{
    StandIn logind;
    QVERIFY(logind.start(theBus.address(), true));
    SessionNotices notices;
    LogindSession session(client());
    QCOMPARE(session.sessionPath(), QString::fromLatin1(kSessionPath));
    QVERIFY(session.isActive());

    logind.turn(false);
    QTRY_COMPARE_WITH_TIMEOUT(notices.list, QList<bool>{false}, kTimeoutMs);
    QVERIFY(!session.isActive());
    // logind may only name the property as changed: it is read again.
    logind.turn(true, true);
    QTRY_COMPARE_WITH_TIMEOUT(notices.list, (QList<bool>{false, true}), kTimeoutMs);
    QVERIFY(session.isActive());
    // A signal that repeats the value posts nothing.
    logind.turn(true);
    logind.turn(false);
    QTRY_COMPARE_WITH_TIMEOUT(notices.list, (QList<bool>{false, true, false}), kTimeoutMs);

    // A session that starts inactive reads so at once.
    LogindSession later(client());
    QVERIFY(!later.isActive());
}

void TestLogindSession::withoutASessionAlwaysActive_data()
{
    QTest::addColumn<int>("bus");
    QTest::newRow("a bus without logind") << 0;
    QTest::newRow("logind knows no session of this process") << 1;
    QTest::newRow("no bus at all") << 2;
}

void TestLogindSession::withoutASessionAlwaysActive()
{
    QFETCH(int, bus);
    std::unique_ptr<StandIn> logind;
    if (bus == 1) {
        logind = std::make_unique<StandIn>();
        QVERIFY(logind->start(theBus.address(), false));
    }
    const QDBusConnection connection =
        bus == 2 ? QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("client"))
                 : client();
    SessionNotices notices;
    LogindSession session(connection);
    QVERIFY(session.isActive());
    QCOMPARE(session.sessionPath(), QString());
    if (logind) {
        logind->turn(false);
        // The bus keeps its messages in order: once a call's reply is back, the signal sent
        // before it has come too.
        QDBusConnection(connection).call(QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")));
        QCoreApplication::processEvents();
    }
    QVERIFY(notices.list.isEmpty());
    QVERIFY(session.isActive());
}

QTEST_GUILESS_MAIN(TestLogindSession)
#include "tst_logindsession.moc"
