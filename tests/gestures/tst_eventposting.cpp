// The event-posting queue and thread: what producers queue is merged, held and posted in order by
// the thread's worker, drained at the stop; the generator is chosen by the macOS release; the
// zoom-probe tap measures the zoom factor and the landing of the app's own moves. The real thread
// runs; a test that must see the queue before the worker does holds the queue mutex meanwhile.

#include "fakegestureshell.h"
#include "outputfixtures.h"
#include "platformfakes.h"

#include "vorn-gestures/output/appeventtag.h"
#include "vorn-gestures/output/eventposting.h"
#include "vorn-gestures/output/eventpostingqueue.h"
#include "vorn-gestures/output/eventpostingstate.h"
#include "vorn-gestures/output/eventpostingthreadworker.h"
#include "vorn-gestures/output/macprimitives.h"
#include "vorn-gestures/output/screenzoom.h"

#include <QtTest>

#include <cfloat>

using namespace outputfixtures;

namespace {
constexpr int kTimeoutMs = 5000;

HXStylus contact(int state, double x = 0.5, double y = 0.5)
{
    HXStylus stylus;
    stylus.kind = HXStylusKindFinger;
    stylus.state = state;
    stylus.position = {x, y};
    stylus.screenPosition = {x * 1000, y * 1000};
    return stylus;
}

HXGestureData data(double scale, double rotation, Vector2D velocity, int swipe = 0)
{
    HXGestureData record;
    record.scaleDelta = scale;
    record.rotationDelta = rotation;
    record.velocity = velocity;
    record.swipeDirection = swipe;
    return record;
}

QueuedMouseEvent panRecord(int dx, int dy, Vector2D anchor)
{
    return QueuedMouseEvent::pan(dx, dy, anchor);
}
}

Q_DECLARE_METATYPE(QList<QueuedMouseEvent>)

class TestEventPosting : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void touchUpdatesOfOneStepMerge();
    void consecutiveMouseRecordsOfATypeCollapse();
    void aDisarmedWaitEndsAtOnce();
    void panRecordsMerge_data();
    void panRecordsMerge();
    void dragBacklogsShortenTheTick_data();
    void dragBacklogsShortenTheTick();
    void scrollRecordsGoToTheGenerator();
    void theLandingProbeTellsWhereTheEventLanded();
    void zoomScaleProbes_data();
    void zoomScaleProbes();
    void theProximityRecordFollowsTheLastClick();
    void theGeneratorFollowsTheRelease_data();
    void theGeneratorFollowsTheRelease();
    void stopDrainsTheQueuesAndEndsPosting();

private:
    void waitForEmptyQueues();

    FakeGestureShell theShell;
    RecordingSyntheticInput theInput;
    ScopedPlatformFake<SyntheticInput> theInputGuard{&theInput};
    NullDeviceHidEventPoster theHid;
    ScopedPlatformFake<HidEventPoster> theHidGuard{&theHid};
    GeneratorLog theGenerators;
    TouchEntryLog theEntries;
    ManualClock theClock;
};

void TestEventPosting::initTestCase()
{
    QVERIFY(initializeEventPosting());
    QVERIFY(isEventPostingInitialized());
    QCOMPARE(theGenerators.last()->release(), 12);
    QCOMPARE(theShell.callsNamed("startMouseTrackingThread").size(), 1);
    QCOMPARE(theShell.callsNamed("removeInkingPrefPane").size(), 1); // no device supports pressure
}

void TestEventPosting::cleanupTestCase()
{
    deinitializeEventPosting();
}

void TestEventPosting::init()
{
    waitForEmptyQueues();
    theInput.clearPosted();
    theEntries.clear();
}

void TestEventPosting::waitForEmptyQueues()
{
    QTRY_VERIFY_WITH_TIMEOUT(queuedMouseEvents().isEmpty() && queuedTouchEventCount() == 0, kTimeoutMs);
}

void TestEventPosting::touchUpdatesOfOneStepMerge()
{
    const TouchMap moved{{1, contact(HXStylusMoved, 0.2)}, {2, contact(HXStylusMoved, 0.4)}};
    TouchMap movedFurther = moved;
    movedFurther[1].position.x = 0.25;
    TouchMap lifted = movedFurther;
    lifted[2].state = HXStylusUp;
    {
        QMutexLocker hold(&eventQueueMutex());
        postTouchEvent(moved, HXGesturePinchAndSpread, HXGestureStateChanged, data(0.1, 1.0, {1, 1}), 1);
        postTouchEvent(movedFurther, HXGesturePinchAndSpread, HXGestureStateChanged, data(0.2, 2.0, {3, 5}, 2), 0);
        // A finger lifted: not the same step.
        postTouchEvent(lifted, HXGesturePinchAndSpread, HXGestureStateChanged, data(0.4, 4.0, {0, 0}), 0);
        QCOMPARE(queuedTouchEventCount(), 2);
    }
    QVERIFY(theEntries.waitForCount(2));
    const QList<TouchEntry> entries = theEntries.entries();
    QCOMPARE(entries.size(), 2);
    const TouchEntry& merged = entries.first();
    QCOMPARE(merged.data.scaleDelta, 0.1 + 0.2);
    QCOMPARE(merged.data.rotationDelta, 3.0);
    QCOMPARE(merged.data.velocity, (Vector2D{2, 3}));
    QCOMPARE(merged.data.swipeDirection, 2); // the newer record's
    QCOMPARE(merged.touches[1].position.x, 0.25);
    QCOMPARE(merged.webBrowserFlag, 1); // the first entry's
    QCOMPARE(entries.at(1).touches[2].state, int(HXStylusUp));
    QCOMPARE(entries.at(1).data.scaleDelta, 0.4);
}

void TestEventPosting::consecutiveMouseRecordsOfATypeCollapse()
{
    {
        QMutexLocker hold(&eventQueueMutex());
        postMouseMovedEvent(false, {10, 10});
        postMouseMovedEvent(false, {20, 30});
        postLeftDraggedEvent(true, 0.5, {40, 40});
        postLeftDraggedEvent(true, 0.75, {50, 60});
    }
    QTRY_COMPARE_WITH_TIMEOUT(theInput.quartzEvents().size(), 2, kTimeoutMs);
    const QList<QuartzEvent> posted = theInput.quartzEvents();
    QCOMPARE(posted.at(0).type, int(QuartzEvent::MouseMoved));
    QCOMPARE(posted.at(0).location, QPointF(20, 30));
    QCOMPARE(posted.at(1).type, int(QuartzEvent::LeftMouseDragged));
    QCOMPARE(posted.at(1).location, QPointF(50, 60));
    QCOMPARE(posted.at(1).integerField(QuartzEvent::TabletEventPointPressure), qint64(0.75 * 65535));
    QCOMPARE(quint64(posted.at(1).integerField(QuartzEvent::EventSourceUserData)), appEventTag());
}

void TestEventPosting::aDisarmedWaitEndsAtOnce()
{
    {
        QMutexLocker hold(&eventQueueMutex());
        enqueueMouseEvent(true, QueuedMouseEvent::mouse(QueuedMouseEvent::MouseMoved, false, false, 0, 0, {1, 1}));
        enqueueMouseEvent(true, QueuedMouseEvent::wait(50, false));
        enqueueMouseEvent(true, QueuedMouseEvent::mouse(QueuedMouseEvent::LeftMouseDown, false, false, 0, 1.0, {1, 1}));
        armQueuedWaits();
    }
    // The clock stands still: the wait is held at the front for as long as it is armed.
    QTRY_VERIFY_WITH_TIMEOUT(!queuedMouseEvents().isEmpty() && queuedMouseEvents().first().waitStartMs != 0, kTimeoutMs);
    QCOMPARE(theInput.quartzEvents().size(), 1);
    theClock.advance(10);
    {
        QMutexLocker hold(&eventQueueMutex());
        postMouseMovedEvent(false, {7, 8});
        const QList<QueuedMouseEvent> queued = queuedMouseEvents();
        QCOMPARE(queued.size(), 3); // appended behind the down, which is of another type
        QCOMPARE(queued.last().position, (Vector2D{7, 8}));
    }
    QTRY_COMPARE_WITH_TIMEOUT(theInput.quartzEvents().size(), 3, kTimeoutMs);
    const QList<QuartzEvent> posted = theInput.quartzEvents();
    QCOMPARE(posted.at(1).type, int(QuartzEvent::LeftMouseDown));
    QCOMPARE(posted.at(2).location, QPointF(7, 8));
}

void TestEventPosting::panRecordsMerge_data()
{
    QTest::addColumn<QList<QueuedMouseEvent>>("records");
    QTest::addColumn<QList<int>>("dxs"); // of the records queued after them
    const Vector2D a{100, 100};
    const Vector2D b{200, 200};
    QTest::newRow("three of one anchor") << QList<QueuedMouseEvent>{panRecord(1, 2, a), panRecord(3, 4, a), panRecord(5, 6, a)}
                                         << QList<int>{9};
    QTest::newRow("into the one two back") << QList<QueuedMouseEvent>{panRecord(1, 0, a), panRecord(2, 0, b), panRecord(4, 0, a)}
                                           << QList<int>{5, 2};
    QTest::newRow("not across another record")
        << QList<QueuedMouseEvent>{panRecord(1, 0, a), QueuedMouseEvent(QueuedMouseEvent::Nothing), panRecord(4, 0, a)}
        << QList<int>{1, 0, 4};
    QTest::newRow("at most three back")
        << QList<QueuedMouseEvent>{panRecord(1, 0, a), panRecord(2, 0, b), panRecord(3, 0, {1, 1}),
                                   panRecord(4, 0, {2, 2}), panRecord(8, 0, a)}
        << QList<int>{1, 2, 3, 4, 8};
}

void TestEventPosting::panRecordsMerge()
{
    QFETCH(QList<QueuedMouseEvent>, records);
    QFETCH(QList<int>, dxs);
    QMutexLocker hold(&eventQueueMutex());
    for (const QueuedMouseEvent& record : records)
        enqueueMouseEvent(true, record);
    QList<int> queued;
    for (const QueuedMouseEvent& record : queuedMouseEvents())
        queued << record.panDx;
    QCOMPARE(queued, dxs);
    if (records.first().panDy == 2)
        QCOMPARE(queuedMouseEvents().first().panDy, 12);
}

void TestEventPosting::dragBacklogsShortenTheTick_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("front");
    QTest::addColumn<int>("interval");
    const int drag = QueuedMouseEvent::LeftMouseDragged;
    QTest::newRow("one drag") << 1 << drag << kEventTickMs;
    QTest::newRow("two drags") << 2 << drag << 9;
    QTest::newRow("three drags") << 3 << drag << 8;
    QTest::newRow("ten drags") << 10 << drag << 3;
    QTest::newRow("twelve drags") << 12 << drag << 3;
    QTest::newRow("sixteen right drags") << 16 << int(QueuedMouseEvent::RightMouseDragged) << 2;
    QTest::newRow("34 other drags") << 34 << int(QueuedMouseEvent::OtherMouseDragged) << 1;
    QTest::newRow("a wait before twelve drags") << 13 << int(QueuedMouseEvent::Wait) << kEventTickMs;
    QTest::newRow("twelve moves") << 12 << int(QueuedMouseEvent::MouseMoved) << kEventTickMs;
}

void TestEventPosting::dragBacklogsShortenTheTick()
{
    QFETCH(int, count);
    QFETCH(int, front);
    QFETCH(int, interval);
    QCOMPARE(mouseTickInterval(count, front), interval);
}

void TestEventPosting::scrollRecordsGoToTheGenerator()
{
    {
        QMutexLocker hold(&eventQueueMutex());
        enqueueMouseEvent(false, QueuedMouseEvent::scroll(3, -4, 2, true, false, 1.5, -2.5));
        enqueueMouseEvent(false, QueuedMouseEvent::scroll(5, 6, 4, false, true, 0, 0));
    }
    RecordingMultitouchEventGenerator* generator = theGenerators.last();
    QTRY_COMPARE_WITH_TIMEOUT(generator->calls().size(), 2, kTimeoutMs);
    const RecordingMultitouchEventGenerator::Call first = generator->calls().first();
    QCOMPARE(first.kind, RecordingMultitouchEventGenerator::Call::Scroll);
    QCOMPARE(QList<int>({first.dx, first.dy, first.phase}), QList<int>({3, -4, 2}));
    QVERIFY(first.momentum && !first.momentumFollows);
    QCOMPARE(first.vx, 1.5);
    QCOMPARE(first.vy, -2.5);
    QCOMPARE(first.x, DBL_MAX); // no location
    QCOMPARE(first.y, DBL_MAX);
    QVERIFY(generator->calls().last().momentumFollows);
}

void TestEventPosting::theLandingProbeTellsWhereTheEventLanded()
{
    {
        QMutexLocker hold(&eventQueueMutex());
        enqueueMouseEvent(true, QueuedMouseEvent::mouse(QueuedMouseEvent::MouseMoved, false, false, 1, 0, {300, 200}));
    }
    QTRY_COMPARE_WITH_TIMEOUT(zoomProbeLandingPosition(), QPointF(300, 200), kTimeoutMs);
    QCOMPARE(quint64(theInput.quartzEvents().first().integerField(QuartzEvent::EventSourceUserData)),
             appEventTag(kLandingProbe));
    // The tap went off after its probe: a later probe event is not seen.
    MacPrimitives::instance().postTaggedMouseMove(0, 0, appEventTag(kLandingProbe), 5, 5);
    QCoreApplication::processEvents();
    QCOMPARE(zoomProbeLandingPosition(), QPointF(300, 200));
    // Held for a pan, it stays on.
    holdZoomProbeTap();
    MacPrimitives::instance().postTaggedMouseMove(0, 0, appEventTag(kLandingProbe), 6, 7);
    QTRY_COMPARE_WITH_TIMEOUT(zoomProbeLandingPosition(), QPointF(6, 7), kTimeoutMs);
    MacPrimitives::instance().postTaggedMouseMove(0, 0, appEventTag(kLandingProbe), 8, 9);
    QTRY_COMPARE_WITH_TIMEOUT(zoomProbeLandingPosition(), QPointF(8, 9), kTimeoutMs);
    releaseZoomProbeTap();
}

void TestEventPosting::zoomScaleProbes_data()
{
    QTest::addColumn<QPointF>("apart");
    QTest::addColumn<double>("factor");
    QTest::newRow("100 px both ways") << QPointF(100, 100) << 1.0;
    QTest::newRow("50 px both ways") << QPointF(50, 50) << 2.0;
    QTest::newRow("200 px one way") << QPointF(200, 0) << 1.0;
    QTest::newRow("25 px one way") << QPointF(0, 25) << 8.0;
    QTest::newRow("the same point") << QPointF(0, 0) << 1.0;
    QTest::newRow("a mean of 100 or more") << QPointF(10000, 10000) << 1.0;
}

void TestEventPosting::zoomScaleProbes()
{
    QFETCH(QPointF, apart);
    QFETCH(double, factor);
    setScreenZoomFactor(5.0);
    {
        QMutexLocker lock(&zoomProbeMutex());
        enableZoomProbeTapForProbe();
    }
    MacPrimitives& primitives = MacPrimitives::instance();
    primitives.postTaggedMouseMove(0, 0, appEventTag(kZoomScaleProbe1), 400, 300);
    primitives.postTaggedMouseMove(0, 0, appEventTag(kZoomScaleProbe2), 400 + apart.x(), 300 + apart.y());
    QTRY_COMPARE_WITH_TIMEOUT(screenZoomFactor(), factor, kTimeoutMs);
}

void TestEventPosting::theProximityRecordFollowsTheLastClick()
{
    EventPostingThreadWorker* worker = eventPostingState().worker.load();
    QVERIFY(worker);
    QElapsedTimer timer;
    timer.start();
    for (const Vector2D& click : {Vector2D{10, 20}, Vector2D{30, 40}}) {
        QMetaObject::invokeMethod(
            worker,
            [click] {
                setProximityUpPosition(click);
                startProximityUpTimer(0);
            },
            Qt::BlockingQueuedConnection);
    }
    QTRY_COMPARE_WITH_TIMEOUT(theInput.hidEvents().size(), 1, kTimeoutMs);
    // Qt's coarse timers may fire up to 5% early.
    QVERIFY2(timer.elapsed() >= 750 * 95 / 100, qPrintable(QString::number(timer.elapsed())));
    const HidSystemEvent proximity = theInput.hidEvents().first();
    QCOMPARE(proximity.type, int(HidSystemEvent::TabletProximity));
    QVERIFY(!proximity.data.enterProximity);
    QCOMPARE(QPoint(proximity.x, proximity.y), QPoint(30, 40));
    QCOMPARE(proximity.data.pointerType, quint8(1)); // a pen, not the eraser
    QTest::qWait(50);
    QCOMPARE(theInput.hidEvents().size(), 1); // the first timer was replaced
}

void TestEventPosting::theGeneratorFollowsTheRelease_data()
{
    QTest::addColumn<int>("minor");
    QTest::addColumn<int>("release");
    QTest::newRow("10.5") << 5 << 0;
    QTest::newRow("10.6") << 6 << 6;
    QTest::newRow("10.7") << 7 << 7;
    QTest::newRow("10.11") << 11 << 11;
    QTest::newRow("10.12") << 12 << 12;
    QTest::newRow("10.13") << 13 << 12;
    QTest::newRow("10.15") << 15 << 12;
}

void TestEventPosting::theGeneratorFollowsTheRelease()
{
    QFETCH(int, minor);
    QFETCH(int, release);
    QCOMPARE(multitouchGeneratorRelease(minor), release);
    QCOMPARE(createMultitouchEventGenerator(minor) != nullptr, release != 0);
}

void TestEventPosting::stopDrainsTheQueuesAndEndsPosting()
{
    {
        QMutexLocker hold(&eventQueueMutex());
        postTouchEvent({{1, contact(HXStylusDown)}}, HXGestureDrag, HXGestureStateBegan, HXGestureData(), 0);
        postTouchEvent({{1, contact(HXStylusMoved)}}, HXGestureDrag, HXGestureStateChanged, HXGestureData(), 0);
        postTouchEvent({{1, contact(HXStylusUp)}}, HXGestureDrag, HXGestureStateEnded, HXGestureData(), 0);
        postMouseMovedEvent(false, {1, 2});
        postLeftButtonEvent(true, false, 1.0, {1, 2});
        postLeftButtonEvent(false, false, 0, {1, 2});
    }
    deinitializeEventPosting();
    QCOMPARE(theEntries.entries().size(), 3);
    QCOMPARE(theInput.quartzEvents().size(), 3);
    QCOMPARE(theInput.quartzEvents().last().type, int(QuartzEvent::LeftMouseUp));
    QVERIFY(!isEventPostingInitialized());
    QVERIFY(!multitouchEventGenerator());
    QCOMPARE(eventPostingState().worker.load(), nullptr);

    // Stopped, the producers queue nothing.
    QTest::ignoreMessage(QtDebugMsg, "Warning: trying to post mouse moved event while event queue is not initialized");
    postMouseMovedEvent(false, {3, 3});
    QVERIFY(queuedMouseEvents().isEmpty());
    // Below 10.6 nothing starts.
    theShell.process.osxMinorVersion = 5;
    QVERIFY(!initializeEventPosting());
    QVERIFY(!isEventPostingInitialized());
    QCOMPARE(eventPostingState().thread.load(), nullptr);
    theShell.process.osxMinorVersion = 14;
    QVERIFY(initializeEventPosting()); // for the cleanup's stop
}

QTEST_GUILESS_MAIN(TestEventPosting)
#include "tst_eventposting.moc"
