// The recogniser on its Qt platform with real timers: touch reports arrive on a thread of their
// own while the press timeouts run on the main thread, as in the app. Built with ThreadSanitizer
// as well (scripts/test.sh), where any race between the two fails the test.

#include "vorn-gestures/recognition/gestureanalyzer.h"
#include "vorn-gestures/recognition/hxplatformspecificqt.h"
#include "vorn-gestures/recognition/monotonicclock.h"

#include "evk/evkcommon/tsanannotations.h"

#include "fakegestureshell.h"

#include <QtTest>

#include <atomic>
#include <thread>

namespace {
const int kSequences = 25;
const int kMostReportsAHold = 2000000; // a hold that long means the timeout never came

std::atomic<int> thePressBegan{0};
std::atomic<int> theOtherCallbacks{0};

void pressCallback(HXGestureType type, HXGestureState state, qintptr, HXGestureData)
{
    if (type == HXGesturePress && state == HXGestureStateBegan)
        ++thePressBegan;
    else
        ++theOtherCallbacks;
}

// The timeouts' reports, and whether each ran on the main thread.
QMutex theReportsMutex;
QList<QPair<HXGestureType, HXGestureState>> theReports;
std::atomic<bool> theReportsOnMainThread{true};

void recordingCallback(HXGestureType type, HXGestureState state, qintptr, HXGestureData)
{
    if (QThread::currentThread() != QCoreApplication::instance()->thread())
        theReportsOnMainThread = false;
    QMutexLocker lock(&theReportsMutex);
    theReports.append({type, state});
}

QList<QPair<HXGestureType, HXGestureState>> reports()
{
    QMutexLocker lock(&theReportsMutex);
    return theReports;
}

// Feeds one finger that goes down, is held still until the recogniser reports Press, and is
// lifted; one report a turn of its thread's event loop, so that the press timer made in this
// thread can fire between reports.
class Feeder : public QObject
{
    Q_OBJECT
public:
    explicit Feeder(HXGestureAnalyzer* analyzer)
        : theAnalyzer(analyzer)
    {
    }

    std::atomic<int> pressesSeen{0};
    std::atomic<int> endsSeen{0};
    std::atomic<bool> done{false};
    std::atomic<bool> gaveUp{false};

public slots:
    void next()
    {
        HXStylus finger;
        finger.kind = HXStylusKindFinger;
        finger.position = {0.3 + 0.01 * theSequence, 0.5};
        finger.state = theHeld == 0 ? HXStylusDown : thePressed ? HXStylusUp : HXStylusMoved;
        theAnalyzer->addTouch(7, finger);
        HXGestureType type;
        HXGestureState state;
        HXGestureData data;
        theAnalyzer->currentGesture(type, state, data);
        if (finger.state == HXStylusUp) {
            if (type == HXGesturePress && state == HXGestureStateEnded)
                ++endsSeen;
            theHeld = 0;
            thePressed = false;
            if (++theSequence == kSequences)
                return finish(false);
        } else {
            ++theHeld;
            // The timeout may have run between the report and the read: either shows the Press.
            thePressed = type == HXGesturePress;
            if (thePressed)
                ++pressesSeen;
            if (theHeld > kMostReportsAHold)
                return finish(true);
        }
        QMetaObject::invokeMethod(this, "next", Qt::QueuedConnection);
    }

private:
    void finish(bool failed)
    {
        gaveUp = failed;
        EVK_HAPPENS_BEFORE(this);
        done = true;
    }

    HXGestureAnalyzer* theAnalyzer;
    int theSequence = 0;
    int theHeld = 0;
    bool thePressed = false;
};
}

class TestGestureThreads : public QObject
{
    Q_OBJECT
private slots:
    void pressTimeoutRacesTouchReports();
    void timersOfThePlatform();
    void timeoutsOfAFeederWithoutAnEventLoop_data();
    void timeoutsOfAFeederWithoutAnEventLoop();
};

void TestGestureThreads::pressTimeoutRacesTouchReports()
{
    FakeGestureShell shell;
    HXGestureAnalyzer analyzer(new HXPlatformSpecificQt, &pressCallback, 0, QRect(0, 0, 1920, 1080), 400, 225, 1000);
    analyzer.setPressTime(1);
    analyzer.setDragPixelThreshold(10);
    analyzer.setSensitivity(8);

    QThread thread;
    thread.setObjectName(QStringLiteral("touch reports"));
    auto feeder = std::make_unique<Feeder>(&analyzer);
    feeder->moveToThread(&thread);
    thread.start();
    QMetaObject::invokeMethod(feeder.get(), "next", Qt::QueuedConnection);
    QTRY_VERIFY_WITH_TIMEOUT(feeder->done, 25000);
    thread.quit();
    QVERIFY(thread.wait(10000));
    EVK_HAPPENS_AFTER(feeder.get());

    QVERIFY(!feeder->gaveUp);
    // Every hold gave one Press from the timer, and every lift ended it.
    QCOMPARE(thePressBegan.load(), kSequences);
    QCOMPARE(theOtherCallbacks.load(), 0);
    QCOMPARE(feeder->endsSeen.load(), kSequences);
    HXGestureType type;
    HXGestureState state;
    HXGestureData data;
    QVERIFY(analyzer.currentGesture(type, state, data));
    QCOMPARE(type, HXGesturePress);
    QCOMPARE(state, HXGestureStateEnded);
}

void TestGestureThreads::timersOfThePlatform()
{
    // A press timer started again within its interval calls back once, timed from the second
    // start: a timer of the same thread due in between finds no callback yet. Stopping timers
    // that never started does nothing.
    FakeGestureShell shell;
    thePressBegan = 0;
    theOtherCallbacks = 0;
    auto* platform = new HXPlatformSpecificQt;
    HXGestureAnalyzer analyzer(platform, &pressCallback, 0, QRect(0, 0, 1920, 1080), 400, 225, 1000);
    platform->stopTapTimer();
    platform->stopPressTimer();
    HXStylus finger;
    finger.kind = HXStylusKindFinger;
    finger.state = HXStylusDown;
    finger.position = {0.5, 0.5};
    analyzer.setPressTime(50);
    analyzer.addTouch(1, finger); // starts the press timer: due in 50 ms
    platform->startPressTimer(300);
    int atSentinel = -1;
    QTimer::singleShot(150, [&] { atSentinel = thePressBegan.load(); });
    QTRY_VERIFY_WITH_TIMEOUT(atSentinel >= 0, 10000);
    QCOMPARE(atSentinel, 0);
    QTRY_COMPARE_WITH_TIMEOUT(thePressBegan.load(), 1, 10000);
    QCOMPARE(theOtherCallbacks.load(), 0);
    // The platform's clock is the app's monotonic one.
    QVERIFY(std::abs(platform->currentTimeMS() - machTimeMilliseconds()) < 1000);
}

void TestGestureThreads::timeoutsOfAFeederWithoutAnEventLoop_data()
{
    QTest::addColumn<bool>("lift");
    QTest::addColumn<int>("doubleTapTime");
    QTest::addColumn<int>("expected");
    QTest::newRow("a finger held is a Press") << false << 0 << int(HXGesturePress);
    QTest::newRow("a tap waits out the double-tap time") << true << 100 << int(HXGestureTap);
}

void TestGestureThreads::timeoutsOfAFeederWithoutAnEventLoop()
{
    // The touches come from a thread that has no event loop (as the TUIO client's receive
    // thread): the timers they start still run, and their reports come on the main thread.
    QFETCH(bool, lift);
    QFETCH(int, doubleTapTime);
    QFETCH(int, expected);
    FakeGestureShell shell;
    {
        QMutexLocker lock(&theReportsMutex);
        theReports.clear();
    }
    HXGestureAnalyzer analyzer(new HXPlatformSpecificQt, &recordingCallback, 0, QRect(0, 0, 1920, 1080), 400, 225, 1);
    analyzer.setPressTime(50);
    analyzer.setDoubleTapTime(doubleTapTime);
    analyzer.setDragPixelThreshold(10);
    analyzer.setSensitivity(8);
    std::thread feeder([&analyzer, lift] {
        HXStylus finger;
        finger.kind = HXStylusKindFinger;
        finger.position = {0.5, 0.5};
        finger.state = HXStylusDown;
        analyzer.addTouch(1, finger);
        if (lift) {
            finger.state = HXStylusUp;
            analyzer.addTouch(1, finger);
        }
    });
    feeder.join();
    QTRY_VERIFY_WITH_TIMEOUT(!reports().isEmpty(), 10000);
    QCOMPARE(int(reports().first().first), expected);
    QVERIFY(theReportsOnMainThread);
}

QTEST_GUILESS_MAIN(TestGestureThreads)
#include "tst_gesturethreads.moc"
