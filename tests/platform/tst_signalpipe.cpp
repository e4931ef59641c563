// The signal pipe: signals reach the receiver from the event loop, in order, never from inside
// the handler; one pipe at a time; the default handling back once it is gone.

#include "platform/signalpipe.h"

#include <QCoreApplication>
#include <QThread>
#include <QtTest>

#include <csignal>

namespace {
bool hasDefaultHandling(int number)
{
    struct sigaction current {};
    sigaction(number, nullptr, &current);
    return current.sa_handler == SIG_DFL;
}
}

class TestSignalPipe : public QObject
{
    Q_OBJECT
private slots:
    void signalsReachTheReceiverFromTheEventLoop();
    void onePipeAtATime();
};

void TestSignalPipe::signalsReachTheReceiverFromTheEventLoop()
{
    QList<int> received;
    QList<QThread*> threads;
    {
        SignalPipe pipe({SIGUSR1, SIGUSR2}, [&](int number) {
            received << number;
            threads << QThread::currentThread();
        });
        QVERIFY(pipe.isValid());
        QVERIFY(!hasDefaultHandling(SIGUSR1));
        raise(SIGUSR2);
        raise(SIGUSR1);
        raise(SIGUSR2);
        // Nothing ran inside the handlers: the receiver waits for the event loop.
        QVERIFY(received.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(received.size(), 3, 10000);
        QCOMPARE(received, (QList<int>{SIGUSR2, SIGUSR1, SIGUSR2}));
        QCOMPARE(threads.count(QThread::currentThread()), 3);
    }
    QVERIFY(hasDefaultHandling(SIGUSR1));
    QVERIFY(hasDefaultHandling(SIGUSR2));
}

void TestSignalPipe::onePipeAtATime()
{
    QList<int> first;
    QList<int> second;
    auto pipe = std::make_unique<SignalPipe>(QList<int>{SIGUSR1}, [&](int number) { first << number; });
    {
        SignalPipe another({SIGUSR2}, [&](int number) { second << number; });
        QVERIFY(!another.isValid());
        // The one that did not take over leaves the handling as it was.
        QVERIFY(hasDefaultHandling(SIGUSR2));
    }
    QVERIFY(!hasDefaultHandling(SIGUSR1));
    raise(SIGUSR1);
    QTRY_COMPARE_WITH_TIMEOUT(first, QList<int>{SIGUSR1}, 10000);

    pipe.reset();
    SignalPipe next({SIGUSR1}, [&](int number) { second << number; });
    QVERIFY(next.isValid());
    raise(SIGUSR1);
    QTRY_COMPARE_WITH_TIMEOUT(second, QList<int>{SIGUSR1}, 10000);
    QCOMPARE(first, QList<int>{SIGUSR1});
}

QTEST_GUILESS_MAIN(TestSignalPipe)
#include "tst_signalpipe.moc"
