// The Accessibility screen zoom and pan over zoom settings and displays of the test's making: the
// capability tests, the speed factors, the zoom factor's floor, the pan's moves at the desktop's
// corners and edges, momentum, the end of a pan by its stalled echoes, and the pan-move tag. The
// event-posting thread does not run: the pan's records stay queued for the test.

#include "fakegestureshell.h"
#include "outputfixtures.h"
#include "platformfakes.h"

#include "vorn-gestures/output/appeventtag.h"
#include "vorn-gestures/output/eventpostingqueue.h"
#include "vorn-gestures/output/mousesequences.h"
#include "vorn-gestures/output/screenzoom.h"

#include <QtTest>

using namespace outputfixtures;
using Q = QueuedMouseEvent;

namespace {
DisplayInfo display(const QRect& geometry)
{
    DisplayInfo info;
    info.geometry = geometry;
    return info;
}

// The queued pan moves as "dx dy x y", other records by type, and empties the queue.
QStringList takeQueued()
{
    QStringList texts;
    for (const QueuedMouseEvent& record : queuedMouseEvents()) {
        if (record.type == Q::ScreenPanMove)
            texts << QStringLiteral("%1 %2 %3 %4").arg(record.panDx).arg(record.panDy).arg(record.panAnchor.x).arg(record.panAnchor.y);
        else
            texts << QStringLiteral("%1 %2 %3").arg(record.type).arg(record.position.x).arg(record.position.y);
    }
    for (int tick = 0; tick < 1000 && !queuedMouseEvents().isEmpty(); ++tick)
        mouseEventLoopTick();
    return texts;
}
}

class TestScreenZoom : public QObject
{
    Q_OBJECT
private slots:
    void init();

    void capabilities_data();
    void capabilities();
    void settingChanges();
    void speedFactors_data();
    void speedFactors();
    void theZoomFactorIsAtLeast1();
    void diagonalPans_data();
    void diagonalPans();
    void aZoomedPanMovesInWholeSteps();
    void momentumDecaysThenEnds();
    void tenEchoesEndThePan();
    void thePanMoveTag();
    void aDesktopMagnifierZoomsAndPans();

private:
    void startPan(const QString& gesture, const Vector2D& from);

    FakeGestureShell theShell;
    RecordingSyntheticInput theInput;
    ScopedPlatformFake<SyntheticInput> theInputGuard{&theInput};
    FakeDisplayList theDisplays;
    ScopedPlatformFake<DisplayList> theDisplayGuard{&theDisplays};
    FakeScreenZoomSettings theSettings;
    ScopedPlatformFake<ScreenZoomSettings> theSettingsGuard{&theSettings};
};

void TestScreenZoom::init()
{
    theDisplays.list = {display(QRect(0, 0, 1000, 1000))};
    theSettings.keys.clear();
    initializeScreenZoomTracking();
    stopScreenPanning();
    setScreenZoomFactor(1.0);
    takeQueued();
}

void TestScreenZoom::capabilities_data()
{
    QTest::addColumn<QVariantMap>("keys");
    QTest::addColumn<bool>("zoom");
    QTest::addColumn<bool>("pan");
    QTest::newRow("zoom mode 0, panning missing") << QVariantMap{{"closeViewZoomMode", 0}} << true << true;
    QTest::newRow("zoom mode 1") << QVariantMap{{"closeViewZoomMode", 1}} << true << false;
    QTest::newRow("zoom mode 2, panning 0") << QVariantMap{{"closeViewZoomMode", 2}, {"closeViewPanningMode", 0}} << false
                                            << false;
    QTest::newRow("a value that is no number: the default")
        << QVariantMap{{"closeViewZoomMode", "x"}, {"closeViewPanningMode", 1}} << true << true;
}

void TestScreenZoom::capabilities()
{
    QFETCH(QVariantMap, keys);
    QFETCH(bool, zoom);
    QFETCH(bool, pan);
    theSettings.keys = keys;
    initializeScreenZoomTracking();
    QCOMPARE(canPerformScreenZoom(), zoom);
    QCOMPARE(canPerformScreenPanning(), pan);
    QVERIFY(bool(theSettings.observer));
    removeScreenZoomObserver();
    QVERIFY(!theSettings.observer);
}

// This desktop has no Accessibility zoom: neither test holds.
void TestScreenZoom::settingChanges()
{
    ScreenZoomSettings::setInstance(nullptr);
    initializeScreenZoomTracking();
    QVERIFY(!canPerformScreenZoom());
    QVERIFY(!canPerformScreenPanning());
    ScreenZoomSettings::setInstance(&theSettings);
    initializeScreenZoomTracking();
    MessageLog log;
    theSettings.observer({{"closeViewZoomMode", 1}, {"closeViewPanningMode", QStringLiteral("not a number")}});
    QVERIFY(!canPerformScreenPanning());
    QCOMPARE(log.count(QStringLiteral("Detected zoom mode changed to: 1")), 1);
    QCOMPARE(log.count(QStringLiteral("Detected panning mode changed to:")), 0);
}

void TestScreenZoom::speedFactors_data()
{
    QTest::addColumn<int>("speed");
    QTest::addColumn<double>("factor");
    QTest::newRow("50") << 50 << 1.0;
    QTest::newRow("100") << 100 << 8.0;
    QTest::newRow("51") << 51 << 1.14;
    QTest::newRow("45: whole tens only") << 45 << 1.0;
    QTest::newRow("40") << 40 << 0.5;
    QTest::newRow("1") << 1 << 1.0 / 5;
}

void TestScreenZoom::speedFactors()
{
    QFETCH(int, speed);
    QFETCH(double, factor);
    QCOMPARE(screenSpeedFactor(speed), factor);
}

void TestScreenZoom::theZoomFactorIsAtLeast1()
{
    setScreenZoomFactor(0.5);
    QCOMPARE(screenZoomFactor(), 1.0);
    setScreenZoomFactor(qQNaN());
    QCOMPARE(screenZoomFactor(), 1.0);
    setScreenZoomFactor(2.5);
    QCOMPARE(screenZoomFactor(), 2.5);
}

void TestScreenZoom::startPan(const QString& gesture, const Vector2D& from)
{
    panScreenStep(gesture, 1, from);
    setScreenZoomFactor(1.0);
    takeQueued();
}

void TestScreenZoom::diagonalPans_data()
{
    QTest::addColumn<QList<QRect>>("screens");
    QTest::addColumn<QStringList>("moves");
    QTest::newRow("the corner of a display") << QList<QRect>{QRect(0, 0, 1000, 1000)} << QStringList{"10 10 999 999"};
    // The united bounds' bottom right corner belongs to no display: a move at each edge instead.
    QTest::newRow("an L-shaped desktop") << QList<QRect>{QRect(0, 0, 1000, 1000), QRect(1000, 0, 1000, 500)}
                                         << QStringList{"10 0 1999 249", "0 10 499 999"};
}

void TestScreenZoom::diagonalPans()
{
    QFETCH(QList<QRect>, screens);
    QFETCH(QStringList, moves);
    theDisplays.list.clear();
    for (const QRect& screen : screens)
        theDisplays.list.append(display(screen));
    refreshZoomScreenGeometry();
    const QString gesture = QStringLiteral("two finger drag");
    theShell.setActionOption(gesture, QStringLiteral("scroll direction natural"), true);
    startPan(gesture, {500, 500});
    panScreenStep(gesture, 2, {490, 490});
    advanceScreenPan();
    QCOMPARE(takeQueued(), moves);
    QVERIFY(!hasScreenPanDelta()); // without momentum the delta is used up
    theShell.setActionOption(gesture, QStringLiteral("scroll direction natural"), QVariant());
}

void TestScreenZoom::aZoomedPanMovesInWholeSteps()
{
    const QString gesture = QStringLiteral("two finger drag");
    startPan(gesture, {500, 500});
    setScreenZoomFactor(2.0);
    panScreenStep(gesture, 2, {503, 500}); // k = -1: a delta of -3
    advanceScreenPan();
    QCOMPARE(takeQueued(), QStringList{"1 0 999 499"}); // -3 / 2 = -1 step; the remainder waits
    panScreenStep(gesture, 2, {504, 500});
    advanceScreenPan();
    QCOMPARE(takeQueued(), QStringList{"1 0 999 499"});
}

void TestScreenZoom::momentumDecaysThenEnds()
{
    const QString gesture = QStringLiteral("two finger drag");
    theShell.setActionOption(gesture, QStringLiteral("momentum"), true);
    startPan(gesture, {500, 500});
    for (double x : {490.0, 480.0, 470.0})
        panScreenStep(gesture, 2, {x, 500});
    panScreenStep(gesture, 4, {470, 500});
    QVERIFY(isScreenPanActive());
    int ticks = 0;
    while (isScreenPanActive() && ticks < 1000) {
        advanceScreenPan();
        ++ticks;
    }
    // The average delta of the last three steps is 20; 20 × 0.95^k stays at 1.2 or more for 54 ticks.
    QCOMPARE(ticks, 55);
    const QStringList queued = takeQueued();
    QCOMPARE(queued.last(), QStringLiteral("5 470 500")); // back to the last pan point
    theShell.setActionOption(gesture, QStringLiteral("momentum"), QVariant());
}

void TestScreenZoom::tenEchoesEndThePan()
{
    const QString gesture = QStringLiteral("two finger drag");
    theShell.setActionOption(gesture, QStringLiteral("momentum"), true);
    startPan(gesture, {500, 500});
    panScreenStep(gesture, 2, {400, 500});
    panScreenStep(gesture, 4, {400, 500});
    QVERIFY(isScreenPanActive());
    MessageLog log;
    notePanMoveEcho(999, 499, 600, 300);      // recorded with count 0
    notePanMoveEcho(999, 499, 601, 300);      // moved: the table empties
    notePanMoveEcho(999, 499, 601, 300);      // recorded again
    for (int echo = 0; echo < 9; ++echo)
        notePanMoveEcho(999, 499, 601, 300);
    QVERIFY(isScreenPanActive());
    notePanMoveEcho(999, 499, 601, 300);      // the tenth at the same point
    QVERIFY(!isScreenPanActive());
    QCOMPARE(log.count(QStringLiteral("Detected pan movement stopped")), 1);
    QCOMPARE(takeQueued().last(), QStringLiteral("5 400 500"));
    theShell.setActionOption(gesture, QStringLiteral("momentum"), QVariant());
}

void TestScreenZoom::thePanMoveTag()
{
    const quint64 tag = panEventTag(-3, 5);
    QCOMPARE((tag >> 16) & 0xFFFF, quint64(0xFFFD));
    QCOMPARE(tag & 0xFFFF, quint64(0x0005));
    QVERIFY(isPanMoveTag(tag));
    QVERIFY(!isPanMoveTag(appEventTag(kLandingProbe)));
    int x = 0, y = 0;
    decodePanMoveTag(tag, &x, &y);
    QCOMPARE(QPoint(x, y), QPoint(-3, 5));
    // Posted at the anchor with the deltas and the tag of the anchor.
    postPanMouseMove(4, -2, {-3, 5});
    const QuartzEvent move = theInput.quartzEvents().last();
    QCOMPARE(move.integerField(QuartzEvent::MouseEventDeltaX), 4);
    QCOMPARE(move.integerField(QuartzEvent::MouseEventDeltaY), -2);
    QCOMPARE(quint64(move.integerField(QuartzEvent::EventSourceUserData)), tag);
    const int before = theInput.quartzEvents().size();
    postPanMouseMove(1, 1, kNullVector);
    QCOMPARE(theInput.quartzEvents().size(), before);
}

// With the desktop's magnifier the zoom and the pan go to it, its factor is the zoom's, and no
// HID zoom event, probe or move back is posted.
void TestScreenZoom::aDesktopMagnifierZoomsAndPans()
{
    FakeScreenMagnifier magnifier;
    ScopedPlatformFake<ScreenMagnifier> magnifierGuard{&magnifier};
    ScreenZoomSettings::setInstance(nullptr);
    initializeScreenZoomTracking();
    QVERIFY(canPerformScreenZoom());
    QVERIFY(canPerformScreenPanning());
    const int hidBefore = theInput.hidEvents().size();
    const int quartzBefore = theInput.quartzEvents().size();

    // 1004 and 504 steps past the acceleration curve's knee: about twice the size, then back a third.
    postScreenZoomEvent(1.0, {500, 500});
    postScreenZoomEvent(-0.5, {500, 500});
    QCOMPARE(magnifier.ratios.size(), 2);
    QVERIFY(std::fabs(magnifier.ratios.at(0) - std::exp2(1.004)) < 1e-9);
    QVERIFY(std::fabs(magnifier.ratios.at(1) - std::exp2(-0.504)) < 1e-9);
    QCOMPARE(screenZoomFactor(), magnifier.factor());
    startZoomScaleProbe({500, 500});
    QCOMPARE(screenZoomFactor(), magnifier.factor());

    const QString gesture = QStringLiteral("two finger drag");
    theShell.setActionOption(gesture, QStringLiteral("scroll direction natural"), true);
    panScreenStep(gesture, 1, {500, 500});
    panScreenStep(gesture, 2, {530, 490});
    advanceScreenPan();
    panScreenStep(gesture, 4, {530, 490});
    takeQueued(); // runs the records
    QCOMPARE(magnifier.pans, QList<QPoint>{QPoint(-30, 10)}); // the area moves against the fingers
    QVERIFY(!isScreenPanActive());
    QCOMPARE(theInput.hidEvents().size(), hidBefore);
    QCOMPARE(theInput.quartzEvents().size(), quartzBefore); // no probe, no pan move, no move back
    theShell.setActionOption(gesture, QStringLiteral("scroll direction natural"), QVariant());
    ScreenZoomSettings::setInstance(&theSettings);
}

QTEST_GUILESS_MAIN(TestScreenZoom)
#include "tst_screenzoom.moc"
