// What a user of the installed suite sees: the suite installed by its own rules into a private
// root, its programs started from there on a private desktop (Xvfb whose output reports 0 mm,
// openbox, a tray, a session and accessibility bus), touches from a virtual touch screen fed
// through the installed library at a controller's pace, and what reaches the X server read by
// other clients: a GTK window that records what it gets, XInput 2, the root window's properties.
// Each function is one desktop (CTest runs them side by side); each row one thing a user does.

#include "scenario.h"
#include "suitesession.h"

#include <QDeadlineTimer>
#include <QThread>
#include <QtMath>
#include <QtTest>

#include <cmath>

#include <memory>

namespace {
constexpr QPointF kCentre(960, 540);
// The recorder is quiet once nothing new came for this long.
constexpr int kQuietMs = 600;
constexpr int kVerdictMs = 8000;

using namespace verdicts;

// n fingers side by side, 120 px apart around the point.
QVector<QPointF> fingers(int n, const QPointF& around, bool vertical = false)
{
    QVector<QPointF> points;
    for (int i = 0; i < n; ++i) {
        const double offset = (i - (n - 1) / 2.0) * 120;
        points << around + (vertical ? QPointF(0, offset) : QPointF(offset, 0));
    }
    return points;
}

// n fingers moving together by the motion.
std::function<void(TouchScript&)> together(int n, const QPointF& from, const QPointF& motion, int ms)
{
    return [=](TouchScript& script) {
        const QVector<QPointF> starts = fingers(n, from, std::abs(motion.x()) > std::abs(motion.y()));
        for (int i = 0; i < n; ++i)
            script.stroke(i, starts[i], starts[i] + motion, 0, ms);
    };
}

// Two fingers apart (spread, factor > 1) or together (pinch) about the centre.
std::function<void(TouchScript&)> pinch(double fromGap, double toGap, int ms)
{
    return [=](TouchScript& script) {
        script.stroke(0, kCentre - QPointF(fromGap / 2, 0), kCentre - QPointF(toGap / 2, 0), 0, ms);
        script.stroke(1, kCentre + QPointF(fromGap / 2, 0), kCentre + QPointF(toGap / 2, 0), 0, ms);
    };
}

std::function<void(TouchScript&)> tapsOf(int n, int times, int holdMs = 40, int gapMs = 120)
{
    return [=](TouchScript& script) {
        const QVector<QPointF> at = fingers(n, QPointF(700, 500));
        for (int t = 0; t < times; ++t) {
            for (int i = 0; i < n; ++i)
                script.hold(i, at[i], t * (holdMs + gapMs), holdMs);
        }
    };
}

std::function<void(TouchScript&)> drag(const QPointF& from, const QPointF& to, int ms)
{
    return [=](TouchScript& script) { script.stroke(0, from, to, 0, ms); };
}

// Fingers spreading from (or closing on) the centre, each along its own spoke.
std::function<void(TouchScript&)> splay(int n, double fromRadius, double toRadius, int ms)
{
    return [=](TouchScript& script) {
        for (int i = 0; i < n; ++i) {
            const double angle = qDegreesToRadians(90.0 + 360.0 * i / n);
            const QPointF spoke(std::cos(angle), std::sin(angle));
            script.stroke(i, kCentre + fromRadius * spoke, kCentre + toRadius * spoke, 0, ms);
        }
    };
}

// Two fingers turning a quarter about the centre.
std::function<void(TouchScript&)> rotation(int ms)
{
    return [=](TouchScript& script) {
        script.arc(0, kCentre, 200, 180, 270, 0, ms);
        script.arc(1, kCentre, 200, 0, 90, 0, ms);
    };
}

std::function<void(TouchScript&)> press(const QPointF& at, int ms, double jitter)
{
    return [=](TouchScript& script) { script.hold(0, at, 0, ms, jitter); };
}

std::function<void(TouchScript&)> then(std::function<void(TouchScript&)> first, int gapMs,
                                       std::function<void(TouchScript&)> second)
{
    return [=](TouchScript& script) {
        TouchScript later = script;
        first(script);
        second(later);
        script.append(later, script.lengthMs() + gapMs);
    };
}

const QString kTwoFingerNatural = QStringLiteral("gesture action option Two Finger Drag scroll direction natural");
const QString kDoubleTap = QStringLiteral("gesture double tap enabled=1");
// Command T, stored one higher as the keystroke recorder stores its key and modifiers.
const QStringList kTwoFingerTapTypesCommandT{QStringLiteral("gesture action Two Finger Tap=keystroke"),
                                             QStringLiteral("gesture action option Two Finger Tap keystroke code=18"),
                                             QStringLiteral("gesture action option Two Finger Tap keystroke modifiers=1048577")};
const QString kFourFingerSwipes = QStringLiteral("gesture use four finger swipes=1");
const QString kTwoFingerSwipes = QStringLiteral("gesture use two finger swipes=1");

QList<Scenario> oneFingerRows()
{
    return {
        {"tap: a click where the finger was", {}, tapsOf(1, 1), clickAt(1, QPointF(700, 500))},
        {"double tap bound to smart zoom: Control+0", {kDoubleTap, "gesture action Double Tap=smart zoom"}, tapsOf(1, 2),
         keyed("0", "control")},
        {"press and hold with a controller's noise: a right click", {}, press({800, 600}, 1300, 2), clicks(3, 1)},
        {"drag: click and drag", {}, drag({600, 400}, {900, 500}, 600), dragged(1, {600, 400}, {900, 500})},
        {"slow drag (50 px/s): click and drag", {}, drag({600, 400}, {700, 400}, 2000), dragged(1, {600, 400}, {700, 400})},
        {"drag bound to scroll: wheel steps", {"gesture action Drag=scroll"}, drag({900, 700}, {900, 400}, 400),
         scrolled("down", 3)},
        {"smart zoom after a press: nothing an earlier gesture left swallows it",
         {kDoubleTap, "gesture action Double Tap=smart zoom"}, then(press({800, 600}, 1300, 0), 600, tapsOf(1, 2)),
         allOf(keyedAmong("0", "control"), clicks(3, 1))},
    };
}

QList<Scenario> twoFingerRows()
{
    return {
        {"two-finger tap: a right click", {}, tapsOf(2, 1), clicks(3, 1)},
        {"two-finger tap bound to a keystroke: Command T as Control+T", kTwoFingerTapTypesCommandT, tapsOf(2, 1),
         keyed("t", "control")},
        {"two-finger swipe right with swipes on: back a page (XF86Back)", {kTwoFingerSwipes},
         together(2, kCentre, {500, 0}, 200), keyed("Back", "none")},
        {"two-finger swipe left with swipes on: forward a page (XF86Forward)", {kTwoFingerSwipes},
         together(2, kCentre, {-500, 0}, 200), keyed("Forward", "none")},
        {"spread: zoom in (Control with the wheel up)", {}, pinch(200, 700, 400), scrolled("up", 3, "control")},
        {"pinch: zoom out (Control with the wheel down)", {}, pinch(700, 200, 400), scrolled("down", 3, "control")},
        {"fast pinch (200 ms)", {}, pinch(700, 200, 200), scrolled("down", 3, "control")},
        {"slow spread (1.5 s)", {}, pinch(200, 700, 1500), scrolled("up", 3, "control")},
        {"rotate: nothing on X, the rotation recorded", {}, rotation(600), nothingButLogged("Detected: Rotating")},
    };
}

QList<Scenario> scrollRows()
{
    return {
        {"two-finger drag up: the page follows (natural scrolling)", {}, together(2, kCentre, {0, -300}, 300),
         scrolled("down", 3)},
        {"two-finger drag down, natural scrolling", {}, together(2, kCentre, {0, 300}, 300), scrolled("up", 3)},
        {"two-finger drag up, natural scrolling off", {kTwoFingerNatural + "=0"}, together(2, kCentre, {0, -300}, 300),
         scrolled("up", 3)},
        {"two-finger drag sideways: the wheel sideways", {}, together(2, kCentre, {-400, 0}, 300), scrolled("right", 3)},
        {"fast two-finger drag (150 px in 100 ms): a scroll, not a tap", {}, together(2, kCentre, {0, -150}, 100),
         scrolled("down", 1)},
        {"slow two-finger drag (200 px in 1.5 s)", {}, together(2, kCentre, {0, 200}, 1500), scrolled("up", 2)},
    };
}

QList<Scenario> threeFingerRows()
{
    return {
        {"three-finger tap: look up in dictionary (Control+Super+D)", {}, tapsOf(3, 1), keyed("d", "control+super")},
        {"three-finger swipe left: the next desktop", {}, together(3, kCentre, {-500, 0}, 400), desktopMoved(1)},
        {"three-finger swipe right: the previous desktop", {}, together(3, kCentre, {500, 0}, 400), desktopMoved(-1), 1},
        {"fast three-finger swipe left (150 ms)", {}, together(3, kCentre, {-500, 0}, 150), desktopMoved(1)},
        {"slow three-finger swipe left (1.2 s)", {}, together(3, kCentre, {-500, 0}, 1200), desktopMoved(1)},
        {"three-finger swipe up: Mission Control (Super+Up)", {}, together(3, kCentre, {0, -400}, 400), keyed("Up", "super")},
        {"three-finger swipe down: application windows (Super+Down)", {}, together(3, {960, 300}, {0, 400}, 400),
         keyed("Down", "super")},
        {"three-finger tap bound to the application switcher", {"gesture action Three Finger Tap=app switcher"},
         tapsOf(3, 1), keyed("Tab", "control")},
    };
}

QList<Scenario> fourFingerRows()
{
    return {
        {"four-finger swipe left with swipes on: the next desktop", {kFourFingerSwipes},
         together(4, kCentre, {-500, 0}, 400), desktopMoved(1)},
        {"four-finger swipe right with swipes on: the previous desktop", {kFourFingerSwipes},
         together(4, kCentre, {500, 0}, 400), desktopMoved(-1), 1},
        {"four-finger swipe up with swipes on: Mission Control", {kFourFingerSwipes}, together(4, kCentre, {0, -400}, 400),
         keyed("Up", "super")},
        {"four-finger swipe down with swipes on: application windows", {kFourFingerSwipes},
         together(4, {960, 300}, {0, 400}, 400), keyed("Down", "super")},
        {"four-finger splay, squeeze and splay apart: show the desktop", {"gesture four finger squeeze splay separate=1"},
         splay(4, 60, 300, 400), desktopShown()},
    };
}
}

Q_DECLARE_METATYPE(Scenario)

class TestEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    // Through the driver: the virtual touch screen, the daemon, the tray agent and "VORN Gestures".
    void oneFinger_data() { rows(oneFingerRows()); }
    void oneFinger() { gesture(); }
    void twoFingers_data() { rows(twoFingerRows()); }
    void twoFingers() { gesture(); }
    void twoFingerScrolls_data() { rows(scrollRows()); }
    void twoFingerScrolls() { gesture(); }
    void threeFingers_data() { rows(threeFingerRows()); }
    void threeFingers() { gesture(); }
    void fourFingers_data() { rows(fourFingerRows()); }
    void fourFingers() { gesture(); }

private:
    static void rows(const QList<Scenario>& list);
    void gesture();
    SuiteSession& session(int programs);
    void play(const Scenario& row);
    // Waits until the recorder got nothing new for kQuietMs (at most boundMs).
    void waitForQuiet(int boundMs = 10000);

    std::unique_ptr<SuiteSession> theSession;
};

SuiteSession& TestEndToEnd::session(int programs)
{
    if (!theSession) {
        theSession = std::make_unique<SuiteSession>();
        if (!theSession->start(programs))
            qFatal("the end-to-end session did not start: %s", qPrintable(theSession->error()));
    }
    return *theSession;
}

void TestEndToEnd::waitForQuiet(int boundMs)
{
    const QDeadlineTimer deadline(boundMs);
    int count = theSession->desktop().mark();
    QDeadlineTimer quiet(kQuietMs);
    while (!deadline.hasExpired() && !quiet.hasExpired()) {
        QThread::msleep(50);
        const int now = theSession->desktop().mark();
        if (now != count) {
            count = now;
            quiet.setRemainingTime(kQuietMs);
        }
    }
}

void TestEndToEnd::play(const Scenario& row)
{
    SuiteSession& s = *theSession;
    QVERIFY2(s.set(row.settings), qPrintable(s.error()));
    waitForQuiet();
    if (s.rootCardinal("_NET_CURRENT_DESKTOP") != row.startDesktop)
        QVERIFY(s.switchToDesktop(row.startDesktop));
    Seen seen;
    seen.desktopBefore = s.rootCardinal("_NET_CURRENT_DESKTOP");
    const int mark = s.desktop().mark();
    const int logMark = s.gestures().mark();
    TouchScript script = s.script();
    row.touches(script);
    QVERIFY2(s.play(script), qPrintable(s.error()));
    const auto look = [&] {
        seen.recorder = s.desktop().lines(mark);
        seen.log = s.gestures().output().mid(logMark);
        seen.desktopAfter = s.rootCardinal("_NET_CURRENT_DESKTOP");
        seen.showingDesktop = s.rootCardinal("_NET_SHOWING_DESKTOP");
        return row.verdict(seen);
    };
    const QDeadlineTimer deadline(kVerdictMs);
    while (!look().isEmpty() && !deadline.hasExpired())
        QThread::msleep(50);
    waitForQuiet();
    const QString wrong = look();
    // What the row changed goes back before the next.
    QVERIFY2(s.unset(row.settings), qPrintable(s.error()));
    if (seen.desktopAfter != 0)
        QVERIFY(s.switchToDesktop(0));
    if (seen.showingDesktop == 1)
        QVERIFY(s.setShowingDesktop(false));
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong + QStringLiteral("\nthe gestures app said:\n") + QString::fromLocal8Bit(seen.log)));
}

void TestEndToEnd::rows(const QList<Scenario>& list)
{
    QTest::addColumn<Scenario>("row");
    for (const Scenario& row : list)
        QTest::newRow(qPrintable(row.name)) << row;
}

void TestEndToEnd::gesture()
{
    QFETCH(Scenario, row);
    session(SuiteSession::WithAgent | SuiteSession::WithGestures);
    play(row);
}

QTEST_GUILESS_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"
