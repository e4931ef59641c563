// Requests and synchronous calls without a server: the queue per session, what becomes of
// failures, aborts and the end of request processing, and the synchronous call's own paths.
// The process has a QApplication, so foreground actions run on the main thread.

#include "testframework.h"

#include "evk/client/evkrequest.h"
#include "evk/client/synchronousobj.h"
#include "evk/client/synchronousrequest.h"
#include "evk/evkcommon/evkargs.h"
#include "evk/evkcommon/evkstart.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QHostInfo>
#include <QSemaphore>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <new>

namespace {
QElapsedTimer theClock;

// What a test request saw; filled on the request thread and the main thread.
struct Trace
{
    std::atomic<qint64> backgroundStart{-1};
    std::atomic<qint64> done{-1};
    std::atomic<bool> foreground{false};
    std::atomic<bool> deleted{false};
    QString error; // read once foreground is set
};

class TestRequest : public EVKRequest
{
public:
    enum Throw { None, OutOfMemory, Framework, Other };

    TestRequest(Trace& trace, QSemaphore* gate = nullptr, int foregroundDelayMs = 0, Throw thrown = None)
        : EVKRequest(theEVKMainObject, {QStringLiteral("mode=test")})
        , theTrace(trace)
        , theGate(gate)
        , theDelay(foregroundDelayMs)
        , theThrow(thrown)
    {
    }
    ~TestRequest() override { theTrace.deleted = true; }

    void BackgroundThreadAction() override
    {
        theTrace.backgroundStart = theClock.elapsed();
        if (theGate)
            theGate->acquire();
        switch (theThrow) {
        case OutOfMemory: throw std::bad_alloc();
        case Framework: _EVKThrow(QStringLiteral("thrown here"), __FILE__, __LINE__);
        case Other: throw 42;
        case None: break;
        }
    }
    void ForegroundThreadAction() override
    {
        QThread::msleep(theDelay); // the session's next request must not start meanwhile
        theTrace.done = theClock.elapsed();
        Done();
        theTrace.error = QString(theError) + QLatin1Char('|') + EVKArgs::NamedArg(theError, QStringLiteral("file"), true)
                         + QLatin1Char('|') + EVKArgs::NamedArg(theError, QStringLiteral("line"), true);
        theTrace.foreground = true;
    }

private:
    Trace& theTrace;
    QSemaphore* theGate;
    int theDelay;
    Throw theThrow;
};

// A synchronous call that is part of a dialog, as the framework's synchronising dialog is.
class CallDialog : public QDialog, public SynchronousObj
{
public:
    CallDialog() : SynchronousObj(QString()) {}
};
}

class TestRequests : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void aSessionsNextRequestWaitsForDone();
    void failuresBecomeTheError_data();
    void failuresBecomeTheError();
    void standardArguments();
    void notConnectedReturnsAtOnce();
    void abortDropsTheWaitingRequests();
    void aDialogStopsWaitingWhenTheConnectionGoes();
    void aDestroyedCallIsNeverTouched();
    void stopReturnsAfterItsBoundAndDropsLaterRequests();
};

void TestRequests::initTestCase()
{
    TestFramework::init();
    theClock.start();
    static char name[] = "tst_requests";
    static char* argv[] = {name, nullptr};
    QCOMPARE(EVKExec(1, argv, false, false, false, eEVKAppWindowless, false, false, false, nullptr), 0);
    QVERIFY(theEVKMainObject);
}

void TestRequests::aSessionsNextRequestWaitsForDone()
{
    Trace first;
    Trace second;
    (new TestRequest(first, nullptr, 200))->Dispatch();
    (new TestRequest(second))->Dispatch();
    QVERIFY(!EVKRequest::IsQuiesce());
    QTRY_VERIFY(second.foreground);
    QVERIFY2(second.backgroundStart >= first.done,
             qPrintable(QString("%1 < %2").arg(second.backgroundStart).arg(first.done)));
    QVERIFY(first.deleted && second.deleted);
    QVERIFY(EVKRequest::IsQuiesce());
}

void TestRequests::failuresBecomeTheError_data()
{
    QTest::addColumn<int>("thrown");
    QTest::addColumn<QString>("error"); // message|file|line
    QTest::newRow("out of memory") << int(TestRequest::OutOfMemory) << "Out of memory|../client/request|169";
    QTest::newRow("framework error") << int(TestRequest::Framework) << "thrown here|";
    QTest::newRow("anything else") << int(TestRequest::Other) << "Unexpected error|";
}

void TestRequests::failuresBecomeTheError()
{
    QFETCH(int, thrown);
    QFETCH(QString, error);
    Trace trace;
    (new TestRequest(trace, nullptr, 0, TestRequest::Throw(thrown)))->Dispatch();
    QTRY_VERIFY(trace.foreground);
    QVERIFY2(trace.error.startsWith(error), qPrintable(trace.error));
}

void TestRequests::standardArguments()
{
    theEVKMainObject->setProperty("evkloggedinfullname", QStringLiteral("Ada Lovelace"));
    theEVKMainObject->setProperty("evkloggedindbid", 17);
    theEVKMainObject->setProperty("evkcomputerkey", QStringLiteral("k-1"));
    theEVKMainObject->setProperty("tzoffsetmins", 60);
    qputenv("SESSIONNAME", QByteArray("console\0tail", 12));
    const std::vector<QString> expected{"mode=x",
                                        "_host_name_=" + QHostInfo::localHostName(),
                                        "_user_name_=Ada Lovelace",
                                        "_session_name_=console",
                                        "_user_id_=17",
                                        "computer_key=k-1",
                                        "session_ix=0",
                                        "tzoffsetmins=60"};
    QCOMPARE(EVKRequest::StdArgs(nullptr, {QStringLiteral("mode=x")}), expected);
    for (const char* name : {"evkloggedinfullname", "evkloggedindbid", "evkcomputerkey", "tzoffsetmins"})
        theEVKMainObject->setProperty(name, QVariant());
    qunsetenv("SESSIONNAME");
}

void TestRequests::notConnectedReturnsAtOnce()
{
    EVKRequest::theConnected = false;
    for (const QString& target : {QString(), QStringLiteral("remote.example")}) {
        SynchronousObj call(target);
        call.theMsgType = EVKMessageType(eMsgAPIOperation);
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!call.Exec());
        // At once: not after the response time-out (300 s).
        QVERIFY2(timer.elapsed() < 30000, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(QString(call.theError), QString("Not Connected"));
        QVERIFY(EVKRequest::IsQuiesce()); // nothing was queued
    }
}

void TestRequests::abortDropsTheWaitingRequests()
{
    QSemaphore gate;
    Trace running;
    Trace waiting;
    (new TestRequest(running, &gate))->Dispatch();
    QTRY_VERIFY(running.backgroundStart >= 0);
    (new TestRequest(waiting))->Dispatch();

    // A synchronous call queued behind them hears that its request will not run.
    SynchronousObj call{QString()};
    SynchronousRequest::Factory(nullptr, {}, EVKMessageType(eMsgAPIOperation), &call, QString());
    EVKRequest::Abort(theEVKMainObject);
    QCOMPARE(QString(call.theError), QString("Cancelled by user"));
    QVERIFY(waiting.deleted && waiting.backgroundStart < 0);

    gate.release();
    QTRY_VERIFY(running.foreground); // the running request goes on
    QTRY_VERIFY(EVKRequest::IsQuiesce());
}

void TestRequests::aDialogStopsWaitingWhenTheConnectionGoes()
{
    QSemaphore gate;
    Trace running;
    (new TestRequest(running, &gate))->Dispatch();
    QTRY_VERIFY(running.backgroundStart >= 0);

    EVKRequest::theConnected = true;
    {
        CallDialog dialog;
        dialog.theMsgType = EVKMessageType(eMsgAPIOperation);
        QTimer::singleShot(100, [] { EVKRequest::theConnected = false; });
        QElapsedTimer timer;
        timer.start();
        // On the primary thread the dialog keeps the event loop going while it waits.
        QVERIFY(!dialog.Exec());
        QCOMPARE(QString(dialog.theError), QString("Not Connected"));
        // When the connection goes (after 100 ms), not before and not at the response time-out.
        QVERIFY2(timer.elapsed() >= 90 && timer.elapsed() < 30000, qPrintable(QString::number(timer.elapsed())));
    }
    // Its request is still queued and finds the dialog gone when it ends.
    gate.release();
    QTRY_VERIFY(EVKRequest::IsQuiesce());
}

void TestRequests::aDestroyedCallIsNeverTouched()
{
    SynchronousObj* call = new SynchronousObj(QString());
    delete call;
    SynchronousObj::SafeEpilog(call, EVKError(), EVKParsedArgs());

    SynchronousObj live{QString()};
    EVKParsedArgs reply(std::vector<QString>{QStringLiteral("value=1")});
    SynchronousObj::SafeEpilog(&live, EVKError(), reply);
    QCOMPARE(QString(live.theError), QString("ok!"));
    QCOMPARE(live.theReply.NamedScalar(QStringLiteral("value"), true), QString("1"));
}

// Last: it ends request processing for the process.
void TestRequests::stopReturnsAfterItsBoundAndDropsLaterRequests()
{
    QSemaphore gate;
    Trace stuck;
    (new TestRequest(stuck, &gate))->Dispatch();
    QTRY_VERIFY(stuck.backgroundStart >= 0);
    EVKRequest::theStopWaitMs = 300;
    QElapsedTimer timer;
    timer.start();
    EVKRequest::Stop(theEVKMainObject);
    // After its bound, while the request still runs.
    QVERIFY2(timer.elapsed() >= 250 && !stuck.deleted, qPrintable(QString::number(timer.elapsed())));
    // The request finishes on its own and the thread then ends. Its foreground action belongs on
    // the main thread, whose listener has gone: it is dropped, not run on the request thread.
    gate.release();
    QTRY_VERIFY(stuck.deleted);
    QVERIFY(!stuck.foreground);
    QVERIFY(EVKRequest::IsQuiesce());

    // Nothing runs requests now: a later one is dropped at once, and its waiting call told so.
    Trace late;
    (new TestRequest(late))->Dispatch();
    QVERIFY(late.deleted && late.backgroundStart < 0);
    SynchronousObj call{QString()};
    SynchronousRequest::Factory(nullptr, {}, EVKMessageType(eMsgAPIOperation), &call, QString());
    QCOMPARE(QString(call.theError), QString("Cancelled by user"));
}

QTEST_MAIN(TestRequests)
#include "tst_requests.moc"
