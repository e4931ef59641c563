// The login session from a logind stand-in on a private session bus: the session found by this
// process's pid, its Active property read at start, and the workspace's session notices as the
// stand-in turns it inactive and active again; a stand-in that answers late and floods its
// change signals, while the event loop runs on. Without logind on the bus, always active.

#include "dbussession.h"
#include "eventloopgaps.h"

#include "platform/workspace.h"
#include "platform/logind/logindsession.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <functional>

namespace {
constexpr int kTimeoutMs = 10000;
const char kSessionPath[] = "/org/freedesktop/login1/session/_31";
const QString kSessionInterface = QStringLiteral("org.freedesktop.login1.Session");

// Sends a reply after the stand-in's delay, as a slow peer does; on the stand-in's thread.
void answerLater(const QDBusConnection& bus, const QDBusMessage& reply, int delayMs, QObject* context,
                 std::function<void()> sent = {})
{
    QTimer::singleShot(delayMs, context, [bus, reply, sent] {
        QDBusConnection(bus).send(reply);
        if (sent)
            sent();
    });
}

// logind's manager: the session of any pid, or none.
class StandInManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    bool knowsProcess = true;
    int delayMs = 0;
    std::atomic<int> calls{0};
    QDBusConnection* theBus = nullptr;

public slots:
    QDBusObjectPath GetSessionByPID(uint pid, const QDBusMessage& message)
    {
        Q_UNUSED(pid);
        answer(message, knowsProcess ? message.createReply(QVariant::fromValue(QDBusObjectPath(QString::fromLatin1(kSessionPath))))
                                     : message.createErrorReply(QStringLiteral("org.freedesktop.login1.NoSessionForPID"),
                                                                QStringLiteral("PID does not belong to any known session")));
        return QDBusObjectPath();
    }
    QDBusObjectPath GetSession(const QString& id, const QDBusMessage& message)
    {
        Q_UNUSED(id);
        answer(message, message.createErrorReply(QStringLiteral("org.freedesktop.login1.NoSuchSession"),
                                                 QStringLiteral("No session")));
        return QDBusObjectPath();
    }

private:
    void answer(const QDBusMessage& message, const QDBusMessage& reply)
    {
        message.setDelayedReply(true);
        answerLater(*theBus, reply, delayMs, this, [this] { ++calls; });
    }
};

// A session object whose Active property the test turns. Its Properties.Get is its own, so that
// it answers as late as the test asks and counts what it was asked.
class StandInSession : public QDBusVirtualObject
{
public:
    QDBusConnection* theBus = nullptr;
    bool theActive = true;
    int delayMs = 0;
    std::atomic<int> gets{0};
    std::atomic<int> outstanding{0};
    std::atomic<int> mostOutstanding{0};

    QString introspect(const QString&) const override { return QString(); }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override
    {
        if (message.interface() != QLatin1String("org.freedesktop.DBus.Properties")
            || message.member() != QLatin1String("Get") || message.arguments().size() != 2)
            return false;
        if (message.arguments().at(0).toString() != kSessionInterface
            || message.arguments().at(1).toString() != QLatin1String("Active")) {
            theBus->send(message.createErrorReply(QDBusError::UnknownProperty, QStringLiteral("no such property")));
            return true;
        }
        ++gets;
        mostOutstanding = std::max(mostOutstanding.load(), ++outstanding);
        // The value as it is when the call comes: by the time the answer goes, it may be old.
        const QDBusMessage reply = message.createReply(QVariant::fromValue(QDBusVariant(theActive)));
        answerLater(*theBus, reply, delayMs, this, [this] { --outstanding; });
        return true;
    }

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
        signal << kSessionInterface << changed << invalidated;
        theBus->send(signal);
    }
};

// The stand-in lives on its own thread and connection, so it answers while the session under
// test waits for a reply.
class StandIn
{
public:
    // Every answer goes delayMs after its call came; the session starts active or not.
    bool start(const QByteArray& address, bool knowsProcess, int delayMs = 0, bool active = true)
    {
        theThread.start();
        bool ok = false;
        QMetaObject::invokeMethod(
            &theContext,
            [&] {
                theBus = std::make_unique<QDBusConnection>(
                    QDBusConnection::connectToBus(QString::fromLatin1(address), QStringLiteral("standin")));
                theManager.knowsProcess = knowsProcess;
                theManager.delayMs = delayMs;
                theManager.theBus = theBus.get();
                theSession.theBus = theBus.get();
                theSession.delayMs = delayMs;
                theSession.theActive = active;
                ok = theBus->isConnected() && theBus->registerService(QStringLiteral("org.freedesktop.login1"))
                    && theBus->registerObject(QStringLiteral("/org/freedesktop/login1"), &theManager,
                                              QDBusConnection::ExportAllSlots)
                    && theBus->registerVirtualObject(QString::fromLatin1(kSessionPath), &theSession);
            },
            Qt::BlockingQueuedConnection);
        return ok;
    }
    void turn(bool active, bool invalidateOnly = false)
    {
        QMetaObject::invokeMethod(
            &theSession, [&] { theSession.turn(active, invalidateOnly); }, Qt::BlockingQueuedConnection);
    }
    // The manager's calls answered so far.
    int sessionCalls() const { return theManager.calls; }
    const StandInSession& session() const { return theSession; }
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

// Once a call's reply is back on a connection, whatever the bus sent it before has come too.
void settle(const QDBusConnection& connection)
{
    QDBusConnection(connection).call(QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")));
    QCoreApplication::processEvents();
}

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
    void aSlowLogindNeverHoldsTheEventLoop();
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
    QTRY_COMPARE_WITH_TIMEOUT(session.sessionPath(), QString::fromLatin1(kSessionPath), kTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(logind.session().gets.load(), 1, kTimeoutMs);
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

    // A session that starts inactive is read so, and told like a change.
    LogindSession later(client());
    QTRY_VERIFY_WITH_TIMEOUT(!later.isActive(), kTimeoutMs);
    QCOMPARE(notices.list, (QList<bool>{false, true, false, false}));
}

void TestLogindSession::aSlowLogindNeverHoldsTheEventLoop()
{
    // Every answer comes 1.5 s late, within the call's bound.
    StandIn logind;
    QVERIFY(logind.start(theBus.address(), true, 1500));
    const StandInSession& standIn = logind.session();
    SessionNotices notices;
    EventLoopGaps gaps;
    LogindSession session(client());
    QVERIFY(session.isActive()); // until logind says otherwise
    QTRY_COMPARE_WITH_TIMEOUT(standIn.gets.load(), 1, kTimeoutMs);

    // While that first reading is out, logind names Active as changed twenty times, ending inactive.
    for (int i = 0; i < 20; ++i)
        logind.turn(i % 2 == 0, true);
    QTRY_VERIFY_WITH_TIMEOUT(!session.isActive() && standIn.outstanding == 0, kTimeoutMs);
    settle(client());
    QVERIFY(!session.isActive());
    QCOMPARE(notices.list.last(), false);

    // The event loop ran on; one read was out at a time, the twenty merged into one or two.
    QVERIFY2(gaps.longest() < 500, qPrintable(QString::number(gaps.longest())));
    QCOMPARE(standIn.mostOutstanding.load(), 1);
    QVERIFY2(standIn.gets <= 3, qPrintable(QString::number(standIn.gets)));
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
    // The session by pid, then the login's.
    if (logind)
        QTRY_COMPARE_WITH_TIMEOUT(logind->sessionCalls(), 2, kTimeoutMs);
    if (connection.isConnected())
        settle(connection);
    QCOMPARE(session.sessionPath(), QString());
    if (logind) {
        logind->turn(false);
        settle(connection);
    }
    QVERIFY(notices.list.isEmpty());
    QVERIFY(session.isActive());
}

QTEST_GUILESS_MAIN(TestLogindSession)
#include "tst_logindsession.moc"
