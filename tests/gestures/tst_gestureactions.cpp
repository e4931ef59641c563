// The gesture actions end to end: recorded contact sequences go into a touch source, its
// recogniser runs on a platform the test drives, the event-posting thread runs the gesture engine,
// and the desktop sees the generator's events (the macOS 10.10 and later layout), the clicks and
// the window requests through recording fakes. Waits run on the queue's clock, which the test moves.

#include "fakegestureshell.h"
#include "manualplatform.h"
#include "outputfixtures.h"
#include "platformfakes.h"
#include "touchsequence.h"

#include "vorn-gestures/engine/gestureengine.h"
#include "vorn-gestures/input/touchsources.h"
#include "vorn-gestures/output/appeventtag.h"
#include "vorn-gestures/output/eventposting.h"
#include "vorn-gestures/output/eventpostingqueue.h"

#include <QScopeGuard>
#include <QtEndian>
#include <QtTest>

#include <atomic>

using namespace outputfixtures;

namespace {
constexpr int kTimeoutMs = 10000;
constexpr int kSource = 10;
const QRect kScreen(0, 0, 1000, 1000);

// Window requests with the name of the thread that made each.
class ThreadNamingDesktopActions : public RecordingDesktopActions
{
public:
    bool windowAction(WindowAction action, const QPoint& point) override
    {
        {
            QMutexLocker lock(&theNamesMutex);
            theThreads.append(QThread::currentThread()->objectName());
        }
        return RecordingDesktopActions::windowAction(action, point);
    }
    QStringList threads() const
    {
        QMutexLocker lock(&theNamesMutex);
        return theThreads;
    }

private:
    mutable QMutex theNamesMutex;
    QStringList theThreads;
};

// The recording generator passing every call on to the release's own.
class ForwardingGenerators
{
public:
    ForwardingGenerators()
    {
        setMultitouchEventGeneratorFactory([this](int minor) -> std::unique_ptr<MultitouchEventGenerator> {
            auto generator = std::make_unique<RecordingMultitouchEventGenerator>(multitouchGeneratorRelease(minor), true);
            theLast.store(generator.get());
            return generator;
        });
    }
    ~ForwardingGenerators() { setMultitouchEventGeneratorFactory(nullptr); }
    RecordingMultitouchEventGenerator* last() const { return theLast.load(); }

private:
    std::atomic<RecordingMultitouchEventGenerator*> theLast{nullptr};
};

std::atomic<ManualPlatform*> gPlatform{nullptr};

// The phase word of the first sub-record of a type in a 10.10 gesture event; -1 without one.
qint64 subRecordPhase(const QuartzEvent& event, quint32 type)
{
    if (event.attachments().isEmpty())
        return -1;
    const QByteArray block = event.attachments().first();
    const char* bytes = block.constData();
    const int count = int(qFromLittleEndian<quint32>(bytes + 24));
    int offset = 28;
    for (int i = 0; i < count && offset + 16 <= block.size(); ++i) {
        const quint32 size = qFromLittleEndian<quint32>(bytes + offset);
        if (qFromLittleEndian<quint32>(bytes + offset + 4) == type)
            return qFromLittleEndian<quint32>(bytes + offset + 8);
        offset += int(size);
    }
    return -1;
}
}

// The poster on a queue thread that is late for its next tick: the clock moves on by the given
// time as a press is posted, before the queue looks at what follows it.
class LateTickInput : public RecordingSyntheticInput
{
public:
    std::atomic<double> lateAfterPressMs{0};

    bool postQuartzEvent(const QuartzEvent& event) override
    {
        const bool posted = RecordingSyntheticInput::postQuartzEvent(event);
        if (event.type == QuartzEvent::LeftMouseDown)
            ManualClock::advanceShared(lateAfterPressMs.load());
        return posted;
    }
};

class TestGestureActions : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void aTwoFingerScrollWithMomentum();
    void aTapClicksAndReturnsTheCursor_data();
    void aTapClicksAndReturnsTheCursor();
    void aTwoFingerTapClosesTheWindowUnderIt();
    void smartZoomWithoutTouchesFabricatesContacts();

private:
    void play(const QVector<TouchReport>& reports);
    QList<QuartzEvent> quartzEvents(int type) const;
    bool waitForQuartz(const std::function<bool(const QList<QuartzEvent>&)>& done);

    FakeGestureShell theShell;
    LateTickInput theInput;
    ScopedPlatformFake<SyntheticInput> theInputGuard{&theInput};
    ThreadNamingDesktopActions theDesktop;
    ScopedPlatformFake<DesktopActions> theDesktopGuard{&theDesktop};
    FakeDisplayList theDisplays;
    ScopedPlatformFake<DisplayList> theDisplayGuard{&theDisplays};
    ForwardingGenerators theGenerators;
    ManualClock theClock;
    double theBase = 0;
};

void TestGestureActions::initTestCase()
{
    DisplayInfo display;
    display.geometry = kScreen;
    theDisplays.list = {display};
    setTouchSourcePlatformFactory([] {
        auto* platform = new ManualPlatform;
        gPlatform.store(platform);
        return platform;
    });
    theShell.process.osxMinorVersion = 14;
    QVERIFY(initializeEventPosting());
    initializeTouchSource(kSource, 0, kScreen, 300, 300);
}

void TestGestureActions::cleanupTestCase()
{
    deinitializeEventPosting();
    setTouchSourcePlatformFactory(nullptr);
}

void TestGestureActions::init()
{
    releaseAllTouchSources();
    theClock.advance(100000);
    QTRY_COMPARE_WITH_TIMEOUT(queuedTouchEventCount(), 0, kTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(queuedMouseEvents().size(), 0, kTimeoutMs);
    theInput.clearPosted();
    theBase = gPlatform.load()->now() + 10000;
}

void TestGestureActions::play(const QVector<TouchReport>& reports)
{
    ManualPlatform* platform = gPlatform.load();
    for (const TouchReport& report : reports) {
        platform->advanceTo(theBase + report.time);
        theClock.set(1e6 + theBase + report.time);
        HXStylus contact;
        contact.kind = HXStylusKindFinger;
        contact.state = report.state;
        contact.position = {report.x, report.y};
        contact.screenPosition = {report.x * 1000, report.y * 1000};
        contact.pressure = report.pressure;
        updateTouchSource(report.id, kSource, 0, contact);
    }
}

QList<QuartzEvent> TestGestureActions::quartzEvents(int type) const
{
    QList<QuartzEvent> events;
    for (const QuartzEvent& event : theInput.quartzEvents()) {
        if (event.type == type)
            events.append(event);
    }
    return events;
}

bool TestGestureActions::waitForQuartz(const std::function<bool(const QList<QuartzEvent>&)>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done(theInput.quartzEvents())) {
        if (timer.elapsed() > kTimeoutMs)
            return false;
        QTest::qWait(5);
    }
    return true;
}

void TestGestureActions::aTwoFingerScrollWithMomentum()
{
    theShell.setGestureAction(QStringLiteral("two finger drag"), QStringLiteral("scroll"));
    play(touches::merged({touches::stroke(1, {0.4, 0.3}, {0.4, 0.6}, 0, 300, 30),
                          touches::stroke(2, {0.6, 0.3}, {0.6, 0.6}, 0, 300, 30)}));
    const auto momentumEnded = [](const QList<QuartzEvent>& events) {
        for (const QuartzEvent& event : events) {
            if (event.type == QuartzEvent::ScrollWheel && event.integerField(123) == 3)
                return true;
        }
        return false;
    };
    QVERIFY(waitForQuartz(momentumEnded));

    QList<qint64> scrollRecordPhases;
    for (const QuartzEvent& event : quartzEvents(29)) {
        const qint64 phase = subRecordPhase(event, 6);
        if (phase >= 0 && !scrollRecordPhases.contains(phase))
            scrollRecordPhases.append(phase);
    }
    QCOMPARE(scrollRecordPhases, (QList<qint64>{0x01000000, 0x02000000, 0x04000000}));
    for (const QuartzEvent& event : quartzEvents(29))
        QCOMPARE(event.integerField(110), subRecordPhase(event, 6) >= 0 ? 6 : event.integerField(110));

    // (scroll phase, momentum phase) of the wheel events, each change once.
    QList<QPair<qint64, qint64>> wheel;
    for (const QuartzEvent& event : quartzEvents(QuartzEvent::ScrollWheel)) {
        const QPair<qint64, qint64> phases(event.integerField(99), event.integerField(123));
        if (wheel.isEmpty() || wheel.last() != phases)
            wheel.append(phases);
    }
    const QList<QPair<qint64, qint64>> expected{{1, 0}, {2, 0}, {4, 0}, {0, 1}, {0, 2}, {0, 3}};
    QCOMPARE(wheel, expected);
}

void TestGestureActions::aTapClicksAndReturnsTheCursor_data()
{
    QTest::addColumn<double>("lateMs");
    QTest::newRow("the queue's next tick on time") << 0.0;
    QTest::newRow("the queue's next tick late") << 39.0;
}

void TestGestureActions::aTapClicksAndReturnsTheCursor()
{
    QFETCH(double, lateMs);
    theInput.lateAfterPressMs = lateMs;
    const auto onTime = qScopeGuard([this] { theInput.lateAfterPressMs = 0; });
    theShell.setGestureAction(QStringLiteral("tap"), QStringLiteral("click"));
    theShell.setGesturePreference(QStringLiteral("reset mouse position"), true);
    theInput.warpCursor(QPointF(5, 7));
    theInput.clearPosted();
    play({{1, HXStylusDown, 0.3, 0.4, -1, 0}, {1, HXStylusUp, 0.3, 0.4, -1, 30}});
    const auto count = [this](int type) { return quartzEvents(type).size(); };
    QTRY_COMPARE_WITH_TIMEOUT(count(QuartzEvent::LeftMouseDown), 1, kTimeoutMs);
    const QList<QuartzEvent> moves = quartzEvents(QuartzEvent::MouseMoved);
    QCOMPARE(moves.size(), 1);
    QCOMPARE(moves.first().location, QPointF(300, 400));
    QCOMPARE(quint64(moves.first().integerField(QuartzEvent::EventSourceUserData)), appEventTag(kLandingProbe));
    QCOMPARE(quartzEvents(QuartzEvent::LeftMouseDown).first().location, QPointF(300, 400));

    // The release waits out the click length on the queue's clock, from the press.
    theClock.advance(39 - lateMs);
    QTest::qWait(60);
    QCOMPARE(count(QuartzEvent::LeftMouseUp), 0);
    theClock.advance(1);
    QTRY_COMPARE_WITH_TIMEOUT(count(QuartzEvent::LeftMouseUp), 1, kTimeoutMs);
    QCOMPARE(quartzEvents(QuartzEvent::LeftMouseUp).first().location, QPointF(300, 400));

    theClock.advance(10);
    QTRY_COMPARE_WITH_TIMEOUT(count(QuartzEvent::MouseMoved), 2, kTimeoutMs);
    QCOMPARE(quartzEvents(QuartzEvent::MouseMoved).last().location, QPointF(5, 7));
    theShell.setGesturePreference(QStringLiteral("reset mouse position"), QVariant());
}

void TestGestureActions::aTwoFingerTapClosesTheWindowUnderIt()
{
    theShell.setGestureAction(QStringLiteral("two finger tap"), QStringLiteral("close window"));
    theShell.setGesturePreference(QStringLiteral("two finger double tap enabled"), false);
    play({{1, HXStylusDown, 0.2, 0.5, -1, 0},
          {2, HXStylusDown, 0.4, 0.7, -1, 0},
          {1, HXStylusUp, 0.2, 0.5, -1, 40},
          {2, HXStylusUp, 0.4, 0.7, -1, 40}});
    QTRY_COMPARE_WITH_TIMEOUT(theDesktop.requests().size(), 1, kTimeoutMs);
    // The touch source places contacts on its screen's 999 pixels.
    QCOMPARE(theDesktop.requests(), QStringList{QStringLiteral("close %1 %2").arg(int(0.3 * 999)).arg(int(0.6 * 999))});
    QCOMPARE(theDesktop.threads(), QStringList{QStringLiteral("Window action thread")});
    theShell.setGesturePreference(QStringLiteral("two finger double tap enabled"), QVariant());
}

void TestGestureActions::smartZoomWithoutTouchesFabricatesContacts()
{
    theShell.setGestureAction(QStringLiteral("two finger double tap"), QStringLiteral("smart zoom"));
    RecordingMultitouchEventGenerator* generator = theGenerators.last();
    const int before = generator->calls().size();
    HXGestureData data;
    data.startPoint1 = {0.1, 0.2};
    data.startPixel1 = {100, 200};
    data.startPoint2 = {0.3, 0.2};
    data.startPixel2 = {300, 200};
    postTouchEvent(TouchMap(), HXGestureTwoFingerDoubleTap, HXGestureStateRecognized, data, 0);
    QTRY_COMPARE_WITH_TIMEOUT(generator->calls().size(), before + 2, kTimeoutMs);
    const QList<RecordingMultitouchEventGenerator::Call> calls = generator->calls().mid(before);
    const int types[] = {22, 0};
    const qint32 states[] = {HXStylusDown, HXStylusUp};
    for (int i = 0; i < 2; ++i) {
        const RecordingMultitouchEventGenerator::Call& call = calls.at(i);
        QCOMPARE(call.kind, RecordingMultitouchEventGenerator::Call::Gesture);
        QCOMPARE(call.hidGestureType, types[i]);
        QCOMPARE(call.touches.keys(), (QList<int>{0, 1}));
        QCOMPARE(call.touches.value(0).screenPosition, (Vector2D{100, 200}));
        QCOMPARE(call.touches.value(1).screenPosition, (Vector2D{300, 200}));
        QCOMPARE(call.touches.value(0).state, states[i]);
        QCOMPARE(call.touches.value(1).state, states[i]);
        QCOMPARE(call.x, 200.0);
        QCOMPARE(call.y, 200.0);
    }
    // The zoom toggle reaches the desktop as a gesture event with its 16-byte record.
    QTRY_VERIFY_WITH_TIMEOUT(!quartzEvents(29).isEmpty(), kTimeoutMs);
    QCOMPARE(subRecordPhase(quartzEvents(29).first(), 22), 0);
}

QTEST_GUILESS_MAIN(TestGestureActions)
#include "tst_gestureactions.moc"
