// A verb handed from a peer's dispatch thread to the primary thread: it runs there and its reply
// or error comes back; when the primary thread itself ends the dispatch thread before the verb
// started (a dropped or reattached peer, the server stopping), the wait gives up at once instead
// of holding both threads until the end bound, and the verb never runs.

#include "testframework.h"

#include "vorn/clientevents.h"
#include "vorn/vornmessagedispatcher.h"

#include "evk/evkcommon/evkargs.h"
#include "evk/evkcommon/evkmessagetype.h"
#include "evk/evkcomms/evkdispatchthread.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QThread>
#include <QtTest>

namespace {
QMutex theResponsesMutex;
std::vector<std::pair<std::vector<QString>, bool>> theResponses;

// Process id 0: responses go to the test-response hook instead of a socket.
const EVKNODE kNode(0, QString());

void handOver(EVKDispatchThread& thread, const QString& mode)
{
    std::vector<QString> args;
    EVKArgs::MakeArg(args, QStringLiteral("mode"), mode);
    EVKArgs::MakeArg(args, QStringLiteral("device"), QStringLiteral("987"));
    thread.SetDispatchData(EVKMessageType(eMsgAPIOperation), qCompress(EVKArgs::AsByteArray(args), -1), 1);
    thread.Wake();
}

// Whether an event waits for this (the primary) thread, posted from another one; the events are
// not run. Only the hand-over of a verb posts one in these tests.
bool eventWaiting()
{
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    return QCoreApplication::hasPendingEvents();
    QT_WARNING_POP
}

// Runs the primary thread's events until a response arrives or the time is up.
bool nextResponse(std::vector<QString>& response, bool& error, int timeoutMs = 3000)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        {
            QMutexLocker lock(&theResponsesMutex);
            if (!theResponses.empty()) {
                response = theResponses.front().first;
                error = theResponses.front().second;
                theResponses.erase(theResponses.begin());
                return true;
            }
        }
        if (timer.elapsed() >= timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}
}

void EVKTestResponseCallback(std::vector<QString> response, bool error)
{
    QMutexLocker lock(&theResponsesMutex);
    theResponses.emplace_back(response, error);
}

class TestApiDispatchObject : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void theVerbRunsOnThePrimaryThread_data();
    void theVerbRunsOnThePrimaryThread();
    void endingTheThreadGivesUpAVerbNotStarted();
};

void TestApiDispatchObject::initTestCase()
{
    TestFramework::init(QStringLiteral("vorn"));
    VORNMessageDispatcher::Register();
}

void TestApiDispatchObject::cleanupTestCase()
{
    ClientEvents::TerminateAll();
}

void TestApiDispatchObject::init()
{
    QMutexLocker lock(&theResponsesMutex);
    theResponses.clear();
}

void TestApiDispatchObject::theVerbRunsOnThePrimaryThread_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("error");
    QTest::newRow("reply") << "display_change" << false;
    QTest::newRow("error raised there") << "getmaxz" << true;
}

void TestApiDispatchObject::theVerbRunsOnThePrimaryThread()
{
    QFETCH(QString, mode);
    QFETCH(bool, error);
    EVKDispatchThread thread(true, kNode, QString(), QString());
    thread.start();
    handOver(thread, mode);
    std::vector<QString> response;
    bool failed = !error;
    QVERIFY(nextResponse(response, failed));
    QCOMPARE(failed, error);
    if (error) {
        const QString message = EVKArgs::NamedArg(response, QStringLiteral("error"), true);
        QVERIFY2(!message.contains(QLatin1String("connection error")), qPrintable(message));
    }
    QVERIFY(thread.TerminateThread());
}

void TestApiDispatchObject::endingTheThreadGivesUpAVerbNotStarted()
{
    const int bound = EVKDispatchThread::theTerminateTimeoutSecs;
    EVKDispatchThread::theTerminateTimeoutSecs = 10;
    {
        QCoreApplication::sendPostedEvents();
        EVKDispatchThread thread(true, kNode, QString(), QString());
        thread.start();
        handOver(thread, QStringLiteral("display_change"));
        // The verb now waits for this thread, which is busy ending it.
        QElapsedTimer waited;
        waited.start();
        while (!eventWaiting() && waited.elapsed() < 15000)
            QThread::msleep(1);
        QVERIFY(eventWaiting());
        QElapsedTimer timer;
        timer.start();
        QVERIFY(thread.TerminateThread());
        // Not the end bound (10 s here): the wait gave up.
        QVERIFY2(timer.elapsed() < 8000, qPrintable(QString::number(timer.elapsed())));
    }
    // The queued verb finds itself given up: its dispatcher is gone and nothing answers.
    std::vector<QString> response;
    bool error = false;
    QVERIFY(!nextResponse(response, error, 300));
    EVKDispatchThread::theTerminateTimeoutSecs = bound;
}

QTEST_GUILESS_MAIN(TestApiDispatchObject)
#include "tst_apidispatchobject.moc"
