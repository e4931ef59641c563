// The library's connection to the daemon over its whole life: before the daemon runs, when it
// starts, when it is killed and restarted, and across a close and a new open. The steps run in
// order on one daemon and one open library.

#include "apitest.h"
#include "daemonfixture.h"
#include "daemonprocess.h"
#include "librarytarget.h"

#include <QElapsedTimer>
#include <QtTest>

#include <memory>

#include <csignal>

using namespace apitest;

class TestApiConnection : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void failsAtOnceBeforeTheDaemonRuns();
    void connectsByItselfOnceTheDaemonRuns();
    void registrationsSurviveADaemonRestart();
    void closeEndsCallsAndOpenConnectsAgain();
    void closeWhileTheDaemonHangs();

private:
    void killAndRestart();

    std::unique_ptr<DaemonProcess> theDaemon;
    RecordSink theConfiguration;
    RecordSink theGestures;
    RecordSink theSounds;
    RecordSink theTouches;
};

namespace {
// A virtual device of the catalogue's controller 2, made before the daemon first starts.
const unsigned char kDevice = 7;

void touch()
{
    HXApiInjectTouch(kDevice, 1000, 1000, 0, 1);
    HXApiInjectTouch(kDevice, 1000, 1000, 0, 0);
}
}

void TestApiConnection::initTestCase()
{
    theDaemon.reset(new DaemonProcess("logerrors=y\n"));
    QVERIFY2(theDaemon->isValid(), qPrintable(theDaemon->error()));
    QCOMPARE(theDaemon->run({"-dbinitonly"}), 0);
    sqlOnFile(theDaemon->databaseFile(),
              {"insert into vorn_connection (id, id_vorn_controller, connection_key) values (7, 2, 'virtual.c')"});
    QVERIFY(LibraryTarget::useInThisProcess(*theDaemon));
}

void TestApiConnection::cleanupTestCase()
{
    HXApiClose();
    if (theDaemon && theDaemon->isRunning())
        QVERIFY(theDaemon->stop());
}

void TestApiConnection::failsAtOnceBeforeTheDaemonRuns()
{
    // Before HXApiOpen only configuration records can be asked for, and only locally.
    QCOMPARE(HXApiRegisterEvent(0, 1, _EventTypeConfiguration | _EventTypeXY, &RecordSink::callback), 0);
    QCOMPARE(lastError(), QString("HXApiRegisterEvent called before HXApiOpen; only allowed for _EventConfiguration"));
    QCOMPARE(HXApiRegisterEvent(0, theConfiguration.context(), _EventTypeConfiguration, &RecordSink::callback), 1);
    // Removing it needs the daemon; the row stays (the records below reach it).
    QCOMPARE(HXApiUnregisterEvent(&RecordSink::callback), 0);
    QCOMPARE(lastError(), QString("Not Connected"));

    HXApiOpen();
    QCOMPARE(HXApiIsDriverConnected(), 0);
    QElapsedTimer timer;
    timer.start();
    char version[16];
    QCOMPARE(HXApiGetDriverVersion(version), 0);
    QVERIFY(timer.elapsed() < 1000);
    QCOMPARE(lastError(), QString("Not Connected"));
    QCOMPARE(HXApiInjectTouch(1, 100, 100, 0, 1), 1);

    const int at = theConfiguration.waitFor(configuration(_ConfigDriverDisconnected), 10000);
    QVERIFY(at >= 0);
    QCOMPARE(int(theConfiguration.records().at(at).hDevice), 0);
    // A program that gives up waiting can say where the library looked, and why in vain.
    QCOMPARE(HXApiIsDriverConnected(), 0);
    QCOMPARE(lastError(), "No connection to the driver at 127.0.0.1 port " + QString::number(theDaemon->port())
                              + ": Connection refused");
    // Delivered on the library's own thread: this one never ran an event loop for it.
    QVERIFY(!theConfiguration.threads().contains(QThread::currentThread()));
}

void TestApiConnection::connectsByItselfOnceTheDaemonRuns()
{
    const int from = theConfiguration.count();
    QVERIFY(theDaemon->start());
    QVERIFY(theConfiguration.waitFor(configuration(_ConfigDriverConnected), 10000, from) >= 0);
    QVERIFY(waitUntilConnected());

    char version[16];
    QCOMPARE(HXApiGetDriverVersion(version), 1);
    QCOMPARE(QString::fromLatin1(version), QString("06.00.463"));
    // The registration made before HXApiOpen reached the daemon: it sends settings changes.
    QVERIFY(triggerUntil(theConfiguration, [] { HXApiSetSetting(0, "apitest.connection", "1", 0); },
                         configuration(_ConfigSettingsChanged)));
}

void TestApiConnection::registrationsSurviveADaemonRestart()
{
    // One function, two contexts with masks of their own: the daemon must keep both.
    QCOMPARE(HXApiRegisterEvent(0, theGestures.context(), _EventTypeGesture, &RecordSink::callback), 1);
    QCOMPARE(HXApiRegisterEvent(0, theSounds.context(), _EventTypeSound, &RecordSink::callback), 1);
    QCOMPARE(HXApiRegisterEvent(kDevice, theTouches.context(), _EventTypeDigitiserEvent, &RecordSink::callback), 1);
    touch();
    QVERIFY(theTouches.waitForCount(2));

    killAndRestart();

    // Touches again, without registering again.
    QVERIFY(triggerUntil(theTouches, touch, ofType(_EventTypeDigitiserEvent)));
    const _PointerEvent gesture = record(_EventTypeGesture, 0, 0x31);
    const _PointerEvent sound = record(_EventTypeSound, 0, 0x32);
    QVERIFY(triggerUntil(theGestures, [&] { HXApiPostPointerEvent(&gesture); }, ofType(_EventTypeGesture)));
    QVERIFY(triggerUntil(theSounds, [&] { HXApiPostPointerEvent(&sound); }, ofType(_EventTypeSound)));
    QVERIFY(triggerUntil(theConfiguration, [] { HXApiSetSetting(0, "apitest.connection", "2", 0); },
                         configuration(_ConfigSettingsChanged)));
}

void TestApiConnection::closeEndsCallsAndOpenConnectsAgain()
{
    QElapsedTimer timer;
    timer.start();
    HXApiClose();
    QVERIFY(timer.elapsed() < 6000);
    QCOMPARE(HXApiIsDriverConnected(), 0);
    char version[16];
    timer.restart();
    QCOMPARE(HXApiGetDriverVersion(version), 0);
    QVERIFY(timer.elapsed() < 1000);
    QCOMPARE(lastError(), QString("Not Connected"));
    QCOMPARE(HXApiRegisterEvent(0, 1, _EventTypeGesture, &RecordSink::callback), 0);

    // The table outlives the close: a new open registers its rows again.
    const int from = theConfiguration.count();
    HXApiOpen();
    QVERIFY(theConfiguration.waitFor(configuration(_ConfigDriverConnected), 10000, from) >= 0);
    QVERIFY(waitUntilConnected());
    const _PointerEvent gesture = record(_EventTypeGesture, 0, 0x33);
    QVERIFY(triggerUntil(theGestures, [&] { HXApiPostPointerEvent(&gesture); }, ofType(_EventTypeGesture)));
}

// A post thread still in its request when its wait ends is left to end by itself, never deleted
// while it runs (that would stop the process); the library opens again afterwards. When the
// daemon goes on, it drops the old connection while that connection's command still waits for
// its primary thread, and serves the new one at once.
void TestApiConnection::closeWhileTheDaemonHangs()
{
    const qint64 daemon = theDaemon->process().processId();
    QCOMPARE(::kill(pid_t(daemon), SIGSTOP), 0);
    QCOMPARE(HXApiInjectTouch(kDevice, 100, 100, 0, 1), 1);
    QElapsedTimer timer;
    timer.start();
    HXApiClose();
    QVERIFY(timer.elapsed() < 20000);
    QCOMPARE(::kill(pid_t(daemon), SIGCONT), 0);

    HXApiOpen();
    QVERIFY(waitUntilConnected());
    char version[16];
    QCOMPARE(HXApiGetDriverVersion(version), 1);
    QVERIFY(triggerUntil(theTouches, touch, ofType(_EventTypeDigitiserEvent)));
}

void TestApiConnection::killAndRestart()
{
    const int from = theConfiguration.count();
    theDaemon->process().kill();
    QVERIFY(theDaemon->process().waitForFinished(5000));
    QVERIFY(theConfiguration.waitFor(configuration(_ConfigDriverDisconnected), 10000, from) >= 0);
    QVERIFY(waitUntilConnected(false));

    const int restarted = theConfiguration.count();
    QVERIFY(theDaemon->start());
    QVERIFY(theConfiguration.waitFor(configuration(_ConfigDriverConnected), 10000, restarted) >= 0);
    QVERIFY(waitUntilConnected());
}

QTEST_GUILESS_MAIN(TestApiConnection)
#include "tst_libconnection.moc"
