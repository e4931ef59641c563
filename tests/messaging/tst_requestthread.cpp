// Requests in a program without a QApplication, as inside the client library: every foreground
// action runs on the request thread, and the end of request processing meets a request there.

#include "testframework.h"

#include "evk/client/evkrequest.h"
#include "evk/evkcommon/evkstart.h"

#include <QSemaphore>
#include <QtTest>

#include <atomic>

namespace {
struct Trace
{
    std::atomic<bool> inForeground{false};
    std::atomic<bool> done{false};
    std::atomic<bool> deleted{false};
};

// Its foreground action holds at the gate before it calls Done.
class HeldRequest : public EVKRequest
{
public:
    HeldRequest(Trace& trace, QSemaphore& gate)
        : EVKRequest(theEVKMainObject, {QStringLiteral("mode=test")})
        , theTrace(trace)
        , theGate(gate)
    {
    }
    ~HeldRequest() override { theTrace.deleted = true; }

    void BackgroundThreadAction() override {}
    void ForegroundThreadAction() override
    {
        theTrace.inForeground = true;
        theGate.acquire();
        Done();
        theTrace.done = true;
    }

private:
    Trace& theTrace;
    QSemaphore& theGate;
};
}

class TestRequestThread : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void stopLeavesTheForegroundActionItsRequest();
};

void TestRequestThread::initTestCase()
{
    TestFramework::init(QStringLiteral("vornapi"));
    static char name[] = "tst_requestthread";
    static char* argv[] = {name, nullptr};
    QCOMPARE(EVKExec(1, argv, false, false, false, eEVKAppWindowless, false, false, false, nullptr), 0);
    QVERIFY(theEVKMainObject);
}

// Stop's bound passes while the request thread is inside a foreground action: the request stays
// the front of its queue for the Done that action calls, and goes once it is done.
void TestRequestThread::stopLeavesTheForegroundActionItsRequest()
{
    QSemaphore gate;
    Trace trace;
    (new HeldRequest(trace, gate))->Dispatch();
    QTRY_VERIFY(trace.inForeground);

    EVKRequest::theStopWaitMs = 100;
    EVKRequest::Stop(theEVKMainObject);
    QVERIFY(!trace.deleted);
    QVERIFY(!EVKRequest::IsQuiesce());

    gate.release();
    QTRY_VERIFY(trace.deleted);
    QVERIFY(trace.done);
    QVERIFY(EVKRequest::IsQuiesce());
}

QTEST_GUILESS_MAIN(TestRequestThread)
#include "tst_requestthread.moc"
