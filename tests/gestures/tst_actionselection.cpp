// Action selection: the user's action for a step's names, with the latch that lets only a
// gesture and its reverse act, the reverse lock, Control forcing, the web-browser tables and the
// filters; and a recorded swipe played through the recogniser, the names and the selection.

#include "vorn-gestures/engine/actionselection.h"
#include "vorn-gestures/engine/gesturenames.h"

#include "fakegestureshell.h"
#include "touchsequence.h"

#include <QtTest>

#include <thread>

namespace {
// One step for the selection: its names and what it should give.
struct Step
{
    const char* primary;
    const char* secondary;
    const char* action;
    // True when the step is the reverse of the latched name, even if no action comes of it.
    bool reversal;
    // True when the latch blocks the step because it is neither the latched name nor its reverse.
    bool notReversal;
};

// Gathers the selector's return value and its output arguments, so that a test can check just the
// parts it cares about.
struct Outcome
{
    QString action;
    bool usedSecondary = false;
    bool reversal = false;
    bool notReversal = false;
    // The name that holds the latch after the call, empty when none does.
    QString latched;
};

// Runs the selection without gesture phases, so it suits tests of the latch, the reverse lock and
// the web tables. The selector keeps its latch between calls, which makes the order of calls part
// of each test.
Outcome select(ActionSelector& selector, const QString& primary, const QString& secondary, bool web = false)
{
    Outcome out;
    out.action = selector.selectGestureAction(primary, secondary, web, out.usedSecondary, out.reversal, out.notReversal,
                                              out.latched);
    return out;
}

// Adds the phases, which Control forcing depends on. Mind the order: here each name is followed by
// its phase, while the selector takes both names and then both phases. The web-browser flag is
// always false.
Outcome resolve(ActionSelector& selector, const QString& primary, OSX_GestureState phase, const QString& secondary = {},
                OSX_GestureState secondaryPhase = OSX_GestureStateChanged)
{
    Outcome out;
    out.action = selector.resolveGestureAction(primary, secondary, phase, secondaryPhase, false, out.usedSecondary,
                                               out.reversal, out.notReversal, out.latched);
    return out;
}
}

// Test data columns travel as QVariant, so the type has to be declared to Qt's meta-type system,
// and the macro has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(QVector<Step>)

class TestActionSelection : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs init() and cleanup() around each test function and each data row, so settings
    // changed in one do not reach the next.
    void init();
    void cleanup();
    void sequences_data();
    void sequences();
    void latchedNameIsReported();
    void controlForcesForTheWholeGesture();
    void webBrowserMode();
    void webBrowserMapFollowsTheSetting();
    void filters();
    void keyboardViewerTaps();
    void reverseLockOfAnEdgeSwipe();
    void reverseLockReleasedFromAnotherThread();
    void recordedSwipeUpAndDown();

private:
    std::unique_ptr<FakeGestureShell> theShell;
};

// Sets the actions the expectations below count on. "swipe two fingers up" gets "keystroke" so
// that there is a reversible name whose action is not repeated by its reverse.
void TestActionSelection::init()
{
    theShell = std::make_unique<FakeGestureShell>();
    theShell->setGestureAction("swipe three fingers up", "mission control");
    theShell->setGestureAction("swipe three fingers left", "swipe between spaces");
    theShell->setGestureAction("pinch and spread", "zoom");
    theShell->setGestureAction("swipe two fingers up", "keystroke");
}

void TestActionSelection::cleanup()
{
    // Destroys the shell before the next init(). Assigning over it there would build the new shell
    // while the old one still existed.
    theShell.reset();
}

// Each row is one run of steps through a single selector, so what a step should give depends on
// the steps before it.
void TestActionSelection::sequences_data()
{
    QTest::addColumn<QVector<Step>>("steps");
    // Step 1 latches "swipe three fingers up" and step 2 repeats it. Step 3 is its reverse and
    // gives "mission control" again. Step 4 has an action of its own, "swipe between spaces", but
    // the latch holds it back.
    QTest::newRow("three fingers up, then down, then left: the reverse repeats, the rest does nothing")
        << QVector<Step>{{"swipe three fingers up", "three finger drag", "mission control", false, false},
                         {"swipe three fingers up", "three finger drag", "mission control", false, false},
                         {"swipe three fingers down", "three finger drag", "mission control", true, false},
                         {"swipe three fingers left", "three finger drag", "", false, true}};
    // Both flags matter here: an empty action with reversal set is a recognised reverse with
    // nothing to do, not a step the latch blocked.
    QTest::newRow("the reverse of an action that is no system gesture: nothing, as a reversal")
        << QVector<Step>{{"swipe two fingers up", "two finger drag", "keystroke", false, false},
                         {"swipe two fingers down", "two finger drag", "", true, false}};
    // Without the empty step in the middle, the swipe left would be blocked as in the first row.
    QTest::newRow("a step without a name frees the latch")
        << QVector<Step>{{"swipe three fingers up", "three finger drag", "mission control", false, false},
                         {"", "", "", false, false},
                         {"swipe three fingers left", "three finger drag", "swipe between spaces", false, false}};
    // The secondary name turns from "spread" to "pinch" with no effect, and the swipe left still
    // gets its own action because nothing was latched.
    QTest::newRow("pinch and spread has no reverse: no latch")
        << QVector<Step>{{"pinch and spread", "spread", "zoom", false, false},
                         {"pinch and spread", "pinch", "zoom", false, false},
                         {"swipe three fingers left", "three finger drag", "swipe between spaces", false, false}};
    // "three finger drag" gives "no action" and leaves the latch open, so the swipe up in step 2
    // can take it and the swipe down in step 3 counts as its reverse.
    QTest::newRow("a name without a reverse first: the first reversible one latches")
        << QVector<Step>{{"three finger drag", "", "no action", false, false},
                         {"swipe three fingers up", "three finger drag", "mission control", false, false},
                         {"swipe three fingers down", "three finger drag", "mission control", true, false}};
}

void TestActionSelection::sequences()
{
    QFETCH(QVector<Step>, steps);
    // One selector for the whole row; a new one for each step would lose the latch under test.
    ActionSelector selector;
    for (int i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        const Outcome out = select(selector, step.primary, step.secondary);
        // Action, flags and step number go into one string, so a failed comparison shows the whole
        // result and which step it came from.
        const QString got = QStringLiteral("%1 %2 %3 (step %4)").arg(out.action).arg(out.reversal).arg(out.notReversal).arg(i + 1);
        const QString want =
            QStringLiteral("%1 %2 %3 (step %4)").arg(step.action).arg(step.reversal).arg(step.notReversal).arg(i + 1);
        // Leaves the function at the first mismatch; later steps build on the latch and would only
        // add follow-on failures.
        QCOMPARE(got, want);
    }
}

// The latched name is the one that began the gesture: it is empty for a name without a reverse,
// and it stays "swipe three fingers up" while the swipe down is being handled.
void TestActionSelection::latchedNameIsReported()
{
    ActionSelector selector;
    QCOMPARE(select(selector, "pinch and spread", "").latched, QString());
    QCOMPARE(select(selector, "swipe three fingers up", "").latched, QStringLiteral("swipe three fingers up"));
    QCOMPARE(select(selector, "swipe three fingers down", "").latched, QStringLiteral("swipe three fingers up"));
}

// One selector runs through several gestures, because forcing has to last from a beginning to the
// matching end and then be gone.
void TestActionSelection::controlForcesForTheWholeGesture()
{
    ActionSelector selector;
    theShell->desktop.controlKeyDown = true;
    QCOMPARE(resolve(selector, "two finger drag", OSX_GestureStateBegan).action, QStringLiteral("pan screen"));
    theShell->desktop.controlKeyDown = false; // released during the drag: nothing changes
    QCOMPARE(resolve(selector, "two finger drag", OSX_GestureStateChanged).action, QStringLiteral("pan screen"));
    // The ending step is still forced. The pinch that begins next, with Control up, gets the
    // user's own "zoom".
    QCOMPARE(resolve(selector, "two finger drag", OSX_GestureStateEnded).action, QStringLiteral("pan screen"));
    QCOMPARE(resolve(selector, "pinch and spread", OSX_GestureStateBegan).action, QStringLiteral("zoom"));

    // The pinch begins as the secondary name; the zoom ends with it.
    theShell->desktop.controlKeyDown = true;
    // Control is down as both names begin, and the forced action is "zoom screen", not the user's
    // "zoom".
    QCOMPARE(resolve(selector, "spread", OSX_GestureStateBegan, "pinch and spread", OSX_GestureStateBegan).action,
             QStringLiteral("zoom screen"));
    theShell->desktop.controlKeyDown = false;
    // The end of another name, "two finger drag", must not stop the forcing; the pinch step after
    // it still gives "zoom screen".
    QCOMPARE(resolve(selector, "two finger drag", OSX_GestureStateEnded).action, QStringLiteral("zoom screen"));
    // The secondary name that started the forcing ends here, and this last step is still forced.
    // The next beginning returns to "zoom".
    QCOMPARE(resolve(selector, "pinch", OSX_GestureStateChanged, "pinch and spread", OSX_GestureStateEnded).action,
             QStringLiteral("zoom screen"));
    QCOMPARE(resolve(selector, "pinch and spread", OSX_GestureStateBegan).action, QStringLiteral("zoom"));
    // Control held when something else begins forces nothing.
    theShell->desktop.controlKeyDown = true;
    // The phase is Changed, not Began, so Control being down now has no effect.
    QCOMPARE(resolve(selector, "pinch and spread", OSX_GestureStateChanged).action, QStringLiteral("zoom"));
}

// Shows which of the web-browser table and the user's settings wins, first by asking the table
// directly and then through the selection with its latch.
void TestActionSelection::webBrowserMode()
{
    ActionSelector selector;
    bool usedSecondary = false;
    // Asked directly, the table answers for the secondary name "pinch and spread", hence
    // usedSecondary.
    QCOMPARE(selector.webBrowserGestureAction("spread", "pinch and spread", usedSecondary), QStringLiteral("zoom"));
    QVERIFY(usedSecondary);
    // Through the selection a reversible name is latched first, and the latch decides.
    theShell->setGestureAction("spread", "show desktop");
    // The web flag is set, yet the user's "show desktop" wins over the table's "zoom", because the
    // reversible "spread" takes the latch.
    QCOMPARE(select(selector, "spread", "pinch and spread", true).action, QStringLiteral("show desktop"));
    // Frees the latch held by "spread"; otherwise it would still decide the steps below.
    select(selector, "", "", true);
    // The user's action is made to differ from the table's, so the "zoom" below can only have come
    // from the table.
    theShell->setGestureAction("pinch and spread", "zoom screen");
    const Outcome zoom = select(selector, "pinch and spread", "spread", true);
    QCOMPARE(zoom.action, QStringLiteral("zoom"));
    QVERIFY(!zoom.usedSecondary);
    const Outcome tap = select(selector, "tap", "", true);
    QCOMPARE(tap.action, QStringLiteral("click"));
    QVERIFY(!tap.usedSecondary);
    QCOMPARE(select(selector, "drag", "", true).action, QStringLiteral("scroll"));
    QCOMPARE(select(selector, "three finger tap", "", true).action, QStringLiteral("no action")); // the user's

    theShell->setActionOption("tap", "click nearest", false);
    theShell->setActionOption("tap", "click length", 90);
    // In web mode the table's true wins over the user's false; the next line, outside web mode,
    // gives the user's value.
    QCOMPARE(selector.getEngineActionOption("tap", "click nearest", HXPrefTypeBool, true), QVariant(true));
    QCOMPARE(selector.getEngineActionOption("tap", "click nearest", HXPrefTypeBool, false), QVariant(false));
    // Still the user's 90 in web mode: the table overrides some options and leaves this one alone.
    QCOMPARE(selector.getEngineActionOption("tap", "click length", HXPrefTypeInt, true), QVariant(90));
    QCOMPARE(selector.getEngineActionOption("press", "click using", HXPrefTypeString, true),
             QVariant(QStringLiteral("click using left button")));
    QCOMPARE(selector.webBrowserActionOption("drag", "scroll direction natural", HXPrefTypeBool), QVariant(true));
}

// The same selector lives through both changes, so the preference has to take effect on the next
// selection, without building a new selector.
void TestActionSelection::webBrowserMapFollowsTheSetting()
{
    ActionSelector selector;
    QCOMPARE(select(selector, "double tap", "", true).action, QStringLiteral("smart zoom"));
    theShell->setPreference("gesture web browser disable smart zoom", true);
    QCOMPARE(select(selector, "double tap", "", true).action, QStringLiteral("no action"));
    theShell->setPreference("gesture web browser disable smart zoom", false);
    QCOMPARE(select(selector, "double tap", "", true).action, QStringLiteral("smart zoom"));
}

void TestActionSelection::filters()
{
    ActionSelector selector;
    // The styluses are left at their defaults, as the toolbar cases differ only in how many
    // touches there are.
    const TouchMap one{{1, HXStylus()}};
    const TouchMap two{{1, HXStylus()}, {2, HXStylus()}};
    struct Case
    {
        bool flag;
        const TouchMap* touches;
        const char* action;
        const char* expectedAction;
        const char* expectedDescription;
    };
    // With one touch over a toolbar even "scroll" is dropped. With two touches the mouse actions
    // "click" and "click and drag" go but "scroll" stays. Without the flag nothing changes.
    const Case toolbar[] = {
        {true, &one, "scroll", "", "None (single touch occurred over a VORN toolbar)"},
        {true, &two, "click", "", "None (mouse event occurred over a VORN toolbar)"},
        {true, &two, "click and drag", "", "None (mouse event occurred over a VORN toolbar)"},
        {true, &two, "scroll", "scroll", "kept"},
        {false, &one, "click", "click", "kept"},
    };
    for (const Case& c : toolbar) {
        // The description starts as "kept", so a filter that leaves the action alone must leave
        // this marker alone too.
        QString action = c.action, description = QStringLiteral("kept");
        selector.suppressOverToolbar(c.flag, *c.touches, action, description);
        QCOMPARE(action, QString::fromLatin1(c.expectedAction));
        QCOMPARE(description, QString::fromLatin1(c.expectedDescription));
    }
    QString action = QStringLiteral("click"), description = QStringLiteral("kept");
    selector.suppressTapWhileScrolling(true, "two finger tap", action, description);
    QCOMPARE(action, QString());
    QCOMPARE(description, QStringLiteral("None (suppressed by scrolling or panning)"));
    action = QStringLiteral("click and drag");
    description = QStringLiteral("kept");
    // Two calls that must change nothing, checked together below: "press and tap" with "click and
    // drag" passes even while scrolling, and "tap" passes when nothing scrolls.
    selector.suppressTapWhileScrolling(true, "press and tap", action, description);
    selector.suppressTapWhileScrolling(false, "tap", action, description);
    QCOMPARE(action, QStringLiteral("click and drag"));
    QCOMPARE(description, QStringLiteral("kept"));
}

void TestActionSelection::keyboardViewerTaps()
{
    ActionSelector selector;
    HXGestureData data;
    // Fractions on purpose: the call is expected with 640 360, so the position is cut to whole
    // pixels, where rounding would give 641.
    data.startPixel1 = {640.7, 360.2};
    struct Case
    {
        int type;
        KeyboardViewerTapResult result;
        const char* action;
        const char* description;
    };
    // Starting from "double click", result 1 turns the action into "click", 4 empties it and 0
    // leaves it. The two-finger tap keeps its action although the result is 1, since only a plain
    // tap is passed to the viewer.
    const Case cases[] = {
        {HXGestureTap, 1, "click", "Click in Keyboard Viewer"},
        {HXGestureTap, 4, "", "Click Keyboard Viewer modifier key"},
        {HXGestureTap, 0, "double click", "kept"},
        {HXGestureTwoFingerTap, 1, "double click", "kept"},
    };
    for (const Case& c : cases) {
        // Drops the calls of the case before, so the list compared below belongs to this case
        // alone.
        theShell->clearCalls();
        theShell->keyboards.keyboardViewerTapResult = c.result;
        QString action = QStringLiteral("double click"), description = QStringLiteral("kept");
        selector.keyboardViewerTapAction(c.type, data, action, description);
        QCOMPARE(action, QString::fromLatin1(c.action));
        QCOMPARE(description, QString::fromLatin1(c.description));
        // An empty list for the two-finger tap proves that the viewer was not even asked.
        QCOMPARE(theShell->callsNamed("handleKeyboardViewerTap"),
                 c.type == HXGestureTap ? QStringList{"handleKeyboardViewerTap 640 360"} : QStringList());
    }
}

void TestActionSelection::reverseLockOfAnEdgeSwipe()
{
    ActionSelector selector;
    // Sets the lock directly with a name and its action, without a selection step first.
    selector.setReverseLock("swipe two fingers left from edge", "notification center");
    QVERIFY(selector.isReverseLockActive());
    // The plain swipe the same movement gives does nothing while the lock holds.
    Outcome out = select(selector, "swipe two fingers left", "two finger drag");
    QCOMPARE(out.action, QString());
    QVERIFY(out.notReversal);
    QCOMPARE(out.latched, QStringLiteral("swipe two fingers left from edge"));
    // Even the locked name itself does not act again; only its reverse gets through.
    out = select(selector, "swipe two fingers left from edge", "swipe two fingers left");
    QCOMPARE(out.action, QString());
    QVERIFY(out.notReversal);
    // The reverse releases it and performs its action again.
    out = select(selector, "swipe two fingers right", "two finger drag");
    // The action comes from the lock, which was given "notification center" along with the name.
    QCOMPARE(out.action, QStringLiteral("notification center"));
    QVERIFY(out.reversal);
    QVERIFY(!out.usedSecondary);
    QVERIFY(!selector.isReverseLockActive());
    // Stays set after the release, and is what keeps the rest of the same swipe from acting.
    QVERIFY(selector.justReversed());
    // Later steps of that gesture do nothing until it ends.
    out = select(selector, "swipe two fingers right", "two finger drag");
    QCOMPARE(out.action, QString());
    QVERIFY(out.notReversal);
    // Ends the gesture for the selector: the mark is cleared and an empty step follows. Only then
    // does the next name, "pinch and spread", act again.
    selector.clearJustReversed();
    select(selector, "", "");
    QCOMPARE(select(selector, "pinch and spread", "").action, QStringLiteral("zoom"));

    // The reverse as the secondary name releases it too.
    selector.setReverseLock("swipe two fingers left from edge", "notification center");
    // The primary name, "two finger drag", is not the reverse, so the release has to come from the
    // secondary one, and usedSecondary reports that.
    out = select(selector, "two finger drag", "swipe two fingers right");
    QCOMPARE(out.action, QStringLiteral("notification center"));
    QVERIFY(out.usedSecondary);
}

void TestActionSelection::reverseLockReleasedFromAnotherThread()
{
    // Notification Center's observer calls back on another thread; the lock is released only in
    // the selector's own thread, when it next handles its events.
    ActionSelector selector;
    selector.setReverseLock("swipe two fingers left from edge", "notification center");
    // The callback captures the selector by reference, so the selector must outlive the observer
    // thread, which is joined below.
    theShell->desktop.InvokeNotificationCenter([&selector] { selector.clearReverseLockCallback(); });
    std::thread observer(theShell->desktop.notificationCenterClosed);
    // After the join the callback has run to its end, so the lock still being active in the next
    // check shows that the release was only queued.
    observer.join();
    QVERIFY(selector.isReverseLockActive());
    // Waits while handling events in the selector's thread, which is what lets the queued release
    // run; a plain sleep would never see it.
    QTRY_VERIFY_WITH_TIMEOUT(!selector.isReverseLockActive(), 10000);
    // A release by the callback is no reversal, so the swipe right that follows is judged as an
    // ordinary first step.
    QVERIFY(!selector.justReversed());
    const Outcome out = select(selector, "swipe two fingers right", "two finger drag");
    QVERIFY(!out.reversal);
}

void TestActionSelection::recordedSwipeUpAndDown()
{
    // Three fingers swiped up, down and left in one touch, fed through the recogniser, the names
    // and the selection, with "swipe three fingers up" set to "mission control".
    QVector<TouchReport> reports;
    const double xs[] = {0.4, 0.5, 0.6};
    QPointF at[3] = {{xs[0], 0.6}, {xs[1], 0.6}, {xs[2], 0.6}};
    double t = 0;
    // The three fingers go down at the same time, before any movement, so the recogniser has a
    // three-finger touch from the start.
    for (int f = 0; f < 3; ++f)
        reports.append({f + 1, HXStylusDown, at[f].x(), at[f].y(), -1, t});
    // Sixteen frames of 0.006 move each finger by 0.096: up from y 0.6 to 0.504, back down to 0.6,
    // then left. Smaller y is up. No finger is lifted between the directions, so it all stays one
    // gesture and one latch.
    for (const QPointF step : {QPointF(0, -0.006), QPointF(0, 0.006), QPointF(-0.006, 0)}) {
        for (int frame = 0; frame < 16; ++frame) {
            // Time advances once per frame, so the three fingers' reports in a frame share one
            // time.
            t += 5;
            for (int f = 0; f < 3; ++f) {
                at[f] += step;
                reports.append({f + 1, HXStylusMoved, at[f].x(), at[f].y(), -1, t});
            }
        }
    }
    GestureRecorder recorder;
    recorder.play(reports);
    // Guards against a recording too short to try the phases and the latch over many steps.
    QVERIFY(recorder.reports().size() > 30);

    GestureNameResolver names;
    ActionSelector selector;
    // The phases come from comparing a step's names with those of the step before; both start
    // empty, as before any gesture.
    QString previousPrimary, previousSecondary;
    QStringList seen; // each primary name with what its steps gave
    for (const ReportedGesture& step : recorder.reports()) {
        QCOMPARE(step.type, HXGestureThreeFingerDrag);
        QString secondary;
        const QString primary = names.effectiveGestureName(step.type, secondary, 3, step.data);
        // Copies are passed as the first argument so that the previous names stay intact for the
        // last one. Only the phases are used afterwards; the selection takes the new names.
        QString primaryName = previousPrimary, secondaryName = previousSecondary;
        OSX_GestureState primaryPhase, secondaryPhase;
        gesturePhaseFromNames(primaryName, primaryPhase, primary, previousPrimary);
        gesturePhaseFromNames(secondaryName, secondaryPhase, secondary, previousSecondary);
        Outcome out;
        out.action = selector.resolveGestureAction(primary, secondary, primaryPhase, secondaryPhase, false, out.usedSecondary,
                                                   out.reversal, out.notReversal, out.latched);
        const QString entry = QStringLiteral("%1: %2%3%4")
                                  .arg(primary, out.action.isEmpty() ? QStringLiteral("nothing") : out.action,
                                       out.reversal ? QStringLiteral(", reversal") : QString(),
                                       out.notReversal ? QStringLiteral(", not a reversal") : QString());
        // Runs of equal steps shrink to one entry, so the expected list does not depend on how
        // many steps the recogniser reports for each direction.
        if (seen.isEmpty() || seen.last() != entry)
            seen.append(entry);
        // Updated last, once the phases for this step have been worked out.
        previousPrimary = primary;
        previousSecondary = secondary;
    }
    // The first steps have no name yet. The swipe left stays blocked despite its own action,
    // because no step without a name came in between to free the latch.
    QCOMPARE(seen, (QStringList{": nothing", "swipe three fingers up: mission control",
                                "swipe three fingers down: mission control, reversal",
                                "swipe three fingers left: nothing, not a reversal"}));
}

// Provides a core application without a GUI; its event handling is what the wait for the queued
// lock release relies on.
QTEST_GUILESS_MAIN(TestActionSelection)
#include "tst_actionselection.moc"
