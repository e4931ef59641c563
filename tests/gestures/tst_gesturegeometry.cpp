// The gestures app's vector arithmetic, geometry helpers, motion histories and screen geometry.

#include "vorn-gestures/recognition/geometry.h"
#include "vorn-gestures/recognition/motionhistory.h"
#include "vorn-gestures/recognition/screengeometry.h"

#include "platformfakes.h"

#include <QtTest>

#include <cmath>

Q_DECLARE_METATYPE(Vector2D)

char* toString(const Vector2D& v)
{
    return QTest::toString(QStringLiteral("(%1, %2%3)").arg(v.x).arg(v.y).arg(v.null ? ", null" : ""));
}

namespace {
bool near(const Vector2D& a, const Vector2D& b)
{
    return std::fabs(a.x - b.x) < 1e-12 && std::fabs(a.y - b.y) < 1e-12 && a.null == b.null;
}
}

class TestGestureGeometry : public QObject
{
    Q_OBJECT
private slots:
    void angleDifference_data();
    void angleDifference();
    void vectorOperations();
    void normalizedInRange_data();
    void normalizedInRange();
    void sorting();
    void areasAndCurves();
    void historyWindow();
    void historyVelocity_data();
    void historyVelocity();
    void historyAverages();
    void screenIndexForRect();
    void farthestScreenCorner_data();
    void farthestScreenCorner();
};

void TestGestureGeometry::angleDifference_data()
{
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<double>("difference");
    QTest::newRow("190 - 0 wraps to -170") << 190.0 << 0.0 << -170.0;
    QTest::newRow("-540 - 0 stops at -180") << -540.0 << 0.0 << -180.0;
    QTest::newRow("180 stays") << 180.0 << 0.0 << 180.0;
    QTest::newRow("0 - 190 wraps to 170") << 0.0 << 190.0 << 170.0;
    QTest::newRow("two turns and a bit") << 725.0 << 0.0 << 5.0;
    QTest::newRow("plain") << 10.0 << 30.0 << -20.0;
}

void TestGestureGeometry::angleDifference()
{
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(double, difference);
    QCOMPARE(::angleDifference(a, b), difference);
}

void TestGestureGeometry::vectorOperations()
{
    // A zero vector has no direction: 90 degrees to anything.
    QCOMPARE((Vector2D{0, 0}.angleTo({3, 4})), 90.0);
    QCOMPARE((Vector2D{1, 0}.angleTo({-2, 0})), 180.0);
    QCOMPARE((Vector2D{0, 0}.normalized()), kZeroVector);
    // Null and non-null never compare equal, two nulls always do.
    QVERIFY(kNullVector != kZeroVector);
    QVERIFY((Vector2D{5, 5, true} == kNullVector));
    // Sums and products keep the left operand's null flag.
    QVERIFY((kNullVector + Vector2D{1, 1}).isNull());
    QVERIFY(!(Vector2D{1, 1} + kNullVector).isNull());
    QVERIFY((kNullVector * 2.0).isNull());
    // Rounding halves away from zero, truncation toward zero, and neither is null.
    QCOMPARE((Vector2D{2.5, -2.5, true}.rounded()), (Vector2D{3, -3}));
    QCOMPARE((Vector2D{1.7, -1.7}.toPoint()), QPoint(1, -1));
    const Vector2D quarter = Vector2D{1, 0}.rotated(M_PI / 2);
    QVERIFY(std::fabs(quarter.x) < 1e-12 && std::fabs(quarter.y - 1) < 1e-12);
    QCOMPARE((Vector2D{0, -1}.angleDegrees()), -90.0);
    QCOMPARE(meanVector({}), kZeroVector);
    QCOMPARE(maxPairwiseAngle({{1, 0}}), 0.0);
    QCOMPARE(maxPairwiseAngle({{1, 0}, {0, 1}, {-1, 0}}), 180.0);
    QVERIFY(anyZeroLength({{1, 0}, {0, 0}}));
    QCOMPARE(cappedByLength({30, 40}, 10), (Vector2D{0.6, 0.8}));
    QCOMPARE(cappedByLength({3, 4}, 10), (Vector2D{0.3, 0.4}));
    QCOMPARE(scaledVectorAboveThreshold(2, 5, {1, 1}), kZeroVector);
    QCOMPARE(scaledVectorAboveThreshold(2, 2, {1, 1}), (Vector2D{2, 2}));
}

void TestGestureGeometry::normalizedInRange_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<qint64>("min");
    QTest::addColumn<qint64>("max");
    QTest::addColumn<double>("normalized");
    QTest::newRow("below the minimum") << qint64(-5) << qint64(0) << qint64(1000) << 0.0;
    QTest::newRow("above the maximum") << qint64(4000) << qint64(0) << qint64(1000) << 1.0;
    QTest::newRow("between") << qint64(300) << qint64(100) << qint64(500) << 0.5;
    // A device whose MinPressure is not below its MaxPressure: no NaN for the force rules to read.
    QTest::newRow("empty range, at max") << qint64(700) << qint64(700) << qint64(700) << 1.0;
    QTest::newRow("empty range, below") << qint64(699) << qint64(700) << qint64(700) << 0.0;
    QTest::newRow("reversed range, above max") << qint64(600) << qint64(900) << qint64(500) << 1.0;
    QTest::newRow("reversed range, below max") << qint64(400) << qint64(900) << qint64(500) << 0.0;
}

void TestGestureGeometry::normalizedInRange()
{
    QFETCH(qint64, value);
    QFETCH(qint64, min);
    QFETCH(qint64, max);
    QFETCH(double, normalized);
    QCOMPARE(::normalizedInRange(value, min, max), normalized);
}

void TestGestureGeometry::sorting()
{
    // On equal x the second point is the left one.
    const auto [left, right] = sortTwoByX({{0.5, 0.1}, {0.5, 0.9}});
    QCOMPARE(left, (Vector2D{0.5, 0.9}));
    QCOMPARE(right, (Vector2D{0.5, 0.1}));
    const auto [left2, right2] = sortTwoByX({{0.2, 0}, {0.7, 0}});
    QCOMPARE(left2.x, 0.2);
    QCOMPARE(right2.x, 0.7);
    const QVector<Vector2D> three = sortThreeByX({{0.9, 0}, {0.1, 1}, {0.5, 2}});
    QCOMPARE(three, (QVector<Vector2D>{{0.1, 1}, {0.5, 2}, {0.9, 0}}));
    QCOMPARE(distanceSquaredToRect({15, 5}, QRectF(0, 0, 10, 10)), 25.0);
    QCOMPARE(distanceSquaredToRect({5, 5}, QRectF(0, 0, 10, 10)), 0.0);
}

void TestGestureGeometry::areasAndCurves()
{
    QCOMPARE(triangleArea({0, 0}, {4, 0}, {0, 3}), 6.0);
    QCOMPARE(quadrilateralArea({0, 0}, {1, 0}, {1, 1}, {0, 1}), 1.0);
    // Exponent 2, gain 4: the knee is at 4, where both pieces meet.
    QCOMPARE(applyAccelerationCurve(4, 2, 4), 8.0);
    QCOMPARE(applyAccelerationCurve(1, 2, 4), 4.0);
    QCOMPARE(applyAccelerationCurve(9, 2, 4), 13.0);
    QCOMPARE(applyAccelerationCurve(-1, 2, 4), 0.0);
    QCOMPARE(applyAccelerationCurve(1, 2, 0), 0.0);
    QCOMPARE(mapToRange(15, 10, 20, 0, -2), -1.0);
    QCOMPARE(mapToRange(30, 10, 20, 0, 1), 2.0);
    QCOMPARE(sign(-0.5f), -1);
    QCOMPARE(sign(0.0), 0.0);
    QCOMPARE(::clamp(7, 0, 5), 5);
}

void TestGestureGeometry::historyWindow()
{
    MotionHistory history(2000);
    history.addSample({0, 0}, 0);
    QCOMPARE(history.addSample({1, 0}, 2000), 2000.0);
    QCOMPARE(history.size(), 2); // exactly the window old: kept
    MotionHistory older(2000);
    older.addSample({0, 0}, 0);
    QCOMPARE(older.addSample({1, 0}, 2000.5), 0.0);
    QCOMPARE(older.size(), 1); // half a millisecond more: dropped
    QCOMPARE(MotionHistory().timeSpan(), 0.0);
    history.keepNewest();
    QCOMPARE(history.size(), 1);
    QCOMPARE(history.averageValue(25), (Vector2D{1, 0}));
}

void TestGestureGeometry::historyVelocity_data()
{
    QTest::addColumn<QVector<double>>("times");
    QTest::addColumn<Vector2D>("velocity");
    // Positions are x = time, so a velocity over a span shows which sample it was taken from by
    // being 1 along x, and a missing one by being zero.
    QTest::newRow("3 ms apart: the sample 6 ms old, not the neighbour") << QVector<double>{0, 3, 6, 9}
                                                                        << Vector2D{1, 0};
    QTest::newRow("only samples younger than 5 ms") << QVector<double>{5, 7, 9} << kZeroVector;
    QTest::newRow("one sample") << QVector<double>{9} << kZeroVector;
}

void TestGestureGeometry::historyVelocity()
{
    QFETCH(QVector<double>, times);
    QFETCH(Vector2D, velocity);
    MotionHistory history(2000);
    for (double t : times)
        history.addSample({t * (t == 6 ? 5 : 1), 0}, t); // the neighbour is off the line
    QCOMPARE(history.velocity(5), velocity);
}

void TestGestureGeometry::historyAverages()
{
    MotionHistory history(2000);
    QCOMPARE(history.averageValue(25), kZeroVector);
    QCOMPARE(history.largestValue(25), kZeroVector);
    history.addSample({0, 4}, 0);  // 30 ms old at the end: outside a 25 ms span
    history.addSample({3, 0}, 10); // as long as the newest; older, so it wins
    history.addSample({0, 1}, 20);
    history.addSample({0, 3}, 30);
    QCOMPARE(history.averageValue(25), (Vector2D{1, 4.0 / 3}));
    QCOMPARE(history.largestValue(25), (Vector2D{3, 0}));
    // Segments of more than 5 ms back from the newest: (0,3)-(0,1) over 10 ms, (0,1)-(3,0) over 10;
    // the walk stops at the sample older than 25 ms. With 15 ms only the first segment counts.
    QVERIFY(near(history.averageVelocity(5, 25), {-0.15, 0.15}));
    QVERIFY(near(history.averageVelocity(5, 15), {0, 0.2}));
    QCOMPARE(MotionHistory().averageVelocity(5, 100), kZeroVector);
}

void TestGestureGeometry::screenIndexForRect()
{
    QList<DisplayInfo> screens{DisplayInfo(), DisplayInfo()};
    screens[0].geometry = QRect(0, 0, 1920, 1080);
    screens[1].geometry = QRect(1920, 0, 1280, 1024);
    QCOMPARE(::screenIndexForRect(screens, QRect(1920, 0, 1280, 1024)), 1);
    QTest::ignoreMessage(QtWarningMsg,
                         "Warning: couldn't determine the display's physical size. Gestures may not work as expected!");
    QCOMPARE(::screenIndexForRect(screens, QRect(1920, 0, 1280, 1023)), 0);
}

void TestGestureGeometry::farthestScreenCorner_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QPoint>("corner");
    QTest::newRow("near the top left of the first screen") << QPoint(10, 20) << QPoint(100, 100);
    QTest::newRow("the centre: all equal, top left first") << QPoint(50, 50) << QPoint(0, 0);
    QTest::newRow("on the second screen") << QPoint(150, 10) << QPoint(300, 200);
    QTest::newRow("off every screen: the nearest one") << QPoint(120, 300) << QPoint(300, 0);
}

void TestGestureGeometry::farthestScreenCorner()
{
    QFETCH(QPoint, point);
    QFETCH(QPoint, corner);
    FakeDisplayList desktop;
    desktop.list.append(DisplayInfo());
    desktop.list.append(DisplayInfo());
    desktop.list[0].geometry = QRect(0, 0, 101, 101);
    desktop.list[1].geometry = QRect(101, 0, 200, 201);
    ScopedPlatformFake<DisplayList> fake(&desktop);
    QCOMPARE(farthestScreenCornerFromPoint(point), corner);
}

QTEST_GUILESS_MAIN(TestGestureGeometry)
#include "tst_gesturegeometry.moc"
