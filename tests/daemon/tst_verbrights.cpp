// Who may use the real daemon: every local user reads it; injecting touches, posting to the
// clients and changing the driver are for root and the user of the active session, as logind's
// seat file names it. Where there is no seat file (no logind) every local user may still do
// everything. The callers are probe clients running as other users; the active user is often a
// third uid that no process here runs as.

#include "daemonfixture.h"
#include "daemonprocess.h"
#include "pointerrecords.h"
#include "probeclient.h"

#include <QFile>
#include <QtTest>

#include <memory>
#include <unistd.h>

namespace {
const int kOther = 65534; // a local user who is not in front of the screen
const int kThird = 4242;  // the active session's user in most rows
const char kNotPermitted[] = "Not permitted: ";

QByteArray activeUid(int uid)
{
    return "# This is private data. Do not parse.\nIS_SEAT0=1\nACTIVE=c2\nACTIVE_UID=" + QByteArray::number(uid) + "\n";
}

struct Verb
{
    QString mode;
    QStringList items;
};

QString encodedRecord()
{
    return "encoded=" + QString::fromLatin1(pointerrecords::bytesOf(pointerrecords::record(_EventTypeToolbar, 1, 7)).toBase64());
}

QString touch(const QString& device, int x)
{
    return QStringLiteral("args:0=mode=injecttouch%1id=%2%1x=%3%1y=100%1st=1%1inject_flags=12%1touching=1")
        .arg(QChar(0x05))
        .arg(device)
        .arg(x);
}
}

class TestVerbRights : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void whoMayChangeTheDriver_data();
    void whoMayChangeTheDriver();
    void aRefusedChangeChangesNothing();
    void theSessionsUserMayChangeOnceActive();
    void aMissingSeatFileIsLoggedOnce();

private:
    bool writeSeat(const QByteArray& text, uint owner = 0);
    QList<Verb> reads() const;
    QList<Verb> changes() const;
    QByteArray readLog() const;

    std::unique_ptr<DaemonProcess> theDaemon;
    ProbeClient theRoot;
    QString theDevice;
};

void TestVerbRights::initTestCase()
{
    if (geteuid() != 0)
        QSKIP("needs root to run clients as other users");
    theDaemon.reset(new DaemonProcess("logerrors=y\n"));
    QVERIFY2(theDaemon->isValid(), qPrintable(theDaemon->error()));
    QVERIFY(theDaemon->start());
    QVERIFY(theRoot.start(theDaemon->port()));
    QVERIFY(theRoot.registerEvents(_EventTypeXY));
    // Interactive touch would turn a resting finger into a right click.
    QVERIFY(theRoot.call("setsetting", {"name=interactive_touch", "value=0", "id=0", "is_int=y", "is_device=n"}).ok);
    theDevice = theRoot.call("adddevice", {"controller=2", "name=Rights"}).scalar("newhandle");
    QVERIFY(!theDevice.isEmpty());
    QTRY_COMPARE(theRoot.call("getsetting", {"name=connection_key", "is_device=y", "id=" + theDevice}).vector("value"),
                 QStringList{"virtual." + theDevice});
}

void TestVerbRights::cleanupTestCase()
{
    theRoot.stop();
    if (theDaemon)
        QVERIFY(theDaemon->stop());
}

bool TestVerbRights::writeSeat(const QByteArray& text, uint owner)
{
    const QString path = theDaemon->seatFile();
    if (text.isNull())
        return !QFile::exists(path) || QFile::remove(path);
    return writeText(path, text) && ::chown(QFile::encodeName(path).constData(), owner, owner) == 0;
}

QList<Verb> TestVerbRights::reads() const
{
    return {
        {"getdriverversion", {}},
        {"getsetting", {"name=interactive_touch", "is_device=n", "id=0"}},
        {"getrelativedevice", {"index=0"}},
        {"isdeviceconnected", {"id=" + theDevice}},
        {"registerevent", {"types=1", "handle=1", "context=0"}},
        {"wait4install", {}},
    };
}

QList<Verb> TestVerbRights::changes() const
{
    return {
        {"injecttouch", {"id=" + theDevice, "x=300", "y=300", "st=1", "inject_flags=12", "touching=0"}},
        {"posted", {touch(theDevice, 310)}},
        {"postpacketbytes", {"id=" + theDevice, "data=00"}},
        {"setsetting", {"name=t.rights", "value=set", "id=0", "is_int=n", "is_device=n"}},
        {"adddevice", {"controller=2", "name=Another"}},
        {"postpointerevent", {encodedRecord()}},
        {"calibrate", {"id=" + theDevice, "toolbar=0", "calmode=4"}},
        {"mouseportinterfaceenable", {"state=y"}},
        {"registerprogram", {"program=t.rights", "registerasrunning=y", "failifrunning=n", "signalrunningapps=n", "value=0"}},
    };
}

void TestVerbRights::whoMayChangeTheDriver_data()
{
    QTest::addColumn<QByteArray>("seat"); // null: no seat file
    QTest::addColumn<uint>("seatOwner");
    QTest::addColumn<int>("caller");
    QTest::addColumn<bool>("permitted");

    QTest::newRow("another user") << activeUid(kThird) << 0u << kOther << false;
    QTest::newRow("the active session's user") << activeUid(kOther) << 0u << kOther << true;
    QTest::newRow("root, another user active") << activeUid(kThird) << 0u << 0 << true;
    QTest::newRow("no logind") << QByteArray() << 0u << kOther << true;
    QTest::newRow("logind, no active session") << QByteArray("IS_SEAT0=1\nSESSIONS=\n") << 0u << kOther << false;
    QTest::newRow("a seat file the caller owns") << activeUid(kOther) << uint(kOther) << kOther << false;
    QTest::newRow("root, a seat file the caller owns") << activeUid(kOther) << uint(kOther) << 0 << true;
}

// Reads always work; every change, injection and post works or is refused with the error, as
// the caller and the seat file say.
void TestVerbRights::whoMayChangeTheDriver()
{
    QFETCH(QByteArray, seat);
    QFETCH(uint, seatOwner);
    QFETCH(int, caller);
    QFETCH(bool, permitted);
    QVERIFY(writeSeat(seat, seatOwner));
    ProbeClient client;
    QVERIFY(client.start(theDaemon->port(), caller));

    for (const Verb& verb : reads()) {
        const ProbeClient::Reply reply = client.call(verb.mode, verb.items);
        QVERIFY2(reply.ok, qPrintable(verb.mode + ": " + reply.error));
    }
    for (const Verb& verb : changes()) {
        const ProbeClient::Reply reply = client.call(verb.mode, verb.items);
        if (permitted) {
            QVERIFY2(reply.ok, qPrintable(verb.mode + ": " + reply.error));
        } else {
            QVERIFY2(!reply.ok, qPrintable(verb.mode));
            QVERIFY2(reply.error.startsWith(kNotPermitted), qPrintable(verb.mode + ": " + reply.error));
        }
    }
    client.stop();
    QVERIFY(writeSeat(QByteArray()));
}

// What another user asked for is not done: the setting keeps its value, no touch of theirs
// reaches a client, and the daemon goes on serving them reads.
void TestVerbRights::aRefusedChangeChangesNothing()
{
    QVERIFY(writeSeat(activeUid(kThird)));
    QVERIFY(theRoot.call("setsetting", {"name=t.kept", "value=root's", "id=0", "is_int=n", "is_device=n"}).ok);
    ProbeClient other;
    QVERIFY(other.start(theDaemon->port(), kOther));
    const int from = theRoot.recordCount();

    const ProbeClient::Reply set = other.call("setsetting", {"name=t.kept", "value=theirs", "id=0", "is_int=n", "is_device=n"});
    QCOMPARE(set.error, QString("Not permitted: setsetting is for root and the user of the active session"));
    const ProbeClient::Reply injected = other.call("posted", {touch(theDevice, 555)});
    QCOMPARE(injected.error, QString("Not permitted: posted is for root and the user of the active session"));
    QCOMPARE(other.call("getsetting", {"name=t.kept", "is_device=n", "id=0"}).vector("value"), QStringList{"root's"});

    // Root's touch is the first that comes.
    QVERIFY(theRoot.call("posted", {touch(theDevice, 777)}).ok);
    const int at = theRoot.waitForRecord([](const _PointerEvent& e) { return e.type == _EventTypeXY; }, 5000, from);
    QVERIFY(at >= 0);
    QCOMPARE(int(theRoot.records().at(at)._pe._xyEvent.rx), 777);
    other.stop();
    QVERIFY(writeSeat(QByteArray()));
}

// The seat file is read at every change: a user whose session becomes the active one may change
// the driver from then on, on the connection it already had, and no longer once it is not.
void TestVerbRights::theSessionsUserMayChangeOnceActive()
{
    QVERIFY(writeSeat(activeUid(kThird)));
    ProbeClient other;
    QVERIFY(other.start(theDaemon->port(), kOther));
    const QStringList set{"name=t.switch", "value=1", "id=0", "is_int=n", "is_device=n"};
    QVERIFY(other.call("setsetting", set).error.startsWith(kNotPermitted));
    QVERIFY(writeSeat(activeUid(kOther)));
    QVERIFY(other.call("setsetting", set).ok);
    QVERIFY(writeSeat(activeUid(kThird)));
    QVERIFY(other.call("setsetting", set).error.startsWith(kNotPermitted));
    other.stop();
    QVERIFY(writeSeat(QByteArray()));
}

// Without a seat file every local user may change the driver: the log says so once, not at every
// change.
void TestVerbRights::aMissingSeatFileIsLoggedOnce()
{
    const auto lines = [this] { return readLog().count("No logind seat file"); };
    const QStringList set{"name=t.logged", "value=1", "id=0", "is_int=n", "is_device=n"};
    QVERIFY(writeSeat(activeUid(kThird)));
    QVERIFY(theRoot.call("setsetting", set).ok);
    const int before = lines();
    QVERIFY(writeSeat(QByteArray()));
    for (int i = 0; i < 3; ++i)
        QVERIFY(theRoot.call("setsetting", set).ok);
    QCOMPARE(lines(), before + 1);
    QVERIFY(readLog().contains(theDaemon->seatFile().toUtf8()));
}

QByteArray TestVerbRights::readLog() const
{
    QFile log(theDaemon->logFile());
    return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
}

QTEST_GUILESS_MAIN(TestVerbRights)
#include "tst_verbrights.moc"
