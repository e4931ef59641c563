// How the recogniser tells motions apart: the scores of its motion rules, the threshold that
// scores must reach, drags, swipe directions and edges, and the tie that chooses nothing. The
// screen is square (1025 pixels, 200 mm a side), so that pixel distances come out exact.

#include "vorn-gestures/recognition/geometry.h"
#include "vorn-gestures/recognition/motionscores.h"

#include "fakegestureshell.h"
#include "touchsequence.h"

#include <QtTest>

#include <cmath>

Q_DECLARE_METATYPE(Vector2D)
Q_DECLARE_METATYPE(QVector<Vector2D>)

namespace {
const QRect kScreen(0, 0, 1025, 1025);
const double kSideMm = 200;
const double kPixel = 1.0 / 1024; // one pixel in normalised units

std::unique_ptr<GestureRecorder> squareRecorder(const RecogniserSettings& settings = RecogniserSettings())
{
    return std::make_unique<GestureRecorder>(settings, kScreen, kSideMm, kSideMm);
}

// Two fingers going down at a and b and then moving in turns, each by its step every 10 ms
// (the second 5 ms after the first).
QVector<TouchReport> twoFingers(QPointF a, QPointF stepA, QPointF b, QPointF stepB, int steps)
{
    QVector<TouchReport> reports{{1, HXStylusDown, a.x(), a.y(), -1, 0}, {2, HXStylusDown, b.x(), b.y(), -1, 1}};
    for (int i = 1; i <= steps; ++i) {
        const QPointF pa = a + stepA * i, pb = b + stepB * i;
        reports.append({1, HXStylusMoved, pa.x(), pa.y(), -1, 10.0 * i});
        reports.append({2, HXStylusMoved, pb.x(), pb.y(), -1, 10.0 * i + 5});
    }
    return reports;
}

// One finger going down at from and moving by its steps, one report every 5 ms.
QVector<TouchReport> oneFinger(QPointF from, const QVector<QPointF>& steps)
{
    QVector<TouchReport> reports{{1, HXStylusDown, from.x(), from.y(), -1, 0}};
    QPointF at = from;
    for (int i = 0; i < steps.size(); ++i) {
        at += steps[i];
        reports.append({1, HXStylusMoved, at.x(), at.y(), -1, 5.0 * (i + 1)});
    }
    return reports;
}

QVector<QPointF> repeated(QPointF step, int times)
{
    return QVector<QPointF>(times, step);
}

const ReportedGesture* firstBegun(const GestureRecorder& recorder)
{
    for (const ReportedGesture& gesture : recorder.reports()) {
        if (gesture.state == HXGestureStateBegan)
            return &gesture;
    }
    return nullptr;
}
}

class TestGestureMotion : public QObject
{
    Q_OBJECT
private slots:
    void twoFingerScores_data();
    void twoFingerScores();
    void manyFingerScores_data();
    void manyFingerScores();
    void threshold_data();
    void threshold();
    void twoFingerGestures_data();
    void twoFingerGestures();
    void aDisplayOfUnknownSizeStillMoves_data();
    void aDisplayOfUnknownSizeStillMoves();
    void squeezeAndSplay();
    void dragThreshold_data();
    void dragThreshold();
    void secondFingerEndsDrag();
    void swipeDirectionHolds_data();
    void swipeDirectionHolds();
    void swipeEdge_data();
    void swipeEdge();
    void tieChoosesNothing_data();
    void tieChoosesNothing();

private:
    FakeGestureShell theShell;
};

void TestGestureMotion::twoFingerScores_data()
{
    // The first finger is right of the second: the axis points along +x.
    QTest::addColumn<Vector2D>("delta1");
    QTest::addColumn<Vector2D>("delta2");
    QTest::addColumn<double>("pinch");
    QTest::addColumn<double>("rotate");
    QTest::addColumn<double>("drag");
    QTest::newRow("apart along their line") << Vector2D{1, 0} << Vector2D{-1, 0} << 1.0 << -1.0 << -1.0;
    QTest::newRow("together along their line") << Vector2D{-1, 0} << Vector2D{1, 0} << 1.0 << -1.0 << -1.0;
    QTest::newRow("the same way across the line") << Vector2D{0, 1} << Vector2D{0, 1} << -1.0 << -1.0 << 1.0;
    QTest::newRow("opposite ways across the line") << Vector2D{0, 1} << Vector2D{0, -1} << -1.0 << 1.0 << -1.0;
    QTest::newRow("one finger along the line") << Vector2D{1, 0} << kZeroVector << 0.5 << -1.0 << 0.0;
    QTest::newRow("one finger across the line") << kZeroVector << Vector2D{0, 1} << -1.0 << 0.5 << 0.0;
    QTest::newRow("neither moves") << kZeroVector << kZeroVector << 0.0 << 0.0 << 0.0;
}

void TestGestureMotion::twoFingerScores()
{
    QFETCH(Vector2D, delta1);
    QFETCH(Vector2D, delta2);
    QFETCH(double, pinch);
    QFETCH(double, rotate);
    QFETCH(double, drag);
    const Vector2D axis{1, 0};
    QCOMPARE(pinchAndSpreadScore(axis, delta1, delta2), pinch);
    QCOMPARE(rotateScore(axis, delta1, delta2), rotate);
    QCOMPARE(twoFingerDragScore(delta1, delta2), drag);
}

void TestGestureMotion::manyFingerScores_data()
{
    QTest::addColumn<QVector<Vector2D>>("deltas");
    QTest::addColumn<double>("drag");
    QTest::addColumn<double>("squeeze");
    const auto at = [](double degrees) {
        return Vector2D{std::cos(degrees * M_PI / 180), std::sin(degrees * M_PI / 180)} * 0.01;
    };
    QTest::newRow("three the same way") << QVector<Vector2D>{at(0), at(0), at(0)} << 1.0 << -1.0;
    QTest::newRow("spread over 30 degrees") << QVector<Vector2D>{at(0), at(15), at(30)} << 0.5 << -1.0;
    // For the squeeze a pair counts from 30 degrees on: 50 adds 20/150.
    QTest::newRow("spread over 50 degrees") << QVector<Vector2D>{at(0), at(25), at(50)} << -0.5 << -1 + 20.0 / 150;
    QTest::newRow("toward a centre, 120 degrees apart") << QVector<Vector2D>{at(90), at(210), at(330)} << -1.0 << 0.8;
    // A still finger has no direction: 90 degrees to the last one, which moves.
    QTest::newRow("one does not move") << QVector<Vector2D>{at(0), kZeroVector, at(0)} << 0.0 << -0.6;
    QTest::newRow("four toward a centre") << QVector<Vector2D>{at(0), at(90), at(180), at(270)} << -1.0 << 1.0;
}

void TestGestureMotion::manyFingerScores()
{
    QFETCH(QVector<Vector2D>, deltas);
    QFETCH(double, drag);
    QFETCH(double, squeeze);
    QVERIFY(std::fabs(multiFingerDragScore(deltas) - drag) < 1e-9);
    QVERIFY(std::fabs(squeezeAndSplayScore(deltas, {kSideMm, kSideMm}) - squeeze) < 1e-9);
    // Motion below 0.05 mm does not count for the squeeze.
    QVector<Vector2D> tiny;
    for (const Vector2D& delta : deltas)
        tiny.append(delta * 0.002);
    QCOMPARE(squeezeAndSplayScore(tiny, {kSideMm, kSideMm}), -1.0);
}

void TestGestureMotion::threshold_data()
{
    QTest::addColumn<int>("sensitivity");
    QTest::addColumn<int>("updates");
    // The threshold is sensitivity / 25 * 40 + 1.5; fingers moving more than 0.5 mm an update
    // weigh 2, so a score of 1 adds 4 an update.
    QTest::newRow("8: 14.3, the fourth update") << 8 << 4;
    QTest::newRow("0 is taken as 1: 3.1, the first") << 0 << 1;
    QTest::newRow("25: 41.5, the eleventh") << 25 << 11;
}

void TestGestureMotion::threshold()
{
    QFETCH(int, sensitivity);
    QFETCH(int, updates);
    RecogniserSettings settings;
    settings.sensitivity = sensitivity;
    auto recorder = squareRecorder(settings);
    // Side by side, moving up together: Two Finger Drag scores 1 once both fingers have moved.
    recorder->play(twoFingers({0.6, 0.5}, {0, -0.01}, {0.4, 0.5}, {0, -0.01}, 12));
    const ReportedGesture* begun = firstBegun(*recorder);
    QVERIFY(begun);
    QCOMPARE(begun->type, HXGestureTwoFingerDrag);
    // After the two touch-downs and the first finger's first move (one finger moving scores 0),
    // from 15 ms on both fingers have moved.
    int bothMoving = 0;
    for (const ReportedGesture& update : recorder->updates()) {
        if (update.time >= 15)
            ++bothMoving;
        if (update.state == HXGestureStateBegan)
            break;
    }
    QCOMPARE(bothMoving, updates);
}

void TestGestureMotion::twoFingerGestures_data()
{
    QTest::addColumn<QPointF>("step1"); // of the finger at (0.6, 0.5)
    QTest::addColumn<QPointF>("step2"); // of the finger at (0.4, 0.5)
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("sign"); // of the record's scale (pinch), rotation (rotate) or swipe direction
    QTest::newRow("spread") << QPointF(0.006, 0) << QPointF(-0.006, 0) << int(HXGesturePinchAndSpread) << 1;
    QTest::newRow("pinch") << QPointF(-0.006, 0) << QPointF(0.006, 0) << int(HXGesturePinchAndSpread) << -1;
    QTest::newRow("turning anti-clockwise on the screen") << QPointF(0, -0.006) << QPointF(0, 0.006) << int(HXGestureRotate)
                                                          << 1;
    QTest::newRow("turning clockwise") << QPointF(0, 0.006) << QPointF(0, -0.006) << int(HXGestureRotate) << -1;
    QTest::newRow("both up: a swipe up") << QPointF(0, -0.006) << QPointF(0, -0.006) << int(HXGestureTwoFingerDrag) << 3;
    QTest::newRow("both left: a swipe left") << QPointF(-0.006, 0) << QPointF(-0.006, 0) << int(HXGestureTwoFingerDrag) << 1;
}

void TestGestureMotion::twoFingerGestures()
{
    QFETCH(QPointF, step1);
    QFETCH(QPointF, step2);
    QFETCH(int, type);
    QFETCH(int, sign);
    auto recorder = squareRecorder();
    recorder->play(twoFingers({0.6, 0.5}, step1, {0.4, 0.5}, step2, 12));
    const ReportedGesture* begun = firstBegun(*recorder);
    QVERIFY(begun);
    QCOMPARE(int(begun->type), type);
    const HXGestureData& last = recorder->reports().last().data;
    QCOMPARE(recorder->reports().last().state, HXGestureStateChanged);
    if (type == HXGesturePinchAndSpread) {
        QCOMPARE(int(::sign(last.scaleDelta)), sign);
    } else if (type == HXGestureRotate) {
        QCOMPARE(int(::sign(last.rotationDelta)), sign);
        QCOMPARE(int(::sign(last.rotationTotal)), sign);
    } else {
        QCOMPARE(last.swipeDirection, sign);
        // The first finger of two is the left one.
        QCOMPARE(last.startPoint1, (Vector2D{0.4, 0.5}));
        QCOMPARE(last.startPoint2, (Vector2D{0.6, 0.5}));
    }
}

void TestGestureMotion::aDisplayOfUnknownSizeStillMoves_data()
{
    QTest::addColumn<double>("widthMm");
    QTest::addColumn<double>("heightMm");
    // As a display list hands them on where the output tells no size.
    QTest::newRow("-1 x -1 mm") << -1.0 << -1.0;
    QTest::newRow("0 x 0 mm") << 0.0 << 0.0;
    QTest::newRow("a width only") << 300.0 << 0.0;
}

// A fast two-finger drag up (0.15 of the screen in 120 ms) on a display whose size is unknown:
// its pixels stand in for millimetres, so it is a drag, not a Two Finger Tap.
void TestGestureMotion::aDisplayOfUnknownSizeStillMoves()
{
    QFETCH(double, widthMm);
    QFETCH(double, heightMm);
    GestureRecorder recorder(RecogniserSettings(), kScreen, widthMm, heightMm);
    QVector<TouchReport> reports = twoFingers({0.6, 0.6}, {0, -0.0125}, {0.4, 0.6}, {0, -0.0125}, 12);
    reports.append({1, HXStylusUp, 0.6, 0.45, -1, 125});
    reports.append({2, HXStylusUp, 0.4, 0.45, -1, 126});
    recorder.play(reports);
    recorder.advanceTo(2000);
    const ReportedGesture* begun = firstBegun(recorder);
    QVERIFY2(begun, qPrintable(recorder.summary()));
    QCOMPARE(int(begun->type), int(HXGestureTwoFingerDrag));
    QVERIFY2(!recorder.summary().contains("Two Finger Tap"), qPrintable(recorder.summary()));
}

void TestGestureMotion::squeezeAndSplay()
{
    // Three fingers closing on their centre: Squeeze and Splay, its scale going down.
    auto recorder = squareRecorder();
    const QPointF centre(0.5, 0.5);
    QVector<QVector<TouchReport>> fingers;
    for (int i = 0; i < 3; ++i) {
        const double angle = (90 + 120 * i) * M_PI / 180;
        const QPointF from = centre + QPointF(std::cos(angle), std::sin(angle)) * 0.2;
        fingers.append(touches::stroke(i + 1, from, centre + (from - centre) * 0.4, i, 200 + i, 20, false));
    }
    recorder->play(touches::merged(fingers));
    const ReportedGesture* begun = firstBegun(*recorder);
    QVERIFY(begun);
    QCOMPARE(begun->type, HXGestureSqueezeAndSplay);
    QVERIFY(recorder->reports().last().data.scaleDelta < 0);
}

void TestGestureMotion::dragThreshold_data()
{
    QTest::addColumn<double>("pixels");
    QTest::addColumn<bool>("drag");
    QTest::newRow("10 pixels with the threshold 10: no Drag") << 10.0 << false;
    QTest::newRow("10.5 pixels: Drag at once") << 10.5 << true;
}

void TestGestureMotion::dragThreshold()
{
    QFETCH(double, pixels);
    QFETCH(bool, drag);
    auto recorder = squareRecorder();
    recorder->play(oneFinger({0.5, 0.5}, {{pixels * kPixel, 0}}));
    QCOMPARE(recorder->summary(), drag ? QStringLiteral("Drag 1") : QString());
}

void TestGestureMotion::secondFingerEndsDrag()
{
    auto recorder = squareRecorder();
    QVector<TouchReport> reports = oneFinger({0.5, 0.5}, repeated({-0.02, 0}, 6));
    reports.append({2, HXStylusDown, 0.7, 0.5, -1, 35});
    // Both fingers then move together; the sequence began with a Drag, so nothing new is chosen.
    for (int i = 1; i <= 10; ++i) {
        reports.append({1, HXStylusMoved, 0.38 - 0.02 * i, 0.5, -1, 35.0 + 5 * i});
        reports.append({2, HXStylusMoved, 0.7 - 0.02 * i, 0.5, -1, 37.0 + 5 * i});
    }
    recorder->play(reports);
    QCOMPARE(recorder->summary(), QStringLiteral("Drag 1, Drag 2, Drag 3"));
    QCOMPARE(recorder->reports().last().time, 35.0);
}

void TestGestureMotion::swipeDirectionHolds_data()
{
    QTest::addColumn<double>("factor");
    QTest::addColumn<double>("firstLeft");
    QTest::addColumn<double>("firstRight");
    // The drag starts at 5 ms and turns at 65 ms; a direction counts once it has held longer
    // than factor * 20 ms.
    QTest::newRow("factor 1") << 1.0 << 30.0 << 90.0;
    QTest::newRow("factor 2") << 2.0 << 50.0 << 110.0;
}

void TestGestureMotion::swipeDirectionHolds()
{
    QFETCH(double, factor);
    QFETCH(double, firstLeft);
    QFETCH(double, firstRight);
    RecogniserSettings settings;
    settings.swipeThresholdFactor = factor;
    auto recorder = squareRecorder(settings);
    recorder->play(oneFinger({0.5, 0.5}, repeated({-0.02, 0}, 12) + repeated({0.02, 0}, 12)));
    double left = -1, right = -1;
    for (const ReportedGesture& update : recorder->updates().mid(1)) {
        QCOMPARE(update.type, HXGestureDrag);
        const int direction = update.data.swipeDirection;
        if (direction == _SwipeDirectionLeft && left < 0)
            left = update.time;
        if (direction == _SwipeDirectionRight && right < 0)
            right = update.time;
        if (update.time >= 65 && update.time < firstRight)
            QCOMPARE(direction, int(_SwipeDirectionNone)); // the turn starts the time again
        if (update.time == 5) // the update that began the drag
            QCOMPARE(direction, int(_SwipeDirectionNone));
    }
    QCOMPARE(left, firstLeft);
    QCOMPARE(right, firstRight);
}

void TestGestureMotion::swipeEdge_data()
{
    QTest::addColumn<QPointF>("start");
    QTest::addColumn<QPointF>("step");
    QTest::addColumn<int>("edge");
    QTest::newRow("left, 10 mm from the right edge") << QPointF(0.95, 0.5) << QPointF(-0.02, 0) << 2;
    QTest::newRow("left, 20 mm from the right edge") << QPointF(0.9, 0.5) << QPointF(-0.02, 0) << 0;
    QTest::newRow("right, 10 mm from the left edge") << QPointF(0.05, 0.5) << QPointF(0.02, 0) << 1;
    QTest::newRow("left, near the left edge") << QPointF(0.05, 0.5) << QPointF(-0.02, 0) << 0;
    QTest::newRow("up, 15 mm from the bottom") << QPointF(0.5, 0.925) << QPointF(0, -0.02) << 4;
    QTest::newRow("down, 12 mm from the top") << QPointF(0.5, 0.06) << QPointF(0, 0.02) << 3;
}

void TestGestureMotion::swipeEdge()
{
    QFETCH(QPointF, start);
    QFETCH(QPointF, step);
    QFETCH(int, edge);
    auto recorder = squareRecorder();
    recorder->play(oneFinger(start, repeated(step, 2)));
    QCOMPARE(recorder->reports().size(), 2);
    for (const ReportedGesture& gesture : recorder->reports())
        QCOMPARE(gesture.data.swipeEdge, edge);
}

void TestGestureMotion::tieChoosesNothing_data()
{
    QTest::addColumn<int>("delay");
    QTest::addColumn<QString>("expected");
    // Two fingers spiralling apart at 41 degrees to the line between them score about the same
    // for Pinch and Spread and for Rotate. Held back by a detection delay, both pass before the
    // delay is over: undecided, and it stays so.
    QTest::newRow("held back: both pass at once") << 300 << "";
    QTest::newRow("no delay: the faster one wins") << 0 << "Pinch and Spread 1, Pinch and Spread 2";
}

void TestGestureMotion::tieChoosesNothing()
{
    QFETCH(int, delay);
    QFETCH(QString, expected);
    RecogniserSettings settings;
    settings.detectionDelay = delay;
    auto recorder = squareRecorder(settings);
    const double growth = 1 / std::tan(41 * M_PI / 180); // a spiral keeps its angle to the radius
    QVector<TouchReport> reports;
    for (int i = 0; i <= 60; ++i) {
        const double phi = 0.02 * i;
        const double r = 0.1 * std::exp(growth * phi);
        const QPointF offset(r * std::cos(phi), r * std::sin(phi));
        const qint32 state = i == 0 ? HXStylusDown : HXStylusMoved;
        reports.append({1, state, 0.5 + offset.x(), 0.5 + offset.y(), -1, 10.0 * i});
        reports.append({2, state, 0.5 - offset.x(), 0.5 - offset.y(), -1, 10.0 * i + 5});
    }
    recorder->play(reports);
    QCOMPARE(recorder->summary(), expected);
}

QTEST_GUILESS_MAIN(TestGestureMotion)
#include "tst_gesturemotion.moc"
