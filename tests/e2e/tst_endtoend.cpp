// What a user of the installed suite sees: the suite installed by its own rules into a private
// root, its programs started from there on a private desktop (Xvfb whose output reports 0 mm,
// openbox, a tray, a session and accessibility bus), touches from a virtual touch screen fed
// through the installed library at a controller's pace, and what reaches the X server read by
// other clients: a GTK window that records what it gets, XInput 2, the root window's properties.
// Each function is one desktop (CTest runs them side by side); each row one thing a user does.

#include "macosnames.h"
#include "patternscreen.h"
#include "pulseserver.h"
#include "scenario.h"
#include "screenimage.h"
#include "suitesession.h"
#include "tuioreceiver.h"
#include "udpports.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtMath>
#include <QtTest>

#include <cmath>

#include <memory>

#include "xinputlistener.h" // after Qt: Xlib's macros clash with Qt's headers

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

// A picture of the screen for a person to look at, in the build folder's screenshots/.
void saveScreen(const QImage& image, const char* name)
{
    const QString folder = QString::fromLocal8Bit(qgetenv("VORN_BUILD_DIR")) + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    image.save(folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

// The keys that reached the server since the last drain: "down Alt_L".
QStringList serverKeys(XInputListener& listener)
{
    QStringList keys;
    for (const XInputListener::Event& event : listener.drain({XI_RawKeyPress, XI_RawKeyRelease})) {
        const char* name = XKeysymToString(event.keysym);
        keys << QStringLiteral("%1 %2").arg(event.type == XI_RawKeyPress ? "down" : "up", name ? name : "?");
    }
    return keys;
}

Seen recorded(const QStringList& lines)
{
    Seen seen;
    seen.recorder = lines;
    return seen;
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
        // Were the reverse lock it arms kept for a list that never shows, the page swipes below
        // would go on doing nothing.
        {"two-finger swipe left from the right edge: the notifications, which openbox lacks: nothing", {},
         together(2, {1900, 540}, {-500, 0}, 300),
         nothingButLogged("System action \"notification center\" not available here: Openbox has no notification list.")},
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
        {"three-finger tap: the word under the finger looked up, which Linux desktops lack: nothing", {}, tapsOf(3, 1),
         nothingButLogged("System action \"look up in dictionary\" not available here: Linux desktops have no look-up")},
        {"three-finger swipe left: the next desktop", {}, together(3, kCentre, {-500, 0}, 400), desktopMoved(1)},
        {"three-finger swipe right: the previous desktop", {}, together(3, kCentre, {500, 0}, 400), desktopMoved(-1), 1},
        {"fast three-finger swipe left (150 ms)", {}, together(3, kCentre, {-500, 0}, 150), desktopMoved(1)},
        {"slow three-finger swipe left (1.2 s)", {}, together(3, kCentre, {-500, 0}, 1200), desktopMoved(1)},
        {"three-finger swipe up: the overview, which openbox lacks: nothing", {}, together(3, kCentre, {0, -400}, 400),
         nothingButLogged("System action \"mission control\" not available here: Openbox has no overview")},
        {"three-finger swipe down: the application's windows, which openbox lacks: nothing", {},
         together(3, {960, 300}, {0, 400}, 400),
         nothingButLogged("System action \"show app windows\" not available here: Openbox has no view")},
        {"three-finger tap bound to the application switcher: openbox's Alt+Tab",
         {"gesture action Three Finger Tap=app switcher"}, tapsOf(3, 1),
         keysAtTheServer("down Alt_L, down Tab, up Tab, up Alt_L")},
        {"three-finger tap bound to hide application: the front application's window is minimised",
         {"gesture action Three Finger Tap=hide application"}, tapsOf(3, 1), recorderMinimised()},
    };
}

// Gestures whose contacts come as TUIO cursors, with no driver in their path.
QList<Scenario> tuioRows()
{
    return {
        {"TUIO tap: a click", {}, tapsOf(1, 1), clickAt(1, QPointF(700, 500))},
        {"TUIO drag: click and drag", {}, drag({600, 400}, {900, 500}, 600), dragged(1, {600, 400}, {900, 500})},
        {"TUIO two-finger drag up: a scroll", {}, together(2, kCentre, {0, -300}, 300), scrolled("down", 3)},
        {"TUIO fast two-finger drag: a scroll, not a tap", {}, together(2, kCentre, {0, -150}, 100), scrolled("down", 1)},
        {"TUIO spread: zoom in", {}, pinch(200, 700, 400), scrolled("up", 3, "control")},
        {"TUIO three-finger swipe left: the next desktop", {}, together(3, kCentre, {-500, 0}, 400), desktopMoved(1)},
    };
}

// The tray agent alone turns touches into the pointer's moves and the left button.
QList<Scenario> pointerRows()
{
    return {
        {"a tap clicks where the finger was", {}, tapsOf(1, 1), clickAt(1, QPointF(700, 500))},
        {"a drag drags", {}, drag({600, 400}, {900, 500}, 600), dragged(1, {600, 400}, {900, 500})},
        // Were it taken for a hold, the hold's right click would lift the button half a second in.
        {"a slow drag (10 px/s) holds the button to its end", {}, drag({600, 400}, {615, 400}, 1500),
         dragged(1, {600, 400}, {615, 400})},
        {"a slow circle (10 px/s) holds the button to its end", {},
         [](TouchScript& script) { script.arc(0, {700, 500}, 12, 0, 72, 0, 1500); },
         dragged(1, {712, 500}, QPointF(700, 500) + 12 * QPointF(std::cos(qDegreesToRadians(72.0)),
                                                                   std::sin(qDegreesToRadians(72.0))))},
    };
}

QList<Scenario> fourFingerRows()
{
    return {
        {"four-finger swipe left with swipes on: the next desktop", {kFourFingerSwipes},
         together(4, kCentre, {-500, 0}, 400), desktopMoved(1)},
        {"four-finger swipe right with swipes on: the previous desktop", {kFourFingerSwipes},
         together(4, kCentre, {500, 0}, 400), desktopMoved(-1), 1},
        {"four-finger swipe up with swipes on: the overview, which openbox lacks: nothing", {kFourFingerSwipes},
         together(4, kCentre, {0, -400}, 400),
         nothingButLogged("System action \"mission control\" not available here: Openbox has no overview")},
        {"four-finger swipe down with swipes on: the application's windows, which openbox lacks: nothing",
         {kFourFingerSwipes}, together(4, {960, 300}, {0, 400}, 400),
         nothingButLogged("System action \"show app windows\" not available here: Openbox has no view")},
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
    void screenZoom();
    // The same gestures as TUIO cursors sent straight to "VORN Gestures".
    void tuioGestures_data() { rows(tuioRows()); }
    void tuioGestures();

    // The daemon and the tray agent without the gestures app.
    void pointer_data() { rows(pointerRows()); }
    void pointer();
    void pressAndHold_data();
    void pressAndHold();
    void noClickMode();
    void pointerAfterTheDaemonRestarts();
    void trayAgentAsANormalUser();
    void touchSounds();

    // What a screen reader reads of the installed gestures app's settings window.
    void gesturesWindowWords();

    // The tools a user starts from the menu.
    void calibration();
    void annotation();
    void touchTest();
    void tuioOutput();

private:
    static void rows(const QList<Scenario>& list);
    void gesture();
    // Runs "VORN Calibrate" without words as the menu does, holding each cross it shows where it
    // shows it; its exit status, -1 when a cross did not come or it did not end.
    int calibrateByTheCrosses(int crosses, QString* why);
    // The function's session, started at its first row; false when it could not start.
    bool startSession(int programs);
    void play(const Scenario& row);
    // Waits until the recorder got nothing new for kQuietMs (at most boundMs).
    void waitForQuiet(int boundMs = 10000);

    std::unique_ptr<SuiteSession> theSession;
    bool theSessionStarted = false;
    int theTuioPort = 0; // the rows' contacts go there as TUIO when set, else through the driver
};

bool TestEndToEnd::startSession(int programs)
{
    if (!theSession) {
        theSession = std::make_unique<SuiteSession>();
        theSessionStarted = theSession->start(programs);
    }
    return theSessionStarted;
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
    s.listener().drain();
    TouchScript script = s.script();
    row.touches(script);
    if (theTuioPort != 0)
        s.playTuio(script, theTuioPort);
    else
        QVERIFY2(s.play(script), qPrintable(s.error()));
    const auto look = [&] {
        seen.recorder = s.desktop().lines(mark);
        seen.log = s.gestures().output().mid(logMark);
        seen.desktopAfter = s.rootCardinal("_NET_CURRENT_DESKTOP");
        seen.showingDesktop = s.rootCardinal("_NET_SHOWING_DESKTOP");
        seen.recorderState = s.windowState(s.desktop().recorderWindow());
        seen.serverKeys += serverKeys(s.listener());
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
    if (seen.recorderState == 3)
        QVERIFY(s.activate(s.desktop().recorderWindow()));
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
    QVERIFY2(startSession(SuiteSession::WithAgent | SuiteSession::WithGestures), qPrintable(theSession->error()));
    play(row);
}

void TestEndToEnd::tuioGestures()
{
    QFETCH(Scenario, row);
    QVERIFY2(startSession(SuiteSession::WithGestures), qPrintable(theSession->error()));
    SuiteSession& s = *theSession;
    if (theTuioPort == 0) {
        const int port = freeUdpPort();
        QVERIFY(port > 0);
        QVERIFY2(s.set({QStringLiteral("gesture receive touches from tuio=1"),
                        QStringLiteral("gesture tuio client port=%1").arg(port)}),
                 qPrintable(s.error()));
        theTuioPort = port;
    }
    play(row);
}

void TestEndToEnd::pointer()
{
    QFETCH(Scenario, row);
    QVERIFY2(startSession(SuiteSession::WithAgent), qPrintable(theSession->error()));
    play(row);
}

void TestEndToEnd::pressAndHold_data()
{
    QTest::addColumn<double>("noisePixels");
    QTest::addColumn<double>("pixelsPerSecond");
    QTest::addColumn<bool>("rightClick");
    QTest::newRow("held still: the right click") << 0.0 << 0.0 << true;
    QTest::newRow("held with +-2 px of noise on every 5 ms sample: the right click") << 2.0 << 0.0 << true;
    QTest::newRow("a slow drag of 10 px/s: none") << 0.0 << 10.0 << false;
}

// The driver's press and hold as its clients get it: the right button's records while the finger
// is still down (the tray agent posts no right click; the gestures app's own Press does).
void TestEndToEnd::pressAndHold()
{
    QFETCH(double, noisePixels);
    QFETCH(double, pixelsPerSecond);
    QFETCH(bool, rightClick);
    QVERIFY2(startSession(SuiteSession::WithAgent), qPrintable(theSession->error()));
    SuiteSession& s = *theSession;
    waitForQuiet();
    const QPointF from(800, 600);
    TouchScript script = s.script();
    if (pixelsPerSecond > 0)
        script.stroke(0, from, from + QPointF(pixelsPerSecond * 0.9, 0), 0, 900);
    else
        script.hold(0, from, 0, 900, noisePixels);
    QByteArray records;
    QVERIFY2(s.play(script, &records), qPrintable(s.error()));
    bool rightButton = false;
    for (const QByteArray& line : records.split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        if (words.value(0) == "record" && words.value(1).toInt() == s.device())
            rightButton = rightButton || (words.value(3).toInt() & 2);
    }
    QVERIFY2(rightButton == rightClick, records.constData());
    waitForQuiet();
}

// A device in click mode 3 ("no click", as the demo of scripts/run.sh sets its touch screen): the
// pointer follows the finger to where it lifts, and no button is pressed on the way.
void TestEndToEnd::noClickMode()
{
    QVERIFY2(startSession(SuiteSession::WithAgent), qPrintable(theSession->error()));
    SuiteSession& s = *theSession;
    waitForQuiet();
    QVERIFY2(s.setOnDevice({"click_mode=3"}), qPrintable(s.error()));
    XInputListener& listener = s.listener();
    listener.drain();
    const int mark = s.desktop().mark();
    const QPointF from(600, 400), to(900, 600);
    const bool played = s.play(s.script().stroke(0, from, to, 0, 600));
    const QPoint end = to.toPoint();
    const bool followed = played && listener.waitFor([&] { return (listener.pointer() - end).manhattanLength() <= 3; }, 5000);
    waitForQuiet();
    listener.read();
    const QString buttons = listener.describeButtons();
    const QStringList recorded = s.desktop().lines(mark);
    QVERIFY2(s.setOnDevice({"click_mode=0"}), qPrintable(s.error()));
    QVERIFY2(played, qPrintable(s.error()));
    QVERIFY2(followed, qPrintable(QStringLiteral("the pointer is at %1,%2").arg(listener.pointer().x()).arg(listener.pointer().y())));
    QVERIFY2(buttons.isEmpty(), qPrintable(buttons));
    QVERIFY2(recorded.filter(QStringLiteral("press")).isEmpty(), qPrintable(recorded.join(QStringLiteral(" | "))));
}

void TestEndToEnd::pointerAfterTheDaemonRestarts()
{
    QVERIFY2(startSession(SuiteSession::WithAgent), qPrintable(theSession->error()));
    SuiteSession& s = *theSession;
    QVERIFY(s.stopDaemon());
    QVERIFY2(s.startDaemon(), qPrintable(s.error()));
    // The agent reconnects by itself and registers anew.
    QVERIFY2(s.tapUntilClicked(QPointF(500, 700), 1, 30000), qPrintable(QString::fromLocal8Bit(s.agent().output())));
}

// A user who is not root: the agent's icon docks into the desktop's tray, and touches move the
// pointer and click.
void TestEndToEnd::trayAgentAsANormalUser()
{
    const int nobody = 65534;
    QVERIFY2(startSession(SuiteSession::DaemonOnly), qPrintable(theSession->error()));
    SuiteSession& s = *theSession;
    QVERIFY2(s.startAgent(nobody), qPrintable(s.error()));
    QVERIFY2(s.tapUntilClicked(QPointF(500, 700), 1, 30000), qPrintable(QString::fromLocal8Bit(s.agent().output())));
    QTRY_VERIFY2_WITH_TIMEOUT(s.desktop().trayIconsOf(s.agent().pid()) > 0, qPrintable(QString::fromLocal8Bit(s.agent().output())), 20000);
}

// The touch sound a user sets through vornutils (the device's sound.touch, the global sound.file.3
// naming a file in the driver's folder): the tray agent plays it at each touch on the session's
// sound server, a private PulseAudio whose null sink is recorded; a touch without it is silent.
void TestEndToEnd::touchSounds()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    PulseServer server(folder.path() + QStringLiteral("/pulse"));
    if (!server.start())
        QSKIP(qPrintable(QStringLiteral("No private PulseAudio server here (scripts/install-deps.sh installs it): ") + server.error()));
    QVERIFY2(startSession(SuiteSession::DaemonOnly), qPrintable(theSession->error()));
    SuiteSession& s = *theSession;
    QProcessEnvironment sound;
    for (const auto& setting : server.environment()) {
        if (setting.first == "PULSE_SERVER" || setting.first == "CANBERRA_DRIVER")
            sound.insert(QString::fromLatin1(setting.first), QString::fromLocal8Bit(setting.second));
    }
    QVERIFY2(s.startAgent(-1, sound), qPrintable(s.error()));
    QVERIFY2(s.tapUntilClicked(QPointF(500, 700), 1, 30000), qPrintable(QString::fromLocal8Bit(s.agent().output())));
    const QString file = s.suite().root() + QStringLiteral("/Library/Preferences/vorn/sounds/touch.wav");
    QVERIFY(QDir().mkpath(QFileInfo(file).path()));
    QVERIFY(PulseServer::writeTone(file, 300));
    QVERIFY2(s.set({QStringLiteral("sound.file.3=<app>sounds/touch.wav")}), qPrintable(s.error()));
    const TouchScript tap = s.script().hold(0, QPointF(600, 500), 0, 40).idle(300);

    QVERIFY2(server.startRecording(), qPrintable(server.error()));
    QVERIFY2(s.play(tap), qPrintable(s.error()));
    // The tap's click comes with what the agent would play.
    waitForQuiet();
    QCOMPARE(server.stopRecording(), 0);

    QVERIFY2(s.setOnDevice({QStringLiteral("sound.touch=3")}), qPrintable(s.error()));
    QVERIFY2(server.startRecording(), qPrintable(server.error()));
    QVERIFY2(s.play(tap), qPrintable(s.error()));
    QTRY_VERIFY2_WITH_TIMEOUT(server.loudest() > 1000, qPrintable(QString::fromLocal8Bit(s.agent().output())), 10000);
    server.stopRecording();
    QVERIFY2(s.setOnDevice({QStringLiteral("sound.touch=0")}), qPrintable(s.error()));
}

// The settings window the installed app opens when it is started again, as read through the
// desktop's accessibility bus: it names what it does on this desktop, no macOS feature.
void TestEndToEnd::gesturesWindowWords()
{
    QVERIFY2(startSession(SuiteSession::WithGestures), qPrintable(theSession->error()));
    SuiteSession& s = *theSession;
    SuiteProgram again;
    QVERIFY(again.start(s.suite().program(InstalledSuite::Gestures), {}, s.suite().environment()));
    QCOMPARE(again.waitForExit(20000), 0);
    QProcess reader;
    reader.setProcessEnvironment(s.suite().environment());
    reader.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(VORN_E2E_DIR "/accessibletexts.py"),
                                                      QString::number(s.gestures().pid()),
                                                      QStringLiteral("VORN Gestures Settings")});
    QVERIFY(reader.waitForFinished(90000));
    QVERIFY2(reader.exitCode() == 0, reader.readAllStandardError().constData());
    const QStringList texts = QString::fromUtf8(reader.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    QVERIFY2(texts.size() > 20, qPrintable(texts.join('\n')));
    // The first tab's three-finger tap, as it is by default.
    QVERIFY2(texts.contains(QStringLiteral("Look up word")), qPrintable(texts.join('\n')));
    const QStringList found = showntexts::macOSNamesIn(texts);
    QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
}

int TestEndToEnd::calibrateByTheCrosses(int crosses, QString* why)
{
    SuiteSession& s = *theSession;
    SuiteProgram tool;
    if (!tool.start(s.suite().program(InstalledSuite::Calibrate), {}, s.suite().environment())) {
        *why = QStringLiteral("the calibration tool did not start");
        return -1;
    }
    // The cross's centre is a red dot.
    const auto red = [](QRgb pixel) { return qRed(pixel) > 200 && qGreen(pixel) < 80 && qBlue(pixel) < 80; };
    QPoint last(-1000, -1000);
    for (int i = 0; i < crosses; ++i) {
        QPoint cross;
        bool shown = false;
        const QDeadlineTimer deadline(20000);
        while (!shown && !deadline.hasExpired()) {
            const std::optional<QPoint> centre = screenimage::centreOf(screenimage::grab(s.desktop().displayName()), red);
            shown = centre.has_value() && (centre.value() - last).manhattanLength() > 40;
            if (shown)
                cross = centre.value();
            else
                QThread::msleep(50);
        }
        if (!shown) {
            *why = QStringLiteral("cross %1 did not show: %2").arg(i + 1).arg(QString::fromLocal8Bit(tool.output()));
            return -1;
        }
        last = cross;
        if (!s.play(s.script().hold(0, cross, 0, 1000).idle(200))) {
            *why = s.error();
            return -1;
        }
    }
    const int status = tool.waitForExit(20000);
    if (status != 0)
        *why = QStringLiteral("the calibration tool ended with %1: %2").arg(status).arg(QString::fromLocal8Bit(tool.output()));
    return status;
}

// The device begins with a calibration that puts every touch at twice its place. "VORN Calibrate"
// binds it to the one screen at once and shows four crosses, each held until taken; after it, a
// touch lands where the finger is.
void TestEndToEnd::calibration()
{
    QVERIFY2(startSession(SuiteSession::WithAgent), qPrintable(theSession->error()));
    SuiteSession& s = *theSession;
    QVERIFY2(s.setOnDevice({"calibration_points=2", "calibration_margin=0", "calx0=0", "caly0=0", "calx1=32767",
                            "caly1=32767"}),
             qPrintable(s.error()));
    int mark = s.desktop().mark();
    QVERIFY2(s.tapUntilClicked(QPointF(400, 300), 1, 20000), qPrintable(s.desktop().lines(mark).join(" | ")));
    QVERIFY2(clickAt(1, QPointF(800, 600))(recorded(s.desktop().lines(mark).mid(0, 2))).isEmpty(),
             qPrintable(s.desktop().lines(mark).join(" | ")));

    QVERIFY2(s.setOnDevice({"calibration_points=4"}), qPrintable(s.error()));
    QString why;
    QVERIFY2(calibrateByTheCrosses(4, &why) == 0, qPrintable(why));
    QCOMPARE(s.deviceSetting("calibration_points"), QStringLiteral("4"));

    waitForQuiet();
    mark = s.desktop().mark();
    QVERIFY2(s.tapUntilClicked(QPointF(600, 400), 1, 20000), qPrintable(s.desktop().lines(mark).join(" | ")));
    const QString wrong = clickAt(1, QPointF(600, 400))(recorded(s.desktop().lines(mark).mid(0, 2)));
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

// The default profile's four-finger splay zooms the screen. This desktop has no magnifier of its
// own, so the gestures app's zoom window shows the area around the pointer magnified, beside it;
// the squeeze zooms back out and the window goes.
void TestEndToEnd::screenZoom()
{
    QVERIFY2(startSession(SuiteSession::WithAgent | SuiteSession::WithGestures), qPrintable(theSession->error()));
    SuiteSession& s = *theSession;
    PatternScreen pattern;
    QVERIFY(pattern.open(s.desktop().displayName(), SuiteSession::desktopSize()));
    const qint64 gestures = s.gestures().pid();
    const int logMark = s.gestures().mark();
    TouchScript in = s.script();
    splay(4, 60, 400, 500)(in);
    QVERIFY2(s.play(in), qPrintable(s.error()));
    std::optional<QRect> window;
    const bool shown = QTest::qWaitFor([&] { return bool(window = pattern.windowOf(gestures)); }, 10000);
    QVERIFY2(shown, s.gestures().output().mid(logMark).constData());

    // Inside its frame every pixel is one of the picture's, from a smaller area around the pointer.
    // The window comes with the splay's first zoom step and the app takes the others as it gets
    // to them, on a busy machine well after the player ended; the zoom gives the recorder nothing
    // to wait on, so the window is read until it shows the zoom (or the bound ends).
    const QPoint pointer = pattern.pointer();
    QImage screen;
    QPoint middle;
    QString seen;
    const auto zoomed = [&] {
        window = pattern.windowOf(gestures);
        if (!window)
            return false;
        screen = screenimage::grab(s.desktop().displayName());
        const QRect inner = window->adjusted(4, 4, -4, -4);
        const QPoint left = PatternScreen::whereFrom(screen.pixel(inner.left(), inner.center().y()));
        const QPoint right = PatternScreen::whereFrom(screen.pixel(inner.right(), inner.center().y()));
        const QPoint top = PatternScreen::whereFrom(screen.pixel(inner.center().x(), inner.top()));
        const QPoint bottom = PatternScreen::whereFrom(screen.pixel(inner.center().x(), inner.bottom()));
        middle = PatternScreen::whereFrom(screen.pixel(inner.center()));
        const double factorX = double(inner.width()) / qMax(1, right.x() - left.x());
        const double factorY = double(inner.height()) / qMax(1, bottom.y() - top.y());
        seen = QStringLiteral("window %1,%2 %3x%4, pointer %5,%6, shows %7,%8 to %9,%10 (x %11, %12)")
                   .arg(window->x()).arg(window->y()).arg(window->width()).arg(window->height())
                   .arg(pointer.x()).arg(pointer.y()).arg(left.x()).arg(top.y()).arg(right.x())
                   .arg(bottom.y()).arg(factorX).arg(factorY);
        return factorX > 1.1 && std::fabs(factorX - factorY) < 0.1 * factorX;
    };
    const bool magnified = QTest::qWaitFor(zoomed, 10000);
    QVERIFY(window);
    saveScreen(screen, "e2e-zoom-window");
    QVERIFY2(magnified, qPrintable(seen));
    QVERIFY2((middle - pointer).manhattanLength() <= 4, qPrintable(seen));
    QVERIFY2(!window->contains(pointer), qPrintable(seen));

    // The squeeze back; a slower or shorter one may leave a little zoom, which the next takes away.
    TouchScript out = s.script();
    splay(4, 400, 60, 500)(out);
    for (int tries = 0; tries < 3; ++tries) {
        QVERIFY2(s.play(out), qPrintable(s.error()));
        if (QTest::qWaitFor([&] { return !pattern.windowOf(gestures); }, 3000))
            break;
    }
    QVERIFY2(!pattern.windowOf(gestures), s.gestures().output().mid(logMark).constData());
}

// "VORN Annotate" as a new user starts it, with the device bound to no monitor yet: one canvas
// over the screen the driver puts its touches on, a finger's stroke drawn there, and a tap on the
// canvas clicks the window beneath it.
void TestEndToEnd::annotation()
{
    QVERIFY2(startSession(SuiteSession::WithAgent), qPrintable(theSession->error()));
    SuiteSession& s = *theSession;
    QByteArray devices;
    s.suite().utils({QStringLiteral("devices")}, &devices);
    QVERIFY2(devices.contains("Unassigned"), devices.constData());
    SuiteProgram annotate;
    QVERIFY(annotate.start(s.suite().program(InstalledSuite::Annotate), {}, s.suite().environment()));
    QVERIFY2(annotate.waitForOutput("Adding paint window for monitor: 1", 20000), annotate.output().constData());
    waitForQuiet();
    const QImage before = screenimage::grab(s.desktop().displayName());
    saveScreen(before, "e2e-annotate-before");

    const QPointF from(500, 500), to(1100, 700);
    QVERIFY2(s.play(s.script().stroke(0, from, to, 0, 600).idle(300)), qPrintable(s.error()));
    // The stroke: pixels along its line change, those far from it do not.
    const auto drawnAlong = [&](const QImage& now) {
        int changed = 0;
        for (int i = 1; i < 10; ++i) {
            const QPoint at = (from + (to - from) * (i / 10.0)).toPoint();
            changed += now.pixel(at) != before.pixel(at) ? 1 : 0;
        }
        return changed;
    };
    QImage after;
    const bool drawn = QTest::qWaitFor([&] { return drawnAlong(after = screenimage::grab(s.desktop().displayName())) >= 8; }, 10000);
    saveScreen(after, "e2e-annotate-stroke");
    QVERIFY2(drawn, qPrintable(QString::fromLocal8Bit(annotate.output())));
    QCOMPARE(after.pixel(QPoint(1500, 300)), before.pixel(QPoint(1500, 300)));
    QVERIFY2(!annotate.output().contains("does not have a painting window"), annotate.output().constData());
    // One canvas over the monitor, however many configuration changes came while it was made.
    QCOMPARE(s.desktop().mappedWindowsOf(annotate.pid(), SuiteSession::desktopSize()), 1);

    const int mark = s.desktop().mark();
    QVERIFY2(s.tapUntilClicked(QPointF(1400, 400), 1, 20000),
             qPrintable(s.desktop().lines(mark).join(" | ") + QString::fromLocal8Bit(annotate.output())));
    const QString wrong = clickAt(1, QPointF(1400, 400))(recorded(s.desktop().lines(mark).mid(0, 2)));
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    annotate.stop();
}

// "VORN Test" on the device's monitor draws a finger's path.
void TestEndToEnd::touchTest()
{
    QVERIFY2(startSession(SuiteSession::WithAgent), qPrintable(theSession->error()));
    SuiteSession& s = *theSession;
    QVERIFY2(s.setOnDevice({"monitor_number=1", "monitor_segment=1"}), qPrintable(s.error()));
    SuiteProgram tool;
    QVERIFY(tool.start(s.suite().program(InstalledSuite::Test), {"-d", QString::number(s.device())},
                       s.suite().environment()));
    // Full screen on the monitor once the driver is connected.
    const auto full = [&] {
        const QImage now = screenimage::grab(s.desktop().displayName(), QRect(0, 0, 1920, 40));
        return screenimage::count(now, now.rect(), [](QRgb pixel) { return qGray(pixel) < 40; }) < 100;
    };
    QVERIFY2(QTest::qWaitFor(full, 20000), tool.output().constData());
    waitForQuiet();
    const QImage before = screenimage::grab(s.desktop().displayName());
    const QPointF from(500, 300), to(1300, 800);
    QVERIFY2(s.play(s.script().stroke(0, from, to, 0, 600).hold(0, to, 600, 400)), qPrintable(s.error()));
    QImage after;
    const auto drawnAlong = [&] {
        after = screenimage::grab(s.desktop().displayName());
        int changed = 0;
        for (int i = 1; i < 10; ++i) {
            const QPoint at = (from + (to - from) * (i / 10.0)).toPoint();
            changed += after.pixel(at) != before.pixel(at) ? 1 : 0;
        }
        return changed >= 8;
    };
    const bool drawn = QTest::qWaitFor(drawnAlong, 10000);
    saveScreen(after, "e2e-vorntest-path");
    QVERIFY2(drawn, tool.output().constData());
    tool.stop();
}

// "VORN TUIO" sends the finger's drag as a TUIO cursor to a UDP listener: one session, set along
// the path in the screen's units, and gone from the alive list once lifted.
void TestEndToEnd::tuioOutput()
{
    QVERIFY2(startSession(SuiteSession::DaemonOnly), qPrintable(theSession->error()));
    SuiteSession& s = *theSession;
    tuiotest::TuioReceiver receiver;
    QVERIFY(receiver.isValid());
    SuiteProgram tuio;
    QVERIFY(tuio.start(s.suite().program(InstalledSuite::Tuio),
                       {"-b", "127.0.0.1", "-p", QString::number(receiver.port())}, s.suite().environment()));
    // Its empty object bundle comes each second once it serves.
    QVERIFY2(receiver.waitFor([](const tuiotest::TuioDatagram&) { return true; }, 20000) >= 0, tuio.output().constData());
    const int from = receiver.count();
    const QPointF start(400, 300), end(1400, 800);
    // Held a moment at both ends: the server sends what it last saw at its own rate.
    QVERIFY2(s.play(s.script().hold(0, start, 0, 200).stroke(0, start, end, 200, 600).hold(0, end, 800, 300).idle(300)),
             qPrintable(s.error()));
    const int lifted = receiver.waitFor(
        [](const tuiotest::TuioDatagram& datagram) {
            return datagram.isCursorBundle() && datagram.alive().isEmpty() && datagram.sets().isEmpty();
        },
        10000, from);
    QVERIFY2(lifted >= 0, tuio.output().constData());
    QList<QPointF> path;
    QSet<int> sessions;
    for (const tuiotest::TuioDatagram& datagram : receiver.datagrams().mid(from, lifted - from)) {
        for (const tuiotest::OscMessage& set : datagram.sets()) {
            sessions << set.arguments.value(1).toInt();
            path << QPointF(set.arguments.value(2).toDouble(), set.arguments.value(3).toDouble());
        }
    }
    QCOMPARE(sessions.size(), 1);
    QVERIFY(path.size() >= 10);
    const QPointF first(start.x() / 1920, start.y() / 1080), last(end.x() / 1920, end.y() / 1080);
    QVERIFY2((path.first() - first).manhattanLength() < 0.02, qPrintable(QStringLiteral("%1,%2").arg(path.first().x()).arg(path.first().y())));
    QVERIFY2((path.last() - last).manhattanLength() < 0.02, qPrintable(QStringLiteral("%1,%2").arg(path.last().x()).arg(path.last().y())));
    tuio.stop();
}

QTEST_GUILESS_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"
