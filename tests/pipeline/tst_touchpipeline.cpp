// A connection's settings cache and touch pipeline: the cache and its monitor geometry, then
// every rule a report passes on its way to calibrated coordinates, seen in the records the
// pipeline hands out.

#include "pipelinetest.h"

#include <QtTest>

#include <climits>

using namespace pipelinetest;

namespace {
// "x,y:tip" of every digitiser record.
QStringList Positions(const RecordingPipelineOutput& out)
{
    // The mask keeps the tip bit and drops the other status bits, so a touching record at the left
    // top reads "0,0:1" whatever else its status holds.
    QStringList positions;
    for (const _PointerEvent& record : Digitisers(out)) {
        const auto& d = record._pe._digitiserEvent;
        positions << QStringLiteral("%1,%2:%3").arg(d.x).arg(d.y).arg(d.contactStatus & 1);
    }
    return positions;
}

// One character per digitiser record, in the order of delivery: "10" is a touch followed by a
// lift, and a lift reported twice would show as "100".
QString Tips(const RecordingPipelineOutput& out)
{
    QString tips;
    for (const _PointerEvent& record : Digitisers(out))
        tips += QString::number(record._pe._digitiserEvent.contactStatus & 1);
    return tips;
}
}

// Every test builds its own Device, but all of them share theOut. Global settings outlive a
// Device, so a test that changes one sets it again at its end.
class TestTouchPipeline : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void monitorGeometry_data();
    void monitorGeometry();
    void toolbarNamesAndReload();
    void liftoffTimer();
    void touchdownFilter();
    void penOutOfRange();
    void ignoreMultiTouch();
    void disabledDevices_data();
    void disabledDevices();
    void calibratedIntoTheSegment();
    void rotationAndFixedScale();
    void liftAtTheLastTouchingPosition();
    void idealCalibrationForInjectedReports();
    void filtersOnCalibratedPositions();
    void edgeExtentsAreStored();
    void primaryMonitorWithoutSize();

private:
    RecordingPipelineOutput theOut;
    // Declared after theOut and so destroyed before it, because the scope was given a pointer to
    // theOut.
    std::unique_ptr<ScopedPipelineOutput> theScope;
};

void TestTouchPipeline::initTestCase()
{
    Init();
    // Held by a member and not a local, so that the scope outlasts this function and the records
    // of the tests that follow reach theOut.
    theScope.reset(new ScopedPipelineOutput(&theOut));
}

void TestTouchPipeline::init()
{
    // Qt Test calls this before each test function and each data row, so the record counts and the
    // first or last record belong to the current run alone.
    theOut.clear();
}

void TestTouchPipeline::monitorGeometry_data()
{
    QTest::addColumn<QString>("metrics");
    QTest::addColumn<QString>("monitor");
    QTest::addColumn<QStringList>("touchMetrics");
    QTest::addColumn<QStringList>("geometry"); // left, top, width, height, primary width, height
    // A group is left, top, bottom and right, the last two inclusive. The first group is the
    // primary monitor, and monitor 2 reads the third one: 1440:0:1079:3359 gives a width of 3359 -
    // 1440 + 1 = 1920 and a height of 1079 - 0 + 1 = 1080.
    const QString two = QStringLiteral("0:0:899:1439:0:0:899:1439:1440:0:1079:3359:0:0:");
    QTest::newRow("empty layout") << "" << "0" << QStringList() << QStringList{"", "0", "769", "1", "769", "1"};
    QTest::newRow("one group") << "0:0:767:1023" << "0" << QStringList() << QStringList{"0", "0", "1024", "768", "1024", "768"};
    // The layout has no group for monitor 2. It still gets a geometry at 0,0, one larger in both
    // directions than the primary's 1024 by 768.
    QTest::newRow("monitor 2 of one group") << "0:0:767:1023" << "2" << QStringList()
                                            << QStringList{"0", "0", "1025", "769", "1024", "768"};
    QTest::newRow("monitor 2 of two") << two << "2" << QStringList() << QStringList{"1440", "0", "1920", "1080", "1440", "900"};
    // The override replaces the layout's right edge before the width is taken: 2999 - 1440 + 1 =
    // 1560.
    QTest::newRow("right edge only") << two << "2" << QStringList{"touch.metrics.2.r=2999"}
                                     << QStringList{"1440", "0", "1560", "1080", "1440", "900"};
    // A left override moves the monitor but leaves its width at the layout's 1920, while the
    // bottom one does change the height: 999 - 0 + 1 = 1000.
    QTest::newRow("left and bottom") << two << "2" << QStringList{"touch.metrics.2.l=1500", "touch.metrics.2.b=999"}
                                     << QStringList{"1500", "0", "1920", "1000", "1440", "900"};
    // A number below zero is no error: the expected geometry equals the primary monitor's.
    QTest::newRow("negative monitor") << two << "-3" << QStringList() << QStringList{"0", "0", "1440", "900", "1440", "900"};
}

void TestTouchPipeline::monitorGeometry()
{
    QFETCH(QString, metrics);
    QFETCH(QString, monitor);
    QFETCH(QStringList, touchMetrics);
    QFETCH(QStringList, geometry);
    // The layout has to be set before the Device is built, because the checks read the
    // connection's cached values without sending a report that could refresh them.
    SetGlobal(QStringLiteral("monitorsetupmetrics"), metrics);
    Device device(touchMetrics << QStringLiteral("monitor_number=") + monitor);
    Connection& c = *device.connection;
    // The extra parentheses keep the preprocessor from splitting the braced list at its commas
    // into several macro arguments.
    QCOMPARE((QStringList{c.GetControllerSetting("monitor_left"), c.GetControllerSetting("monitor_top"),
                          c.GetControllerSetting("monitor_width"), c.GetControllerSetting("monitor_height"),
                          c.GetControllerSetting("primary_monitor_width"), c.GetControllerSetting("primary_monitor_height")}),
             geometry);
    QCOMPARE(c.GetControllerSetting("primary_monitor_left"), QStringLiteral("0"));
    // Leaves a layout of 1920 by 1080 (1919 + 1 and 1079 + 1) for the tests that follow, which do
    // not set one before they send reports.
    SetGlobal(QStringLiteral("monitorsetupmetrics"), QStringLiteral("0:0:1079:1919:0:0:1079:1919:"));
}

void TestTouchPipeline::toolbarNamesAndReload()
{
    Device device({"toolbars.count=3", "toolbar.0.x=10", "toolbar.2.x=12", "toolbar.3.x=13", "liftoff_time_ms=0"});
    Connection& c = *device.connection;
    QCOMPARE(c.GetControllerSetting("toolbar.2.x"), QStringLiteral("12"));
    // A count of 3 covers the toolbars 0 to 2, so the row of toolbar 3 is not taken into the cache
    // although it exists.
    QCOMPARE(c.GetControllerSetting("toolbar.3.x"), QString());
    // A lift-off time of 0 means no time-out: the interval becomes the largest int, about 24.8
    // days in milliseconds.
    QCOMPARE(c.LiftoffTimer().interval(), INT_MAX);
    // A change takes effect with the next report; a device row overrides the controller's.
    device.Set(QStringLiteral("toolbar.2.x"), QStringLiteral("22"));
    QCOMPARE(c.GetControllerSetting("toolbar.2.x"), QStringLiteral("12"));
    device.Send(100, 100, false);
    QCOMPARE(c.GetControllerSetting("toolbar.2.x"), QStringLiteral("22"));
}

void TestTouchPipeline::liftoffTimer()
{
    Device device({"liftoff_time_ms=30"});
    QCOMPARE(device.connection->LiftoffTimer().interval(), 30);
    device.Send(1000, 1000, true);
    // No report follows: the device is lifted where it last touched.
    QTRY_COMPARE(Tips(theOut), QStringLiteral("10"));
    // The lift made by the timer has no report of its own to take a position from, so it repeats
    // the one of the touch.
    QCOMPARE(Positions(theOut).last(), QStringLiteral("%1,%1:0").arg(Cal(1000)));
    theOut.clear();
    device.Send(1000, 1000, true);
    device.Send(1000, 1000, false);
    // Twice the 30 ms time-out. The real lift must have stopped the timer, or a second lift would
    // turn the result into "100".
    QTest::qWait(60);
    QCOMPARE(Tips(theOut), QStringLiteral("10"));
}

void TestTouchPipeline::touchdownFilter()
{
    Device device({"touchdown_filter=2"});
    device.Tap({100, 110, 120});
    // The first two touching reports pass with their tip cleared, the third is the touch-down, and
    // the lift ends it: 0, 0, 1, 0.
    QCOMPARE(Tips(theOut), QStringLiteral("0010"));
    QCOMPARE(theOut.ofType(_EventTypePhysicalEvent).size(), 2); // one touch-down, one lift
    theOut.clear();
    device.Tap({100, 110});
    // Two touching reports are used up by the filter, so the contact ends before it ever counted
    // as down and no physical event may come of it.
    QCOMPARE(Tips(theOut), QStringLiteral("000"));
    QVERIFY(theOut.ofType(_EventTypePhysicalEvent).isEmpty());
}

void TestTouchPipeline::penOutOfRange()
{
    Device device;
    DataEvent outOfRange = device.Report(500, 500, false);
    outOfRange.contactStatus = 0; // in range reported and clear
    outOfRange.digitiserType = 2;
    device.Send(outOfRange);
    // Looks at records of all types, not just the digitiser ones: a dropped report leaves no
    // trace.
    QVERIFY(theOut.records.isEmpty());
    DataEvent down = device.Report(500, 500, true);
    down.digitiserType = 2;
    device.Send(down);
    device.Send(outOfRange); // after the tip was down: it passes
    // Were the second out-of-range report dropped like the first, the result would be "1" and the
    // contact would stay down.
    QCOMPARE(Tips(theOut), QStringLiteral("10"));
    // A device that does not report the in-range bit is never dropped.
    theOut.clear();
    DataEvent noRange = outOfRange;
    // Marks the tip bit alone as reported. The tip is already up here, so the same report with the
    // in-range bit valid would be one to drop.
    noRange.statusValid = 1;
    device.Send(noRange);
    QCOMPARE(Tips(theOut), QStringLiteral("0"));
}

void TestTouchPipeline::ignoreMultiTouch()
{
    Device device({"ignore_multi_touch=1"});
    device.Send(100, 100, true, 1);
    device.Send(200, 200, true, 2); // dropped while contact 1 is on
    device.Send(110, 100, true, 1);
    device.Send(110, 100, false, 1);
    device.Send(210, 200, true, 2); // accepted now
    QStringList contacts;
    for (const _PointerEvent& record : Digitisers(theOut))
        contacts << QString::number(record.stylus);
    // Five reports go in and four come out. Contact 2 is shut out from its first report until the
    // lift of contact 1 has passed, and then gets through without any reset.
    QCOMPARE(contacts, (QStringList{"1", "1", "1", "2"}));
}

void TestTouchPipeline::disabledDevices_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("global");
    QTest::addColumn<bool>("records");
    // Either switch alone turns the device off when it is "0", and an empty value counts as on for
    // both.
    QTest::newRow("device off") << "0" << "" << false;
    QTest::newRow("driver off") << "1" << "0" << false;
    QTest::newRow("empty is on") << "" << "" << true;
}

void TestTouchPipeline::disabledDevices()
{
    QFETCH(QString, device);
    QFETCH(QString, global);
    QFETCH(bool, records);
    SetGlobal(QStringLiteral("enabled"), global);
    // The touch sound and a toolbar over the whole 65535 by 65535 range give the tap other things
    // to set off, so that a disabled device is shown to be silent in those too.
    Device touch({"enabled=" + device, "sound.touch=3", "toolbars.count=1", "toolbar.0.enabled=1", "toolbar.0.w=65535",
                  "toolbar.0.h=65535"});
    touch.Tap({100});
    QCOMPARE(!theOut.records.isEmpty(), records);
    // The empty value counts as on, as the last data row shows, so the tests that follow are not
    // disabled.
    SetGlobal(QStringLiteral("enabled"), QString());
}

void TestTouchPipeline::calibratedIntoTheSegment()
{
    SetGlobal(QStringLiteral("monitor_segment_map"), QStringLiteral("2x1"));
    Device device({"monitor_segment=2"});
    device.Send(0, 0, true);
    device.Send(4095, 4095, true);
    // Segment 2 of a 2x1 map is the right half. Half the range is 65535 / 2 = 32767 in whole
    // numbers, so x runs from 32767 to 32767 + 32767 = 65534, while y keeps its full range.
    QCOMPARE(Positions(theOut), (QStringList{"32767,0:1", "65534,65535:1"}));
    SetGlobal(QStringLiteral("monitor_segment_map"), QString());
}

void TestTouchPipeline::rotationAndFixedScale()
{
    Device device({"private.screen_rotation.angle=90"});
    // At 90 degrees the raw corner 0,0 comes out at 65535,0.
    device.Send(0, 0, true);
    device.Set(QStringLiteral("private.screen_rotation.angle"), QStringLiteral("270"));
    // The same raw corner is sent again below without rotation. At 270 degrees its x is 65535,
    // unrotated it is 0, so the two cases cannot be mistaken for each other.
    device.Send(0, 4095, true);
    // The "vornvh" interface never rotates.
    device.Set(QStringLiteral("active_touch_interface"), QStringLiteral("vornvh"));
    device.Send(0, 4095, true);
    device.Set(QStringLiteral("fixed_scale_x"), QStringLiteral("2.5"));
    // A fixed scale multiplies the raw coordinate in place of the calibration: 100 * 2.5 = 250.
    // The y axis has no such scale and is still calibrated to 65535.
    device.Send(100, 4095, true);
    QCOMPARE(Positions(theOut), (QStringList{"65535,0:1", "65535,65535:1", "0,65535:1", "250,65535:1"}));
}

void TestTouchPipeline::liftAtTheLastTouchingPosition()
{
    Device device({"liftoff_ignore_coordinates=1"});
    device.Send(1000, 1000, true);
    device.Send(2000, 3000, false); // the lift's own position is ignored
    QCOMPARE(Positions(theOut).last(), QStringLiteral("%1,%1:0").arg(Cal(1000)));
    // One touch-down and one lift: ignoring the position of the lift must not swallow the lift
    // itself.
    QCOMPARE(theOut.ofType(_EventTypePhysicalEvent).size(), 2);
}

// An injected report with bit 0x10 is calibrated as if the device were perfectly aligned: its
// raw coordinates are taken as calibrated ones (in the transform's 4095ths).
void TestTouchPipeline::idealCalibrationForInjectedReports()
{
    Device device({"calx1=1000", "caly1=1000"});
    DataEvent ideal = device.Report(30000, 40000, true);
    ideal.injectFlags = 0x15; // injected, to clients, ideal
    device.Send(ideal);
    // An ordinary report right after the ideal one shows that the flag counts for its own report
    // and does not stay with the device.
    device.Send(500, 500, true);
    // Both steps cut to whole numbers, so 30000 becomes 1874 of 4095 and then 29990, not 30000.
    // With the measured edge at 1000, a raw 500 becomes 2047 of 4095 and then 32759.
    auto ideally = [](qint64 v) { return 65535 * ((v * 4095) / 65535) / 4095; };
    auto measured = [](qint64 v) { return 65535 * ((v * 4095) / 1000) / 4095; };
    QCOMPARE(Positions(theOut), (QStringList{QStringLiteral("%1,%2:1").arg(ideally(30000)).arg(ideally(40000)),
                                             QStringLiteral("%1,%1:1").arg(measured(500))}));
}

void TestTouchPipeline::filtersOnCalibratedPositions()
{
    // The low-pass filter moves halfway from its last result to the new position. From 0 towards
    // about 32000 that is 16000, and the lift at the same place goes halfway again, to about
    // 24000.
    Device device({"filter.low_pass.gain=2", "deglitch.packets=1", "deglitch.cal_points=20000"});
    device.Send(0, 0, true);
    device.Send(2000, 0, true);    // a jump of 32000: held once
    device.Send(2000, 0, true);    // accepted, halfway by the low-pass filter
    device.Send(2000, 0, false);
    QCOMPARE(Positions(theOut), (QStringList{"0,0:1", "0,0:1", QStringLiteral("%1,0:1").arg(Cal(2000) / 2),
                                             QStringLiteral("%1,0:0").arg((Cal(2000) + Cal(2000) / 2) / 2)}));
    // After the status byte 0 of the lift the filter starts afresh.
    theOut.clear();
    DataEvent gone = device.Report(0, 0, false);
    gone.contactStatus = 0;
    gone.statusValid = 1;
    device.Send(gone);
    // A jump of 65535 exceeds the deglitch limit of 20000 and would be halved by the low-pass
    // filter. It arrives whole, so neither filter kept anything of the earlier contact.
    device.Send(4095, 0, true);
    QCOMPARE(Positions(theOut).last(), QStringLiteral("65535,0:1"));
}

void TestTouchPipeline::edgeExtentsAreStored()
{
    Device device({"edge_adjust_margin=2"});
    const QString id = device.connection->ConnectionId();
    auto stored = [&](const char* name) {
        return inputtest::scalar(QStringLiteral("select value from vorn_setting where id_vorn_connection = %1 and name = '%2'")
                                     .arg(id, QLatin1String(name)),
                                 QStringLiteral("value"));
    };
    device.Send(2048, 2048, true); // inside: nothing learned
    QCOMPARE(stored("edge_adjust_margin.x"), QStringLiteral("<none>"));
    device.Send(4, 2048, true);
    QCOMPARE(stored("edge_adjust_margin.x"), QString::number(Cal(4)));
    // 1310 is 2 percent of 65536, cut to a whole number. The width runs from the learned left edge
    // to the margin on the right, both ends counted.
    QCOMPARE(stored("edge_adjust_margin.w"), QString::number(0x10000 - 1310 - Cal(4) + 1));
    // The learned edge is the new zero at once, for the very report that taught it, and y in the
    // middle is left as it was.
    QCOMPARE(Positions(theOut).last(), QStringLiteral("0,%1:1").arg(Cal(2048)));
    // A new connection of the device starts from the stored extents.
    delete device.connection;
    device.connection = Connection::RegisterDatasource(device.key, device.key, false, device.controller, true);
    theOut.clear();
    device.Send(4, 2048, true);
    QCOMPARE(Positions(theOut).last(), QStringLiteral("0,%1:1").arg(Cal(2048)));
}

void TestTouchPipeline::primaryMonitorWithoutSize()
{
    // Must come before the report, so that the message it causes is caught.
    inputtest::startLog();
    // The inclusive edges give -1 - 0 + 1 = 0 in both directions, a size that cannot be scaled to.
    SetGlobal(QStringLiteral("monitorsetupmetrics"), QStringLiteral("0:0:-1:-1:"));
    Device device;
    device.Send(2000, 3000, true);
    const _PointerEvent xy = theOut.ofType(_EventTypeXY).first();
    // Without a size to scale to, the record is still delivered and its two pairs of coordinates
    // agree.
    QCOMPARE(xy._pe._xyEvent.ix, xy._pe._xyEvent.cx);
    QCOMPARE(xy._pe._xyEvent.iy, xy._pe._xyEvent.cy);
    QVERIFY(inputtest::logged(QStringLiteral("the monitor layout's primary monitor has no size")) >= 1);
    SetGlobal(QStringLiteral("monitorsetupmetrics"), QStringLiteral("0:0:1079:1919:0:0:1079:1919:"));
}

QTEST_GUILESS_MAIN(TestTouchPipeline)
#include "tst_touchpipeline.moc"
