// The recogniser's flow and its gestures of time and pressure: recorded touch sequences played
// through a recogniser whose clock and timers the test drives, compared with the reports they
// give (through the update after a touch, or through the callback of a timeout).

#include "fakegestureshell.h"
#include "touchsequence.h"

#include <QtTest>

// QTest carries the columns of a data table as QVariants, so both types must be registered before
// addColumn and QFETCH can use them.
Q_DECLARE_METATYPE(QVector<TouchReport>)
Q_DECLARE_METATYPE(RecogniserSettings)

namespace {
const QPointF kCentre(0.5, 0.5);

// A tap that does not move: one report down and one up at the same point, with times in
// milliseconds. The pressure -1 stands for a contact that reports none.
QVector<TouchReport> stillTap(int id, double down, double up, QPointF at = kCentre)
{
    return {{id, HXStylusDown, at.x(), at.y(), -1, down}, {id, HXStylusUp, at.x(), at.y(), -1, up}};
}

// Plays one finger through a list of pressures, 20 ms apart. {0.9, 0.8, 0.7} gives a touch-down at
// 0, moves at 20 and 40 and a lift at 60 that repeats 0.7. The list must not be empty, because the
// lift reads its last entry.
QVector<TouchReport> pressing(const QVector<double>& pressures)
{
    QVector<TouchReport> reports;
    for (int i = 0; i < pressures.size(); ++i)
        reports.append({1, i == 0 ? HXStylusDown : HXStylusMoved, 0.5, 0.5, pressures[i], 20.0 * i});
    reports.append({1, HXStylusUp, 0.5, 0.5, pressures.last(), 20.0 * pressures.size()});
    return reports;
}

RecogniserSettings withDoubleTap(int ms)
{
    RecogniserSettings settings;
    settings.doubleTapTime = ms;
    return settings;
}

RecogniserSettings withForcePress()
{
    RecogniserSettings settings;
    settings.forcePress = true;
    return settings;
}
}

// Each test plays its reports through recorders of its own, so no touch state passes from one to
// the next; only the shell is shared.
class TestGestureRecogniser : public QObject
{
    Q_OBJECT
private slots:
    void sequences_data();
    void sequences();
    void delayedTapTiming();
    void staleTimeoutsChangeNothing();
    void pressVisualisation();
    void recordsCarryTheFingers_data();
    void recordsCarryTheFingers();
    void changeLogNamesTheSource();

private:
    // Lives as long as the test object: recorded calls and changed preferences stay until a test
    // clears them.
    FakeGestureShell theShell;
};

// An expected text lists each report as the gesture's name and its state: 1 for begun, 2 for
// changed, 3 for ended, 4 for a gesture reported just once. "timer" marks a report from a
// timeout's callback, and a run of moves shows as a single 2.
void TestGestureRecogniser::sequences_data()
{
    QTest::addColumn<RecogniserSettings>("settings");
    QTest::addColumn<QVector<TouchReport>>("reports");
    QTest::addColumn<double>("until"); // the clock runs on to here after the last report
    QTest::addColumn<QString>("expected");

    const RecogniserSettings defaults;
    QTest::newRow("still tap, double tap off: Tap on the release") << defaults << stillTap(1, 0, 80) << 2000.0 << "Tap 4";
    QTest::newRow("still tap, double tap 400 ms: Tap from the timer")
        << withDoubleTap(400) << stillTap(1, 0, 80) << 2000.0 << "Tap 4 timer";
    // The second touch lands at 300, before the held-back tap falls due at 80 + 400 = 480, so that
    // tap is dropped. The small shift to 0.51 still counts as the same place.
    QTest::newRow("second tap within the time: only Double Tap")
        << withDoubleTap(400) << stillTap(1, 0, 80) + stillTap(1, 300, 380, {0.51, 0.5}) << 2000.0 << "Double Tap 4";
    // The first tap is reported at 480, before the touch at 600; the second waits for its own
    // timer until 680 + 400 = 1080.
    QTest::newRow("second tap after the time: two Taps")
        << withDoubleTap(400) << stillTap(1, 0, 80) + stillTap(1, 600, 680) << 2000.0 << "Tap 4 timer, Tap 4 timer";
    QTest::newRow("two fingers for 290 ms: Two Finger Tap")
        << defaults << touches::merged({stillTap(1, 0, 280, {0.4, 0.5}), stillTap(2, 10, 290, {0.6, 0.5})}) << 2000.0
        << "Two Finger Tap 4";
    // The time runs from the first touch-down at 0 to the last lift, and the limit is exclusive:
    // 290 passes and 300 does not.
    QTest::newRow("two fingers for 300 ms: no Two Finger Tap")
        << defaults << touches::merged({stillTap(1, 0, 280, {0.4, 0.5}), stillTap(2, 10, 300, {0.6, 0.5})}) << 2000.0
        << "";
    // The press begins at 1000, ahead of the first movement. mid(1) drops the stroke's opening
    // report, since the finger is already down from the hold.
    QTest::newRow("held for the press time, then moved: Press, not Drag")
        << defaults
        << touches::hold(1, kCentre, 0, 1100, 50, false)
               + touches::stroke(1, kCentre, {0.6, 0.5}, 1100, 1300, 10).mid(1)
        << 2000.0 << "Press 1 timer, Press 2, Press 3";
    QTest::newRow("lifted before the press time: Tap")
        << defaults << touches::hold(1, kCentre, 0, 900, 50) << 2000.0 << "Tap 4";
    // The second finger lands at 50. The sequence then yields nothing at all, not even a Tap when
    // the first finger lifts.
    QTest::newRow("second finger within 100 ms: no Press and Tap")
        << defaults << touches::merged({touches::hold(1, kCentre, 0, 500, 50), stillTap(2, 50, 120, {0.6, 0.5})})
        << 2000.0 << "";
    QTest::newRow("second finger tapping after 100 ms: Press and Tap")
        << defaults << touches::merged({touches::hold(1, kCentre, 0, 500, 50), stillTap(2, 150, 220, {0.6, 0.5})})
        << 2000.0 << "Press and Tap 4";
    QTest::newRow("a held finger tapped twice by another: Press and Tap twice")
        << defaults
        << touches::merged({touches::hold(1, kCentre, 0, 700, 50), stillTap(2, 150, 220, {0.6, 0.5}),
                            stillTap(2, 400, 460, {0.6, 0.5})})
        << 2000.0 << "Press and Tap 4, Press and Tap 4";
    // Two thresholds keep the state from flickering: 0.9 passes 0.85 and begins the force press,
    // 0.8 stays above 0.72 and continues it, 0.7 falls below and turns it into a plain press,
    // which the lift ends.
    QTest::newRow("force press 0.85 / 0.72 at 0.9, 0.8, 0.7")
        << withForcePress() << pressing({0.9, 0.8, 0.7}) << 100.0 << "Force Press 1, Force Press 2, Press 1, Press 3";
    QTest::newRow("force press back above the activation")
        << withForcePress() << pressing({0.9, 0.5, 0.86}) << 100.0
        << "Force Press 1, Press 1, Force Press 1, Force Press 3";
    QTest::newRow("no pressure: never a force gesture") << withForcePress() << pressing({-1, -1, -1}) << 100.0 << "Tap 4";
    QTest::newRow("force press off: pressure alone does nothing")
        << defaults << pressing({0.9, 0.95, 0.9}) << 100.0 << "Tap 4";
    // Contact 9 never went down, yet its lift at 105 ends the drag of finger 1, and the move at
    // 110 starts no new one.
    QTest::newRow("a lift of an untracked contact ends a drag")
        << defaults
        << touches::stroke(1, kCentre, {0.7, 0.5}, 0, 100, 10, false)
               + QVector<TouchReport>{{9, HXStylusUp, 0.1, 0.1, -1, 105}, {1, HXStylusMoved, 0.75, 0.5, -1, 110}}
        << 200.0 << "Drag 1, Drag 2, Drag 3";
    QTest::newRow("a contact whose first report is a lift is never tracked")
        << defaults << QVector<TouchReport>{{4, HXStylusUp, 0.3, 0.5, -1, 0}} + stillTap(1, 10, 80) << 2000.0 << "Tap 4";
}

void TestGestureRecogniser::sequences()
{
    QFETCH(RecogniserSettings, settings);
    QFETCH(QVector<TouchReport>, reports);
    QFETCH(double, until);
    QFETCH(QString, expected);
    GestureRecorder recorder(settings);
    recorder.play(reports);
    // Lets timers still pending after the last report run out; a held-back tap would otherwise be
    // missing from the summary.
    recorder.advanceTo(until);
    QCOMPARE(recorder.summary(), expected);
}

void TestGestureRecogniser::delayedTapTiming()
{
    // The held-back tap is reported by the timer the double-tap time after its release.
    GestureRecorder recorder(withDoubleTap(400));
    recorder.play(stillTap(1, 0, 80));
    QVERIFY(recorder.reports().isEmpty());
    QVERIFY(recorder.platform().tapTimerPending());
    // Counted from the release, not the touch-down: 80 + 400 = 480.
    QCOMPARE(recorder.platform().tapTimerDue(), 480.0);
    recorder.advanceTo(479);
    QVERIFY(recorder.reports().isEmpty());
    recorder.advanceTo(480);
    QCOMPARE(recorder.reports().size(), 1);
    QCOMPARE(recorder.reports()[0].time, 480.0);
    QCOMPARE(recorder.reports()[0].data.startPixel1, recorder.analyzer().toPixels({0.5, 0.5}));

    // The press is reported by its timer, the press time after the touch-down.
    GestureRecorder press;
    press.play(touches::hold(1, kCentre, 0, 1500, 100, false));
    QCOMPARE(press.reports().first().time, 1000.0);
    QCOMPARE(press.reports().first().state, HXGestureStateBegan);
    QVERIFY(press.reports().first().fromTimer);
}

void TestGestureRecogniser::staleTimeoutsChangeNothing()
{
    // A timeout that was queued before its timer was cancelled still arrives; it decides from the
    // recogniser's state at that moment.
    GestureRecorder tap(withDoubleTap(400));
    // The touch at 200 comes before the tap is due at 480 and cancels its timer.
    tap.play(stillTap(1, 0, 80) + QVector<TouchReport>{{1, HXStylusDown, 0.5, 0.5, -1, 200}});
    QVERIFY(!tap.platform().tapTimerPending());
    tap.analyzer().delayedGestureTimeout(); // the dropped tap's timeout, late
    tap.play({{1, HXStylusUp, 0.5, 0.5, -1, 260}});
    tap.advanceTo(2000);
    QCOMPARE(tap.summary(), QStringLiteral("Double Tap 4"));

    GestureRecorder press;
    press.play(touches::merged({touches::hold(1, kCentre, 0, 400, 50, false), touches::hold(2, {0.6, 0.5}, 50, 400, 50, false)}));
    press.analyzer().pressTimeout(); // two fingers down
    press.play({{2, HXStylusUp, 0.6, 0.5, -1, 450}});
    press.analyzer().pressTimeout(); // one finger again, but two were down in this sequence
    // Either timeout would have left a Press in the summary had it been acted on.
    QCOMPARE(press.summary(), QString());
}

void TestGestureRecogniser::pressVisualisation()
{
    // Asked for on the first update of a one-finger sequence only, at the finger's pixel, for the
    // press time; hidden when a second finger comes.
    theShell.clearCalls();
    GestureRecorder recorder;
    recorder.play(touches::merged({touches::hold(1, {0.25, 0.75}, 0, 600, 50), stillTap(2, 200, 300, {0.6, 0.5})}));
    // Comparing the whole list also proves that the later updates of the hold ask for nothing
    // more.
    QCOMPARE(theShell.callsNamed(QStringLiteral("startPressVisualization")),
             QStringList{QStringLiteral("startPressVisualization 479 809 1000")});
    QCOMPARE(theShell.callsNamed(QStringLiteral("cancelPressVisualization")).size(), 1);

    theShell.clearCalls();
    theShell.setGesturePreference(QStringLiteral("APIonly"), true);
    GestureRecorder apiOnly;
    apiOnly.play(stillTap(1, 0, 80));
    // Reset before the check, because a failing QVERIFY leaves the function at once and the shared
    // shell would keep the preference for later tests.
    theShell.setGesturePreference(QStringLiteral("APIonly"), QVariant());
    QVERIFY(theShell.callsNamed(QStringLiteral("startPressVisualization")).isEmpty());
}

void TestGestureRecogniser::recordsCarryTheFingers_data()
{
    QTest::addColumn<QVector<double>>("lifts"); // the release times of the fingers 1, 2 and 3
    QTest::newRow("the leftmost lifts first") << QVector<double>{110, 100, 105};
    QTest::newRow("the rightmost lifts first") << QVector<double>{105, 110, 100};
    QTest::newRow("the middle one lifts first") << QVector<double>{100, 105, 110};
}

void TestGestureRecogniser::recordsCarryTheFingers()
{
    // Of three fingers the first is the leftmost, the second the rightmost and the third the
    // middle one, whichever of them lifts first: a tap acts where its option says.
    QFETCH(QVector<double>, lifts);
    GestureRecorder recorder;
    // The ids deliberately differ from the order across the surface: finger 2 is leftmost, 3
    // rightmost and 1 in the middle.
    recorder.play(touches::merged({stillTap(1, 0, lifts[0], {0.5, 0.2}), stillTap(2, 5, lifts[1], {0.2, 0.3}),
                                   stillTap(3, 10, lifts[2], {0.8, 0.4})}));
    QCOMPARE(recorder.summary(), QStringLiteral("Three Finger Tap 4"));
    const HXGestureData& data = recorder.reports()[0].data;
    QCOMPARE(data.startPoint1, (Vector2D{0.2, 0.3}));
    QCOMPARE(data.startPoint2, (Vector2D{0.8, 0.4}));
    QCOMPARE(data.startPoint3, (Vector2D{0.5, 0.2}));
    QCOMPARE(data.startPixel2, recorder.analyzer().toPixels({0.8, 0.4}));
    // From the first touch-down at 0 to the last lift, which is at 110 in each row.
    QCOMPARE(data.elapsed, 110.0);
}

void TestGestureRecogniser::changeLogNamesTheSource()
{
    GestureRecorder recorder(RecogniserSettings(), QRect(0, 0, 1920, 1080), 400, 225, 1003);
    // The expected messages must be registered before the stroke is played; one that never arrives
    // fails the test. The prefix carries the 1003 given to the recorder.
    QTest::ignoreMessage(QtDebugMsg, "[id 1003] Detected gesture: Drag");
    QTest::ignoreMessage(QtDebugMsg, "[id 1003] ...Detected: Swiping LEFT");
    QTest::ignoreMessage(QtDebugMsg, "[id 1003] (gesture ended)");
    recorder.play(touches::stroke(1, kCentre, {0.3, 0.5}, 0, 100, 20));
}

QTEST_GUILESS_MAIN(TestGestureRecogniser)
#include "tst_gesturerecogniser.moc"
