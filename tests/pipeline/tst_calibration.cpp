// The arithmetic of calibration: the 2 to 25 point transform, the preparation of the points
// (rotation at calibration time, transposed axes, ideal points), segment maps and the single
// coordinate system, edge adjustment, and the de-glitch and low-pass filters.
//
// The calibrations are measured from simulated screens: raw = f(target) for an affine screen
// and for a bowed one (its edges curve by 20 to 25 raw units), so the corners and the centre
// have known round targets.

#include "vorn/pipeline/calibrationlattice.h"
#include "vorn/pipeline/calibrationpoints.h"
#include "vorn/pipeline/calibrationtransform.h"
#include "vorn/pipeline/deglitchfilter.h"
#include "vorn/pipeline/edgeadjustment.h"
#include "vorn/pipeline/lowpassfilter.h"
#include "vorn/pipeline/segmentmap.h"

#include "testframework.h"

#include <QtTest>

#include <vector>

namespace {
struct Probe
{
    RawPoint raw;
    CalibratedPoint exact; // what the integer formulas give
    bool hasTarget;
    CalibratedPoint target; // the round target the simulated screen was measured at
};

struct Case
{
    const char* name;
    int margin;
    std::vector<RawPoint> points;
    std::vector<Probe> probes;
};

Probe On(RawPoint raw, CalibratedPoint exact, CalibratedPoint target)
{
    return {raw, exact, true, target};
}

Probe Between(RawPoint raw, CalibratedPoint exact)
{
    return {raw, exact, false, {}};
}

// The corners, the centre and two points between targets of each calibration.
const std::vector<Case>& Cases()
{
    static const std::vector<Case> cases = {
        {"4 points, margin 10", 10, {{576, 654}, {624, 3454}, {3536, 686}, {3584, 3486}},
         {On({576, 654}, {6553, 6553}, {6553, 6553}), On({624, 3454}, {6553, 58982}, {6553, 58982}),
          On({3536, 686}, {58982, 6553}, {58982, 6553}), On({3584, 3486}, {58982, 58982}, {58982, 58982}),
          On({2080, 2070}, {32761, 32773}, {32767, 32767}), Between({1370, 2716}, {19983, 45013}),
          Between({3034, 971}, {49994, 12007})}},
        {"9 points", 0,
         {{200, 300}, {255, 2050}, {260, 3800}, {2050, 340}, {2105, 2090}, {2110, 3840}, {3900, 340}, {3955, 2090},
          {3960, 3840}},
         {On({200, 300}, {0, 0}, {0, 0}), On({260, 3800}, {0, 65535}, {0, 65535}),
          On({3900, 340}, {65535, 0}, {65535, 0}), On({3960, 3840}, {65535, 65535}, {65535, 65535}),
          On({2105, 2090}, {32743, 32743}, {32767, 32767}), Between({1391, 2732}, {20068, 45066}),
          Between({3048, 985}, {50059, 12082})}},
        {"9 points, raw x reversed, margin 5", 5,
         {{3718, 477}, {3735, 2052}, {3718, 3627}, {2053, 490}, {2070, 2065}, {2053, 3640}, {388, 477}, {405, 2052},
          {388, 3627}},
         {On({3718, 477}, {3276, 3276}, {3276, 3276}), On({3718, 3627}, {3276, 62259}, {3276, 62259}),
          On({388, 477}, {62259, 3276}, {62259, 3276}), On({388, 3627}, {62259, 62259}, {62259, 62259}),
          On({2070, 2065}, {32745, 32745}, {32767, 32767}), Between({2787, 2716}, {19941, 45046}),
          Between({1088, 951}, {49929, 12033})}},
        {"25 points, margin 5", 5,
         {{392, 480},   {420, 1268},  {440, 2055},  {447, 2843},  {446, 3630},  {1224, 501},  {1253, 1289},
          {1272, 2076}, {1280, 2864}, {1278, 3651}, {2057, 515},  {2085, 1302}, {2105, 2090}, {2112, 2878},
          {2111, 3665}, {2889, 519},  {2918, 1307}, {2938, 2094}, {2945, 2882}, {2943, 3669}, {3722, 516},
          {3751, 1304}, {3770, 2091}, {3778, 2879}, {3776, 3666}},
         {On({392, 480}, {3276, 3276}, {3276, 3276}), On({446, 3630}, {3276, 62259}, {3276, 62259}),
          On({3722, 516}, {62259, 3276}, {62259, 3276}), On({3776, 3666}, {62259, 62259}, {62259, 62259}),
          On({2105, 2090}, {32745, 32745}, {32767, 32767}), Between({1391, 2732}, {19984, 45017}),
          Between({3048, 985}, {50001, 11990})}},
    };
    return cases;
}

// The 25 point bowed screen measured without margin.
std::vector<RawPoint> TwentyFiveWithoutMargin()
{
    return {{200, 300},   {233, 1175},  {255, 2050},  {263, 2925},  {260, 3800},  {1125, 324},  {1158, 1199},
            {1180, 2074}, {1188, 2949}, {1185, 3824}, {2050, 340},  {2083, 1215}, {2105, 2090}, {2113, 2965},
            {2110, 3840}, {2975, 344},  {3008, 1219}, {3030, 2094}, {3038, 2969}, {3035, 3844}, {3900, 340},
            {3933, 1215}, {3955, 2090}, {3963, 2965}, {3960, 3840}};
}

CalibratedPoint Map(const std::vector<RawPoint>& points, int margin, RawPoint raw)
{
    CalibrationTransform transform;
    qint64 x = raw.x, y = raw.y;
    transform.TransformUsingLinearInterpolation(x, y, points, margin);
    return {x, y};
}

// Points labelled by their index in x, to follow a permutation.
std::vector<RawPoint> Labelled(int n)
{
    std::vector<RawPoint> points;
    for (int i = 0; i < n; ++i)
        points.push_back({i, 1000 + i});
    return points;
}

std::vector<int> Labels(const std::vector<RawPoint>& points)
{
    std::vector<int> labels;
    for (const RawPoint& point : points)
        labels.push_back(int(point.x));
    return labels;
}
}

Q_DECLARE_METATYPE(std::vector<int>)
Q_DECLARE_METATYPE(CalibratedRect)

class TestCalibration : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { TestFramework::init(); }
    void transformMapsCornersCentresAndBetween_data();
    void transformMapsCornersCentresAndBetween();
    void twentyFivePointsWithoutMarginUseTheNearestSector();
    void otherCountsMapLinearly();
    void degenerateCalibrationsLeaveThePoint();
    void rotationAtCalibrationPermutesTheGrid_data();
    void rotationAtCalibrationPermutesTheGrid();
    void transposedDeviceMapsLikeANormalOne();
    void idealPointsAndTheDegenerateGuard();
    void segmentMaps_data();
    void segmentMaps();
    void singleCoordinateSystem();
    void edgeAdjustmentLearnsAndStretches();
    void edgeExtentsInsideTheInnerSquareAreClamped();
    void deglitchHoldsJumps();
    void lowPassFilter();
};

void TestCalibration::transformMapsCornersCentresAndBetween_data()
{
    QTest::addColumn<int>("index");
    for (size_t i = 0; i < Cases().size(); ++i)
        QTest::newRow(Cases()[i].name) << int(i);
}

void TestCalibration::transformMapsCornersCentresAndBetween()
{
    QFETCH(int, index);
    const Case& c = Cases()[size_t(index)];
    for (const Probe& probe : c.probes) {
        const CalibratedPoint got = Map(c.points, c.margin, probe.raw);
        const QString where = QStringLiteral("raw %1,%2 gave %3,%4").arg(probe.raw.x).arg(probe.raw.y).arg(got.x).arg(got.y);
        QVERIFY2(got.x == probe.exact.x && got.y == probe.exact.y, qPrintable(where));
        if (probe.hasTarget)
            QVERIFY2(qAbs(got.x - probe.target.x) <= 32 && qAbs(got.y - probe.target.y) <= 32, qPrintable(where));
    }
}

// Without margin the sector whose centre is nearest is used, and the right column's upper two
// sectors give way to their left neighbours: the top-right corner is corrected with sector 2.
void TestCalibration::twentyFivePointsWithoutMarginUseTheNearestSector()
{
    const std::vector<RawPoint> points = TwentyFiveWithoutMargin();
    const CalibratedPoint corner = Map(points, 0, {3900, 340});
    QCOMPARE(corner.x, qint64(65502));
    QCOMPARE(corner.y, qint64(-144));
    const CalibratedPoint near = Map(points, 0, {3606, 823});
    QCOMPARE(near.x, qint64(59981));
    QCOMPARE(near.y, qint64(8914));
    // The other corners and the centre are where they belong.
    QCOMPARE(Map(points, 0, {200, 300}).x, qint64(0));
    QCOMPARE(Map(points, 0, {3960, 3840}).y, qint64(65535));
    QCOMPARE(Map(points, 0, {2105, 2090}).x, qint64(32743));
}

void TestCalibration::otherCountsMapLinearly()
{
    // 2 points: T0 + (Tlast - T0) * ((x - first) * 4095 / (last - first)) / 4095.
    const std::vector<RawPoint> two{{0, 0}, {4095, 4095}};
    QCOMPARE(Map(two, 0, {2048, 1}).x, qint64(65535 * 2048 / 4095));
    QCOMPARE(Map(two, 0, {2048, 1}).y, qint64(65535 * 1 / 4095));
    // 6 points use the line through the first and the last point only.
    const std::vector<RawPoint> six{{100, 100}, {0, 9999}, {7777, 5}, {5, 7777}, {9999, 0}, {4195, 4195}};
    QCOMPARE(Map(six, 0, {2148, 100}).x, qint64(65535 * ((2048 * 4095) / 4095) / 4095));
    QCOMPARE(Map(six, 0, {2148, 100}).y, qint64(0));
}

void TestCalibration::degenerateCalibrationsLeaveThePoint()
{
    // First and last point on one raw line, all points equal, a sector with two corners on one
    // raw line: the point comes back as it went in, with no division by zero.
    const std::vector<std::vector<RawPoint>> degenerate = {
        {{500, 100}, {500, 4000}},
        {{7, 7}, {7, 7}, {7, 7}, {7, 8}},
        {{100, 100}, {100, 4000}, {100, 100}, {4000, 4000}},
    };
    for (const std::vector<RawPoint>& points : degenerate) {
        const CalibratedPoint got = Map(points, 0, {1234, 2345});
        QCOMPARE(got.x, qint64(1234));
        QCOMPARE(got.y, qint64(2345));
    }
    CalibrationTransform none;
    qint64 x = 5, y = 6;
    none.TransformUsingLinearInterpolation(x, y, {{1, 1}}, 0);
    QCOMPARE(x, qint64(5));
}

void TestCalibration::rotationAtCalibrationPermutesTheGrid_data()
{
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("angle");
    QTest::addColumn<std::vector<int>>("order");
    QTest::newRow("4 at 0") << 4 << 0 << std::vector<int>{0, 1, 2, 3};
    QTest::newRow("4 at 90") << 4 << 90 << std::vector<int>{2, 0, 3, 1};
    QTest::newRow("4 at 180") << 4 << 180 << std::vector<int>{3, 2, 1, 0};
    QTest::newRow("4 at 270") << 4 << 270 << std::vector<int>{1, 3, 0, 2};
    QTest::newRow("9 at 90") << 9 << 90 << std::vector<int>{6, 3, 0, 7, 4, 1, 8, 5, 2};
    QTest::newRow("9 at 180") << 9 << 180 << std::vector<int>{8, 7, 6, 5, 4, 3, 2, 1, 0};
    QTest::newRow("9 at 270") << 9 << 270 << std::vector<int>{2, 5, 8, 1, 4, 7, 0, 3, 6};
    QTest::newRow("9 at 45") << 9 << 45 << std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8};
    QTest::newRow("2 at 180") << 2 << 180 << std::vector<int>{0, 1};
}

void TestCalibration::rotationAtCalibrationPermutesTheGrid()
{
    QFETCH(int, points);
    QFETCH(int, angle);
    QFETCH(std::vector<int>, order);
    QCOMPARE(Labels(RotateCalibrationGrid(Labelled(points), angle)), order);
}

// A device whose raw x grows downwards and raw y to the right: its points are transposed and its
// raw coordinates swapped.
void TestCalibration::transposedDeviceMapsLikeANormalOne()
{
    const Case& normal = Cases()[1];
    std::vector<RawPoint> transposed;
    for (const RawPoint& point : normal.points)
        transposed.push_back({point.y, point.x});
    const PreparedCalibration straight = PrepareCalibration(normal.points, 0, 0, false);
    const PreparedCalibration crossed = PrepareCalibration(transposed, 0, 0, false);
    QVERIFY(!straight.swapAxes);
    QVERIFY(crossed.swapAxes);
    for (const Probe& probe : normal.probes) {
        qint64 x = probe.raw.y, y = probe.raw.x; // what the transposed device reports
        if (crossed.swapAxes)
            std::swap(x, y);
        CalibrationTransform transform;
        transform.TransformUsingLinearInterpolation(x, y, crossed.points, 0);
        QCOMPARE(x, probe.exact.x);
        QCOMPARE(y, probe.exact.y);
    }
}

void TestCalibration::idealPointsAndTheDegenerateGuard()
{
    const PreparedCalibration ideal = PrepareCalibration(Cases()[0].points, 0, 10, true);
    const qint64 c = 6553;
    QCOMPARE(ideal.points.size(), size_t(4));
    const std::vector<std::pair<qint64, qint64>> expected{{c, c}, {c, 65535 - c}, {65535 - c, c}, {65535 - c, 65535 - c}};
    for (size_t i = 0; i < expected.size(); ++i) {
        QCOMPARE(ideal.points[i].x, expected[i].first);
        QCOMPARE(ideal.points[i].y, expected[i].second);
    }
    // The last point moves off the first one's line.
    const PreparedCalibration same = PrepareCalibration({{300, 400}, {300, 400}}, 0, 0, false);
    QCOMPARE(same.points[1].x, qint64(301));
    QCOMPARE(same.points[1].y, qint64(401));
}

void TestCalibration::segmentMaps_data()
{
    QTest::addColumn<QString>("map");
    QTest::addColumn<int>("segment");
    QTest::addColumn<CalibratedRect>("rect");
    const CalibratedRect full{0, 0, 0xffff, 0xffff};
    QTest::newRow("2x1 segment 2") << "2x1" << 2 << CalibratedRect{32767, 0, 65534, 65535};
    QTest::newRow("2x1 segment 0 is segment 1") << "2x1" << 0 << CalibratedRect{0, 0, 32767, 65535};
    QTest::newRow("2x2 segment 4") << "2x2" << 4 << CalibratedRect{32767, 32767, 65534, 65534};
    QTest::newRow("0x2 has no columns") << "0x2" << 1 << full;
    QTest::newRow("1xa has no rows") << "1xa" << 1 << full;
    QTest::newRow("list segment 2") << "x:y:0,0,7fff,ffff:8000,10,ffff,fff0" << 2 << CalibratedRect{0x8000, 0x10, 0xffff, 0xfff0};
    QTest::newRow("list item of three parts") << "x:y:0,0,7fff" << 1 << full;
    QTest::newRow("list without the segment") << "X:y:0,0,7fff,ffff" << 2 << full;
    QTest::newRow("unknown form") << "wide" << 1 << full;
    QTest::newRow("empty") << "" << 1 << full;
}

void TestCalibration::segmentMaps()
{
    QFETCH(QString, map);
    QFETCH(int, segment);
    QFETCH(CalibratedRect, rect);
    const CalibratedRect got = SegmentMap::Rectangle(map, segment);
    QCOMPARE(got.x0, rect.x0);
    QCOMPARE(got.y0, rect.y0);
    QCOMPARE(got.x1, rect.x1);
    QCOMPARE(got.y1, rect.y1);
}

void TestCalibration::singleCoordinateSystem()
{
    // Monitor 2 of 1440 + 1920 pixels side by side owns the right part of one range.
    const QString layout = QStringLiteral("0:0:899:1439:0:0:899:1439:1440:0:1079:3359:0:0:");
    CalibratedRect rect;
    QCOMPARE(SegmentMap::PlaceInSingleCoordinateSystem(rect, 0, 0, layout, 2), SegmentMap::Placed);
    QCOMPARE(rect.x0, qint64(65535 * 1440 / 3360));
    QCOMPARE(rect.x1, qint64(65535 * 1440 / 3360 + 65535 * 1920 / 3360));
    QCOMPARE(rect.y0, qint64(0));
    QCOMPARE(rect.y1, qint64(65535));

    CalibratedRect unchanged;
    QCOMPARE(SegmentMap::PlaceInSingleCoordinateSystem(unchanged, 0, 0, layout, 3), SegmentMap::NoSuchMonitor);
    QCOMPARE(SegmentMap::PlaceInSingleCoordinateSystem(unchanged, 0, 0, layout, 0), SegmentMap::NoSuchMonitor);
    // Monitors of no size would divide by zero.
    QCOMPARE(SegmentMap::PlaceInSingleCoordinateSystem(unchanged, 0, 0, QStringLiteral("0:0:9:9:0:0:-1:-1:"), 1),
             SegmentMap::EmptyLayout);
    QCOMPARE(unchanged.x1, qint64(0xffff));
}

void TestCalibration::edgeAdjustmentLearnsAndStretches()
{
    const EdgeAdjustment::Calibration calibration{0, 0, 4095, 4095, 2};
    EdgeAdjustment edges;
    QVERIFY(edges.Begin(calibration));
    edges.Load(0, 0, 0, 0); // nothing stored: the reset extents
    const qint64 band = 2 * 0xffff / 100;
    QCOMPARE(edges.edgeExtents.left, band - 1);
    QCOMPARE(edges.edgeExtents.right, 0x10000 - band);

    // Inside the inner square nothing changes; a contact near the left edge grows the extents and
    // is stretched to the edge.
    qint64 x = 30000, y = 30000;
    QVERIFY(!edges.Learn(x, y));
    edges.Stretch(x, y);
    QCOMPARE(x, qint64(30000));
    x = 100;
    QVERIFY(edges.Learn(x, y));
    QCOMPARE(edges.edgeExtents.left, qint64(100));
    edges.Stretch(x, y);
    QCOMPARE(x, qint64(0));
    x = 700;
    edges.Stretch(x, y);
    QCOMPARE(x, qint64(double(700 - 100) / double(band - 100) * band));
    // At the right edge the reach is stretched to 65535.
    x = 65000;
    QVERIFY(edges.Learn(x, y));
    edges.Stretch(x, y);
    QCOMPARE(x, qint64(65535));

    // Learned for this calibration: the same one keeps the extents, a new one resets them.
    QVERIFY(!edges.Begin(calibration));
    QCOMPARE(edges.edgeExtents.left, qint64(100));
    QVERIFY(!edges.Begin({0, 0, 4000, 4095, 2}));
    QCOMPARE(edges.edgeExtents.left, band - 1);
}

void TestCalibration::edgeExtentsInsideTheInnerSquareAreClamped()
{
    EdgeAdjustment edges;
    edges.Begin({0, 0, 4095, 4095, 2});
    const qint64 band = 2 * 0xffff / 100;
    edges.Load(band, 5000, 1000, 1000); // left on the band itself, right and bottom inside
    QCOMPARE(edges.edgeExtents.left, band - 1);
    QCOMPARE(edges.edgeExtents.top, band - 1);
    QCOMPARE(edges.edgeExtents.right, 0x10000 - band);
    qint64 x = band - 1, y = 65535 - band + 1;
    edges.Stretch(x, y);
    QCOMPARE(x, qint64(0));
    QCOMPARE(y, qint64(65535));
}

void TestCalibration::deglitchHoldsJumps()
{
    DeglitchFilter filter;
    auto report = [&](qint64 x) {
        qint64 y = 100;
        filter.Filter(1, true, x, y, 1000, 2);
        return x;
    };
    QCOMPARE(report(1000), qint64(1000));
    QCOMPARE(report(6000), qint64(1000)); // a jump of 5000: held
    QCOMPARE(report(6000), qint64(1000));
    QCOMPARE(report(6000), qint64(6000)); // accepted on the third
    QCOMPARE(report(11000), qint64(6000));
    QCOMPARE(report(6500), qint64(6500)); // back within 1000: accepted, the count starts again
    QCOMPARE(report(11000), qint64(6500));
    QCOMPARE(report(11000), qint64(6500));
    // A lift forgets the contact; the filter is off with either setting 0.
    qint64 x = 0, y = 0;
    filter.Filter(1, false, x, y, 1000, 2);
    QCOMPARE(report(30000), qint64(30000));
    x = 60000;
    filter.Filter(1, true, x, y, 0, 2);
    QCOMPARE(x, qint64(60000));
}

void TestCalibration::lowPassFilter()
{
    LowPassFilter filter;
    auto report = [&](quint32 contact, qint64 x, double gain, quint8 status = 9) {
        qint64 y = x;
        filter.Filter(contact, status, x, y, gain);
        return x;
    };
    QCOMPARE(report(1, 1000, 4), qint64(1000)); // the first report is taken as it is
    QCOMPARE(report(1, 2000, 4), qint64(1250)); // a quarter of the way
    QCOMPARE(report(1, 2000, 4), qint64(1437));
    QCOMPARE(report(1, 5000, 1), qint64(5000)); // gain 1 follows every report
    // After a status byte of 0 the next report starts afresh.
    report(1, 5000, 4, 0);
    QCOMPARE(report(1, 9000, 4), qint64(9000));
    // Contact indexes beyond the state pass unfiltered; a gain near 0 gives no number.
    qint64 x = 100, y = 100;
    QVERIFY(!filter.Filter(300, 9, x, y, 4));
    QCOMPARE(report(2, 100, 4), qint64(100));
    QCOMPARE(report(2, 300, 1e-310), qint64(300));
}

QTEST_GUILESS_MAIN(TestCalibration)
#include "tst_calibration.moc"
