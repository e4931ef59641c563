// The gesture engine's steps one at a time on the test's thread, with the event-posting thread
// not running: the records they queue, what they post at once, the generator's calls and the
// window requests. Dispatch and cursor repositioning, the gesture handling's rules, the mouse
// sequences, scroll momentum and the performers. The queue's clock is the test's.

#include "fakegestureshell.h"
#include "outputfixtures.h"
#include "platformfakes.h"

#include "vorn-gestures/engine/actiondispatch.h"
#include "vorn-gestures/engine/gestureengine.h"
#include "vorn-gestures/engine/iossimulatormode.h"
#include "vorn-gestures/engine/withheldgestures.h"
#include "vorn-gestures/output/actionperformers.h"
#include "vorn-gestures/output/eventposting.h"
#include "vorn-gestures/output/eventpostingqueue.h"
#include "vorn-gestures/output/eventpostingstate.h"
#include "vorn-gestures/output/gesturehandling.h"
#include "vorn-gestures/output/mousesequences.h"
#include "vorn-gestures/output/savedcursor.h"
#include "vorn-gestures/output/screenzoom.h"
#include "vorn-gestures/output/scrollmomentum.h"
#include "vorn-gestures/recognition/gesturerecordops.h"

#include <QtTest>

#include <cfloat>
#include <cstdlib>

using namespace outputfixtures;
using Q = QueuedMouseEvent;

namespace {
constexpr int kTimeoutMs = 5000;

// The normalised position is the pixel position divided by 1000, which fits the 1000 × 1000
// display of initTestCase: (100, 200) becomes (0.1, 0.2). Fields not set here keep their defaults.
HXStylus finger(qint32 state, double x, double y)
{
    HXStylus stylus;
    stylus.kind = HXStylusKindFinger;
    stylus.state = state;
    stylus.position = {x / 1000, y / 1000};
    stylus.screenPosition = {x, y};
    return stylus;
}

// The queued records as "type x y" texts (waits as "wait ms").
QStringList queued()
{
    QStringList texts;
    // Reads the queue without taking anything out, so a test can look at it several times. Whole
    // coordinates print without decimals, which lets the expected texts be written as "5 100 201".
    for (const QueuedMouseEvent& record : queuedMouseEvents()) {
        // A wait has no position and shows its length instead. Records that are neither mouse
        // events nor tablet proximity, such as "12" or "1002", show their bare type.
        if (record.type == Q::Wait)
            texts << QStringLiteral("wait %1").arg(record.waitMs);
        else if (record.isMouseType() || record.type == Q::TabletProximity)
            texts << QStringLiteral("%1 %2 %3").arg(record.type).arg(record.position.x).arg(record.position.y);
        else
            texts << QString::number(record.type);
    }
    return texts;
}
}

// The tests call the engine directly and look at three places: the queue (through queued()), the
// events theInput saw posted at once, and the calls of theGenerator and theDesktop. The engine's
// state is global and outlives a test, so init() winds it down before each one, and many tests
// drain the queue themselves at their end.
class TestGestureEngine : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void repositioningTheCursor_data();
    void repositioningTheCursor();
    void smartZoomReturnsTheCursor();
    void aOneShotActionShowsTheCursorOnlyWithReset();
    void windowActionsOfATapAimAtItsTapPoints();
    void theSwipeAxisSurvivesOnlySwipes();
    void aSwipeStepCarriesItsDirectionBit_data();
    void aSwipeStepCarriesItsDirectionBit();
    void aSwipeBetweenSpacesSwitchesTheDesktopOncePerDirection();
    void aSwipeEndingAfterItsBeganStepStillSwitches();
    void aMergedScrollStepScrollsAsFarAsItsSteps();
    void gestureHandlingRules_data();
    void gestureHandlingRules();
    void aFingerStoppingMomentumSuppressesTaps();
    void withheldSwipes_data();
    void withheldSwipes();
    void iosSimulatorOneFinger_data();
    void iosSimulatorOneFinger();
    void iosSimulatorPinch();
    void clickSequences_data();
    void clickSequences();
    void dragSteps();
    void zoomProbePoints_data();
    void zoomProbePoints();
    void momentumDecaysAndEnds();
    void momentumBoostAndSlowEnds();
    void scrollFractionsCarry();
    void nearestElementClicks_data();
    void nearestElementClicks();
    void clickAndDragReplaysThePathBeforeDetection();
    void keystrokes_data();
    void keystrokes();
    void speedFactors_data();
    void speedFactors();
    void zoomScreenAmounts_data();
    void zoomScreenAmounts();
    void aMergedZoomStepZoomsAsFarAsItsSteps_data();
    void aMergedZoomStepZoomsAsFarAsItsSteps();

private:
    void drainQueue();
    void touchEntry(const TouchMap& touches, HXGestureType type, HXGestureState state);

    FakeGestureShell theShell;
    RecordingSyntheticInput theInput;
    // Each guard points to the fake declared just before it. Keep the pairs in this order, so that
    // on destruction the guard goes first.
    ScopedPlatformFake<SyntheticInput> theInputGuard{&theInput};
    RecordingDesktopActions theDesktop;
    ScopedPlatformFake<DesktopActions> theDesktopGuard{&theDesktop};
    FakeDisplayList theDisplays;
    ScopedPlatformFake<DisplayList> theDisplayGuard{&theDisplays};
    FakeScreenZoomSettings theZoomSettings;
    ScopedPlatformFake<ScreenZoomSettings> theZoomGuard{&theZoomSettings};
    // Time moves only when a test moves it, so waits in the queue and time limits in the engine
    // come out the same on each run.
    ManualClock theClock;
    // Does not own the generator: eventPostingState() does, and the pointer is no longer valid
    // once cleanupTestCase has reset it.
    RecordingMultitouchEventGenerator* theGenerator = nullptr;
};

void TestGestureEngine::initTestCase()
{
    // One display of 1000 × 1000 pixels with its corner at (0, 0). finger(), the zoom probe points
    // and the wiggle's corner at (999, 999) rest on this size.
    DisplayInfo display;
    display.geometry = QRect(0, 0, 1000, 1000);
    theDisplays.list = {display};
    auto generator = std::make_unique<RecordingMultitouchEventGenerator>(12);
    // Taken before the move below, which leaves the local pointer empty.
    theGenerator = generator.get();
    eventPostingState().generator = std::move(generator);
    // The zoom tests call this again after they change theZoomSettings.keys.
    initializeScreenZoomTracking();
}

void TestGestureEngine::cleanupTestCase()
{
    // Destroys the generator that theGenerator points to; nothing may use that pointer afterwards.
    eventPostingState().generator.reset();
}

// Plays the queue to its end through the same tick function that handles it in use, so the events
// are really posted to theInput. A test that counts posted events must therefore clear or count
// them after draining.
void TestGestureEngine::drainQueue()
{
    // The limit keeps a queue that never empties from hanging the run.
    for (int tick = 0; tick < 10000 && !queuedMouseEvents().isEmpty(); ++tick) {
        // One second per tick is longer than the waits these tests queue, the longest being the
        // wiggle's 200 ms, so no wait holds up the draining.
        theClock.advance(1000);
        mouseEventLoopTick();
    }
}

// The order matters. Stopping momentum and panning can still queue records, so both come before
// the drain; draining posts events, so the logs are cleared after it. Gesture actions and action
// options are not cleared here: a value set by one test reaches the next unless the test takes it
// back itself.
void TestGestureEngine::init()
{
    stopScrollMomentum();
    // Momentum that was told to stop still needs a step or more to send its closing record, as
    // momentumDecaysAndEnds shows, so it is stepped until nothing is pending. The limit of 100
    // bounds the loop.
    for (int step = 0; step < 100 && isMomentumPending(); ++step)
        stepScrollMomentum();
    stopScreenPanning();
    drainQueue();
    resetGestureEngine();
    theInput.clearPosted();
    theShell.clearCalls();
    // An invalid QVariant takes a preference back to being unset, so the engine's own default
    // applies, which is not the same as setting it to false.
    for (const char* name : {"reset mouse position", "hide cursor during touches", "APIonly",
                                "gesture mouse wiggle duration"})
        theShell.setGesturePreference(name, QVariant());
    // The same name as in the list above, but set through setPreference, which is the call
    // clickSequences uses; both are cleared.
    theShell.setPreference(QStringLiteral("gesture mouse wiggle duration"), QVariant());
    theShell.cursor.cursorHidden = false;
    theShell.desktop.shiftKeyDown = false;
    theShell.desktop.nearestElement = NearestClickableElement();
    // Puts a second between two tests, so that a time kept from the last one lies clearly in the
    // past.
    theClock.advance(1000);
}

// Sends one step through the gesture handling as the event-posting thread would. The first contact
// gives point 1 and the last gives point 2; with a single contact both are the same.
void TestGestureEngine::touchEntry(const TouchMap& touches, HXGestureType type, HXGestureState state)
{
    HXGestureData data;
    // first() and last() need an element; without contacts the points keep their defaults.
    if (!touches.isEmpty()) {
        // Start and current position are equal, so the step shows no distance covered; only the
        // velocity says that something moves.
        data.startPixel1 = data.pixel1 = touches.first().screenPosition;
        data.startPoint1 = data.point1 = touches.first().position;
        data.startPixel2 = data.pixel2 = touches.last().screenPosition;
    }
    data.velocity = {0.5, 0};
    handleTouchEntry(touches, type, state, 0, data);
}

void TestGestureEngine::repositioningTheCursor_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("phase");
    QTest::addColumn<bool>("override");
    QTest::addColumn<bool>("point");  // a cursor point comes back
    QTest::addColumn<int>("moves");   // mouse moves the dispatch posts itself
    // The phase is cast to OSX_GestureState: 1 is the step that begins the action, 2 a later one.
    // Only the first may move the cursor, or the pointer would be pulled back to the fingers at
    // each update.
    QTest::newRow("scroll at its start: moved once") << "scroll" << 1 << false << true << 1;
    QTest::newRow("scroll later: the point, no move") << "scroll" << 2 << false << true << 0;
    QTest::newRow("click: none") << "click" << 1 << false << false << 0;
    // A click takes no part in repositioning by itself; the override option turns it on for this
    // gesture.
    QTest::newRow("click with override: moved first") << "click" << 1 << true << true << 1;
    // These actions still hand back the point for their events, but leave the pointer where it is.
    QTest::newRow("swipe: never moved") << "swipe" << 1 << false << true << 0;
    QTest::newRow("desktop launchpad: never moved") << "desktop launchpad" << 1 << false << true << 0;
    QTest::newRow("keystroke: off by default") << "keystroke" << 1 << false << false << 0;
}

void TestGestureEngine::repositioningTheCursor()
{
    QFETCH(QString, action);
    QFETCH(int, phase);
    QFETCH(bool, override);
    QFETCH(bool, point);
    QFETCH(int, moves);
    const QString gesture = QStringLiteral("two finger drag");
    theShell.setActionOption(gesture, QStringLiteral("override reposition cursor"), override);
    const TouchMap touches{{1, finger(HXStylusMoved, 100, 200)}, {2, finger(HXStylusMoved, 300, 400)}};
    // The starting values are meant to be wrong, so that what the dispatch writes can be told from
    // what was there before: the rotation of 7 has to come back as 0.
    quint32 type = 99;
    OSX_GestureData eventData;
    eventData.rotation = 7;
    Vector2D cursor;
    performGestureAction(type, eventData, cursor, touches, action, gesture, HXGestureData(), OSX_GestureState(phase),
                         OSX_GestureState(0), 0, false);
    // kNoCursorPoint is the mark for "no point". The comparison goes both ways, so a row without a
    // point also fails if one is returned.
    QCOMPARE(cursor == kNoCursorPoint, !point);
    // The point is the middle of the two contacts: (100 + 300) / 2 = 200 and (200 + 400) / 2 =
    // 300.
    if (point)
        QCOMPARE(cursor, (Vector2D{200, 300}));
    // Counts only the moves posted at once to theInput. Moves placed in the queue are not in this
    // number.
    int posted = 0;
    for (const QuartzEvent& event : theInput.quartzEvents())
        posted += event.type == QuartzEvent::MouseMoved ? 1 : 0;
    QCOMPARE(posted, moves);
    QCOMPARE(eventData.rotation, 0.0f); // zeroed on entry
    // Takes the option back, since init() leaves action options alone and later tests use the same
    // gesture.
    theShell.setActionOption(gesture, QStringLiteral("override reposition cursor"), QVariant());
}

void TestGestureEngine::smartZoomReturnsTheCursor()
{
    theShell.setGesturePreference(QStringLiteral("reset mouse position"), true);
    theShell.setGesturePreference(QStringLiteral("hide cursor during touches"), true);
    // The place to return to. It differs from the contact at (100, 100), so the queued move shows
    // which of the two was used.
    saveMousePositionForReset(12, 34);
    quint32 type = 0;
    OSX_GestureData eventData;
    Vector2D cursor;
    const TouchMap touches{{1, finger(HXStylusDown, 100, 100)}};
    performGestureAction(type, eventData, cursor, touches, QStringLiteral("smart zoom"), QStringLiteral("two finger double tap"),
                         HXGestureData(), OSX_GestureStateBegan, OSX_GestureState(0), 0, false);
    QCOMPARE(type, 22u);
    QCOMPARE(eventData.magnification, 0.0f); // zeroed, nothing filled
    QCOMPARE(eventData.motion, 0);
    QCOMPARE(eventData.swipeDirection, 0);
    // A wait, the move back to the saved (12, 34), then the record that shows the cursor again.
    // The last one is there only because both preferences are on.
    QCOMPARE(queued(), (QStringList{"wait 10", "5 12 34", "1002"}));
}

// finishOneShotAction is called twice with one preference added in between: hiding alone queues
// nothing, and only together with the reset does the show record appear. No move comes with it, as
// this test saved no position to return to.
void TestGestureEngine::aOneShotActionShowsTheCursorOnlyWithReset()
{
    theShell.cursor.cursorHidden = true;
    theShell.setGesturePreference(QStringLiteral("hide cursor during touches"), true);
    finishOneShotAction();
    QCOMPARE(queued(), QStringList());
    theShell.setGesturePreference(QStringLiteral("reset mouse position"), true);
    finishOneShotAction();
    QCOMPARE(queued(), QStringList{"1002"});
}

void TestGestureEngine::windowActionsOfATapAimAtItsTapPoints()
{
    HXGestureData data;
    // Their middle is (200, 300), while the contacts below have theirs at (800, 800), so the
    // request tells which pair was used.
    data.startPixel1 = {100, 100};
    data.startPixel2 = {300, 500};
    // The contacts now lie elsewhere: the tap points count.
    const TouchMap touches{{1, finger(HXStylusUp, 900, 900)}, {2, finger(HXStylusUp, 700, 700)}};
    quint32 type = 0;
    OSX_GestureData eventData;
    Vector2D cursor;
    performGestureAction(type, eventData, cursor, touches, QStringLiteral("minimize window"),
                         QStringLiteral("two finger tap"), data, OSX_GestureStateBegan, OSX_GestureState(0), 0, false);
    // The window request is made some time after the dispatch returns, so it is waited for. The
    // count of 1 is absolute, as init() does not clear theDesktop: a desktop request from a test
    // run earlier would change it. Later tests compare with a count taken beforehand.
    QTRY_COMPARE_WITH_TIMEOUT(theDesktop.requests().size(), 1, kTimeoutMs);
    QCOMPARE(theDesktop.requests().last(), QStringLiteral("minimise 200 300"));
    // Without contacts or tap points: the warning and the point (0, 0).
    MessageLog log;
    // The data still holds both tap points, but the name is that of a drag, for which they do not
    // count; with no contacts either, nothing is left to take a position from.
    QCOMPARE(gestureScreenPosition(TouchMap(), QStringLiteral("drag"), data), kZeroVector);
    QCOMPARE(log.count(QStringLiteral("Error: tried to get screen position of gesture with no touches")), 1);
}

// Follows the remembered axis and direction through three steps: a swipe begins upward, goes on
// without naming a direction, and then a different action arrives and clears both.
void TestGestureEngine::theSwipeAxisSurvivesOnlySwipes()
{
    const TouchMap touches{{1, finger(HXStylusMoved, 100, 100)}};
    quint32 type = 0;
    OSX_GestureData eventData;
    Vector2D cursor;
    HXGestureData up;
    up.swipeDirection = _SwipeDirectionUp;
    // The outputs are captured by reference and reused, so a value left from the step before would
    // be seen if the dispatch did not write it anew.
    const auto step = [&](const QString& action, const HXGestureData& data, OSX_GestureState phase) {
        performGestureAction(type, eventData, cursor, touches, action, QStringLiteral("swipe three fingers up"), data,
                             phase, OSX_GestureStateBegan, 0, false);
    };
    step(QStringLiteral("swipe"), up, OSX_GestureStateBegan);
    QCOMPARE(type, 16u);
    QCOMPARE(eventData.motion, 2);
    QCOMPARE(eventData.swipeDirection, 0); // not on the began step
    // This data names no direction. That the axis is still 2 and the last direction still up comes
    // from the state the began step left behind.
    step(QStringLiteral("swipe"), HXGestureData(), OSX_GestureStateChanged);
    QCOMPARE(dispatchSwipeMotion(), 2);
    QCOMPARE(type, 16u);
    QCOMPARE(dispatchLastSwipeDirection(), int(_SwipeDirectionUp));
    // An action other than a swipe ends the memory. Other tests use the same step at their end to
    // leave no swipe behind.
    step(QStringLiteral("click"), HXGestureData(), OSX_GestureStateBegan);
    QCOMPARE(dispatchSwipeMotion(), 0);
    QCOMPARE(dispatchLastSwipeDirection(), int(_SwipeDirectionNone));
    drainQueue();
}

void TestGestureEngine::aSwipeStepCarriesItsDirectionBit_data()
{
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("bit");
    QTest::addColumn<int>("motion");
    // The system's navigation swipe bits: 1 up, 2 down, 4 left, 8 right.
    QTest::newRow("left") << int(_SwipeDirectionLeft) << 4 << int(OSX_GestureMotionHorizontal);
    QTest::newRow("right") << int(_SwipeDirectionRight) << 8 << int(OSX_GestureMotionHorizontal);
    QTest::newRow("up") << int(_SwipeDirectionUp) << 1 << int(OSX_GestureMotionVertical);
    QTest::newRow("down") << int(_SwipeDirectionDown) << 2 << int(OSX_GestureMotionVertical);
}

// Starts straight at a changed step, with began given as the phase before it, because the began
// step itself carries no direction bit.
void TestGestureEngine::aSwipeStepCarriesItsDirectionBit()
{
    QFETCH(int, direction);
    QFETCH(int, bit);
    QFETCH(int, motion);
    const TouchMap touches{{1, finger(HXStylusMoved, 100, 100)}};
    quint32 type = 0;
    OSX_GestureData eventData;
    Vector2D cursor;
    HXGestureData data;
    data.swipeDirection = direction;
    // The step after the began one names the direction.
    performGestureAction(type, eventData, cursor, touches, QStringLiteral("swipe"), QStringLiteral("swipe three fingers up"),
                         data, OSX_GestureStateChanged, OSX_GestureStateBegan, 0, false);
    QCOMPARE(type, 16u);
    QCOMPARE(eventData.swipeDirection, bit);
    QCOMPARE(eventData.motion, motion);
    // Clears the remembered axis and direction before the next row, which would otherwise start
    // with those of this one.
    performGestureAction(type, eventData, cursor, touches, QStringLiteral("click"), QStringLiteral("tap"), HXGestureData(),
                         OSX_GestureStateBegan, OSX_GestureStateBegan, 0, false);
    drainQueue();
}

// Five steps give two switches. The began step gives none, the first changed step "desktop 1", its
// repeat none, the turn to direction 2 "desktop -1", and the end none, because the last direction
// has already been acted on.
void TestGestureEngine::aSwipeBetweenSpacesSwitchesTheDesktopOncePerDirection()
{
    const TouchMap touches{{1, finger(HXStylusMoved, 100, 100)}};
    quint32 type = 0;
    OSX_GestureData eventData;
    Vector2D cursor;
    OSX_GestureState previous = OSX_GestureState(0);
    const auto step = [&](int direction, OSX_GestureState phase) {
        HXGestureData data;
        data.swipeDirection = direction;
        performGestureAction(type, eventData, cursor, touches, QStringLiteral("swipe between spaces"),
                             QStringLiteral("swipe three fingers left"), data, phase, previous, 0, false);
        // The dispatch is told the phase before, as it would be in a running gesture.
        // aSwipeEndingAfterItsBeganStepStillSwitches relies on the same argument to mark an end
        // that directly follows its start.
        previous = phase;
    };
    // theDesktop keeps its requests across tests, so only those behind this mark are compared.
    const int before = theDesktop.requests().size();
    step(1, OSX_GestureStateBegan); // the direction is not known yet
    step(1, OSX_GestureStateChanged);
    step(1, OSX_GestureStateChanged); // the same direction again: no second switch
    step(2, OSX_GestureStateChanged); // turned back
    step(0, OSX_GestureStateEnded);
    QCOMPARE(type, 23u);
    // Compared at once and without waiting: unlike the window actions, the desktop switch is
    // requested before the dispatch returns.
    QCOMPARE(theDesktop.requests().mid(before), (QStringList{"desktop 1", "desktop -1"}));
    // Another action ends the swipe's state for the next test.
    performGestureAction(type, eventData, cursor, touches, QStringLiteral("click"), QString(), HXGestureData(),
                         OSX_GestureStateBegan, OSX_GestureState(0), 0, false);
    drainQueue();
}

// A swipe whose changed steps the event-posting thread merged away, or one so quick that its end
// came right after its began step: the end names the direction, and the desktop switches once.
void TestGestureEngine::aSwipeEndingAfterItsBeganStepStillSwitches()
{
    const TouchMap touches{{1, finger(HXStylusMoved, 100, 100)}};
    quint32 type = 0;
    OSX_GestureData eventData;
    Vector2D cursor;
    HXGestureData left;
    // The direction is given on the began step only. The end below comes with empty data, so the
    // bit and the switch can only come from what was remembered.
    left.swipeDirection = _SwipeDirectionLeft;
    const int before = theDesktop.requests().size();
    performGestureAction(type, eventData, cursor, touches, QStringLiteral("swipe between spaces"),
                         QStringLiteral("swipe three fingers left"), left, OSX_GestureStateBegan, OSX_GestureState(0), 0,
                         false);
    // Phase ended with began before it: no changed step has switched the desktop yet, so this end
    // has to do it.
    performGestureAction(type, eventData, cursor, touches, QStringLiteral("swipe between spaces"),
                         QStringLiteral("swipe three fingers left"), HXGestureData(), OSX_GestureStateEnded,
                         OSX_GestureStateBegan, 0, false);
    // 4 is the bit for left, carried by the end although its own data names no direction.
    QCOMPARE(eventData.swipeDirection, 4);
    QCOMPARE(theDesktop.requests().mid(before), QStringList{"desktop 1"});
    performGestureAction(type, eventData, cursor, touches, QStringLiteral("click"), QString(), HXGestureData(),
                         OSX_GestureStateBegan, OSX_GestureState(0), 0, false);
    drainQueue();
}

// The event-posting queue merges a scroll's updates when it is behind: the merged one scrolls as
// far as the updates it stands for, as their velocities are averaged.
void TestGestureEngine::aMergedScrollStepScrollsAsFarAsItsSteps()
{
    const TouchMap touches{{1, finger(HXStylusMoved, 100, 100)}, {2, finger(HXStylusMoved, 200, 100)}};
    // Makes the same update with a different number of steps. The velocity stays at 0.5 because
    // merging averages it; the steps field alone says how many updates it stands for.
    const auto deltaOf = [&](int steps) {
        quint32 type = 0;
        OSX_GestureData eventData;
        Vector2D cursor;
        HXGestureData data;
        data.velocity = {0, 0.5};
        data.steps = steps;
        performGestureAction(type, eventData, cursor, touches, QStringLiteral("scroll"), QStringLiteral("two finger drag"),
                             data, OSX_GestureStateChanged, OSX_GestureStateBegan, 0, false);
        return eventData.deltaY;
    };
    const float one = deltaOf(1);
    // With a delta of zero the comparison below would hold for any number of steps.
    QVERIFY(one != 0);
    QCOMPARE(deltaOf(3), 3 * one);
    drainQueue();
}

// Each row names a branch of gestureHandlingRules, which compares the text itself: a new row needs
// its own branch, since an unknown name falls into the last one, the cursor rule.
void TestGestureEngine::gestureHandlingRules_data()
{
    QTest::addColumn<QString>("rule");
    QTest::newRow("a switch of gesture is split") << "switch";
    QTest::newRow("one-shot action once per gesture") << "one-shot";
    QTest::newRow("the same name logs once") << "log once";
    QTest::newRow("API only runs no actions") << "api only";
    QTest::newRow("hide and show the cursor around touches") << "cursor";
}

void TestGestureEngine::gestureHandlingRules()
{
    QFETCH(QString, rule);
    MessageLog log;
    const TouchMap three{{1, finger(HXStylusMoved, 100, 100)}, {2, finger(HXStylusMoved, 200, 100)},
                         {3, finger(HXStylusMoved, 300, 100)}};
    const TouchMap two{{1, finger(HXStylusMoved, 100, 100)}, {2, finger(HXStylusMoved, 200, 100)}};
    if (rule == QLatin1String("switch")) {
        // The three-finger drag is never ended by the test. When the two-finger drag begins, the
        // handling has to close the old gesture itself before starting the new one, and the
        // messages show both halves.
        touchEntry(three, HXGestureThreeFingerDrag, HXGestureStateBegan);
        touchEntry(three, HXGestureThreeFingerDrag, HXGestureStateChanged);
        touchEntry(two, HXGestureTwoFingerDrag, HXGestureStateBegan);
        QCOMPARE(log.count(QStringLiteral("Stopping scrolling immediately!")), 1);
        QCOMPARE(log.count(QStringLiteral("gesture: three finger drag")), 1);
        QCOMPARE(log.count(QStringLiteral("Effective gesture: two finger drag")), 1);
    } else if (rule == QLatin1String("one-shot")) {
        // Closing a window must happen once however long the drag goes on, so three steps are sent
        // and one request is expected.
        theShell.setGestureAction(QStringLiteral("two finger drag"), QStringLiteral("close window"));
        const int before = theDesktop.requests().size();
        touchEntry(two, HXGestureTwoFingerDrag, HXGestureStateBegan);
        touchEntry(two, HXGestureTwoFingerDrag, HXGestureStateChanged);
        touchEntry(two, HXGestureTwoFingerDrag, HXGestureStateChanged);
        QTRY_COMPARE_WITH_TIMEOUT(theDesktop.requests().size(), before + 1, kTimeoutMs);
        // Requests arrive late, so a second one is given 20 ms to turn up before the count is
        // checked again.
        QTest::qWait(20);
        QCOMPARE(theDesktop.requests().size(), before + 1);
        theShell.setGestureAction(QStringLiteral("two finger drag"), QString());
    } else if (rule == QLatin1String("log once")) {
        // Two steps of the same gesture: the message belongs to the change of name, not to each
        // step.
        touchEntry(two, HXGestureTwoFingerDrag, HXGestureStateBegan);
        touchEntry(two, HXGestureTwoFingerDrag, HXGestureStateChanged);
        QCOMPARE(log.count(QStringLiteral("Effective gesture:")), 1);
    } else if (rule == QLatin1String("api only")) {
        theShell.setGesturePreference(QStringLiteral("APIonly"), true);
        const int before = theGenerator->calls().size();
        touchEntry(two, HXGestureTwoFingerDrag, HXGestureStateBegan);
        touchEntry(two, HXGestureTwoFingerDrag, HXGestureStateChanged);
        QCOMPARE(log.count(QStringLiteral("Effective gesture:")), 0);
        // The generator may still be called to pass on touches, but no call may carry a gesture
        // type.
        for (const auto& call : theGenerator->calls().mid(before))
            QCOMPARE(call.hidGestureType, 0);
    } else {
        theShell.setGesturePreference(QStringLiteral("hide cursor during touches"), true);
        touchEntry({{1, finger(HXStylusDown, 100, 100)}}, HXGestureNone, HXGestureStateNone);
        // The queue is not drained between the two entries, so the record for the first finger
        // down stands at the front and the one for the last finger up at the back.
        QCOMPARE(queued().first(), QStringLiteral("1000"));
        touchEntry({{1, finger(HXStylusUp, 100, 100)}}, HXGestureNone, HXGestureStateNone);
        QCOMPARE(queued().last(), QStringLiteral("1001"));
    }
    drainQueue();
}

// Starts momentum, stops it with two fingers, and then taps twice: once as part of the touch that
// stopped the scroll, where no click may come, and once after a new finger down, where it must.
// Without the rule, a touch meant to halt a scroll would click whatever lies below.
void TestGestureEngine::aFingerStoppingMomentumSuppressesTaps()
{
    theShell.setGestureAction(QStringLiteral("tap"), QStringLiteral("click"));
    HXGestureData flick;
    flick.velocity = {1, 0};
    // Begins and ends a scroll at a velocity of 1, far above the slow end of
    // momentumBoostAndSlowEnds, so momentum follows.
    trackScrollGesture(1, 1, flick);
    trackScrollGesture(4, 1, flick);
    QVERIFY(isScrolling());
    const TouchMap two{{1, finger(HXStylusDown, 100, 100)}, {2, finger(HXStylusDown, 200, 100)}};
    // No gesture is named here: the fingers coming down are enough to stop the scroll.
    touchEntry(two, HXGestureNone, HXGestureStateNone);
    QVERIFY(!isScrolling());
    drainQueue();
    // Stopping the scroll has left records of its own. They are played and forgotten, so that what
    // is queued next belongs to the tap.
    theInput.clearPosted();
    // A tap of the same touch sequence does nothing.
    touchEntry({{1, finger(HXStylusUp, 100, 100)}}, HXGestureTap, HXGestureStateRecognized);
    // "1 100 100" is the press of the left button at the tap. Only its absence is checked, as
    // other records may be queued.
    QVERIFY(!queued().contains(QStringLiteral("1 100 100")));
    drainQueue();
    // The next sequence begins with a single finger: taps click again.
    touchEntry({{1, finger(HXStylusDown, 100, 100)}}, HXGestureNone, HXGestureStateNone);
    touchEntry({{1, finger(HXStylusUp, 100, 100)}}, HXGestureTap, HXGestureStateRecognized);
    QVERIFY(queued().contains(QStringLiteral("1 100 100")));
    theShell.setGestureAction(QStringLiteral("tap"), QString());
}

void TestGestureEngine::withheldSwipes_data()
{
    QTest::addColumn<QString>("when");
    QTest::addColumn<QString>("log");
    QTest::addColumn<int>("posted"); // generator calls after the activation finished
    QTest::newRow("the swipe still moves") << "moving" << "Executing withheld gesture during active gesture" << 1;
    QTest::newRow("the gesture is over") << "over" << "Executing withheld gesture without active gesture" << 2;
    QTest::newRow("another gesture acts") << "other" << "Withheld gesture is now invalid during execution" << 0;
}

// A swipe made while a window is still being activated is kept back and carried out by the
// windowActivated callback. The rows differ in what happens between the two: the swipe goes on, it
// has ended, or another action has taken over.
void TestGestureEngine::withheldSwipes()
{
    QFETCH(QString, when);
    QFETCH(QString, log);
    QFETCH(int, posted);
    MessageLog messages;
    // Has to be set before the swipe begins, since it is what makes the engine hold the swipe
    // back.
    theShell.desktop.windowActivationPending = true;
    theShell.setDefaultAction(QStringLiteral("swipe three fingers left"), QStringLiteral("swipe"));
    const TouchMap three{{1, finger(HXStylusMoved, 100, 100)}, {2, finger(HXStylusMoved, 200, 100)},
                         {3, finger(HXStylusMoved, 300, 100)}};
    HXGestureData left;
    left.swipeDirection = 1;
    left.velocity = {-0.5, 0};
    handleGestureEvent(three, HXGestureThreeFingerDrag, HXGestureStateBegan, 0, false, left);
    handleGestureEvent(three, HXGestureThreeFingerDrag, HXGestureStateChanged, 0, false, left);
    QCOMPARE(copyWithheldGesture().state, int(WithheldGesture::Withheld));
    // The engine has left its callback here; the test plays the part of the window and calls it
    // further down.
    QVERIFY(bool(theShell.desktop.windowActivated));
    if (when == QLatin1String("over")) {
        // With no gesture named and the phase ended, these events close the swipe while the
        // withheld record stays.
        handleGestureEvent(three, HXGestureNone, HXGestureStateEnded, 0, false, HXGestureData());
        handleGestureEvent(three, HXGestureNone, HXGestureStateEnded, 0, false, HXGestureData());
    } else if (when == QLatin1String("other")) {
        // The swipe ends; then a tap that clicks: its action differs, so the record goes.
        handleGestureEvent(three, HXGestureNone, HXGestureStateEnded, 0, false, HXGestureData());
        handleGestureEvent(three, HXGestureNone, HXGestureStateEnded, 0, false, HXGestureData());
        QCOMPARE(copyWithheldGesture().state, int(WithheldGesture::Withheld));
        theShell.setGestureAction(QStringLiteral("tap"), QStringLiteral("click"));
        // The tap's action is a click, which does not match the withheld swipe, so the record is
        // dropped and the message says so.
        handleGestureEvent({{1, finger(HXStylusUp, 100, 100)}}, HXGestureTap, HXGestureStateRecognized, 0, false,
                           HXGestureData());
        QCOMPARE(copyWithheldGesture().state, int(WithheldGesture::None));
        QCOMPARE(messages.count(QStringLiteral("Withheld gesture is now invalid. Action:")), 1);
        // Withheld once more by the swipe, released while the scroll acts.
        storeWithheldGesture([] {
            WithheldGesture record;
            record.state = WithheldGesture::Withheld;
            record.action = QStringLiteral("swipe");
            record.gesture = QStringLiteral("swipe three fingers left");
            return record;
        }());
    }
    // Counted just before the callback, so that only what the release itself brings is compared
    // with the row's number.
    const int before = theGenerator->calls().size();
    theShell.desktop.windowActivated();
    // Only a swipe that still moves has a next step; the one generator call this row expects must
    // carry the swipe's type 16.
    if (when == QLatin1String("moving"))
        handleGestureEvent(three, HXGestureThreeFingerDrag, HXGestureStateChanged, 0, false, left);
    QCOMPARE(messages.count(log), 1);
    const auto calls = theGenerator->calls().mid(before);
    QCOMPARE(calls.size(), posted);
    if (when == QLatin1String("moving"))
        QCOMPARE(calls.first().hidGestureType, 16);
    // With the fingers already gone, the whole swipe is made up in two calls: contacts going down
    // with type 16, then the same contacts lifting with type 0, so that no touch is left open.
    if (when == QLatin1String("over")) {
        QCOMPARE(calls.at(0).touches.first().state, int(HXStylusDown));
        QCOMPARE(calls.at(0).hidGestureType, 16);
        QCOMPARE(calls.at(1).touches.first().state, int(HXStylusUp));
        QCOMPARE(calls.at(1).hidGestureType, 0);
        QCOMPARE(copyWithheldGesture().state, int(WithheldGesture::None));
    }
    // init() does not reset this flag; left set, it would hold back the swipes of later tests.
    theShell.desktop.windowActivationPending = false;
    theShell.setGestureAction(QStringLiteral("tap"), QString());
    clearWithheldGesture();
    drainQueue();
}

void TestGestureEngine::iosSimulatorOneFinger_data()
{
    QTest::addColumn<QList<QPointF>>("points"); // down, then updates; the last one lifts
    QTest::addColumn<QList<double>>("times");
    QTest::addColumn<QStringList>("records");
    // A lift after 100 ms makes the whole click at once, with a drag record between press and
    // release.
    QTest::newRow("a quick tap") << QList<QPointF>{{100, 100}, {100, 100}} << QList<double>{0, 100}
                                 << QStringList{"5 100 100", "1 100 100", "6 100 100", "2 100 100"};
    // Nothing is pressed at 3 pixels from the start. At 6 pixels the press goes out at (106, 100),
    // where the finger is by then, not where it came down; the rest follows as a drag.
    QTest::newRow("a drag of 10 pixels")
        << QList<QPointF>{{100, 100}, {103, 100}, {106, 100}, {110, 100}, {110, 100}} << QList<double>{0, 10, 20, 30, 40}
        << QStringList{"5 106 100", "1 106 100", "6 110 100", "2 110 100"};
    // Same points as the quick tap, but 200 ms long: the press and release come without the drag
    // record between them.
    QTest::newRow("held 200 ms, lifted") << QList<QPointF>{{100, 100}, {100, 100}} << QList<double>{0, 200}
                                         << QStringList{"5 100 100", "1 100 100", "2 100 100"};
}

void TestGestureEngine::iosSimulatorOneFinger()
{
    QFETCH(QList<QPointF>, points);
    QFETCH(QList<double>, times);
    QFETCH(QStringList, records);
    // The mode keeps its own state about the touch and is started afresh for each row.
    resetIOSSimulatorMode();
    // Times in the rows count from here, as the clock has already been moved on by init() and the
    // tests before.
    const double start = theClock.value();
    for (int i = 0; i < points.size(); ++i) {
        theClock.set(start + times[i]);
        // The first point is the finger coming down and the last its lift, whatever their number;
        // those between are moves.
        const qint32 state = i == 0 ? HXStylusDown : i == points.size() - 1 ? HXStylusUp : HXStylusMoved;
        simulateTouchesInIOSSimulator({{1, finger(state, points[i].x(), points[i].y())}}, HXGestureNone,
                                      HXGestureStateNone);
    }
    QCOMPARE(queued(), records);
    drainQueue();
    // Without Accessibility the mode does nothing.
    theShell.desktop.accessibilityEnabled = false;
    // Resetting also makes the message due again. The two calls below must then log it once
    // between them, not once each.
    resetIOSSimulatorMode();
    MessageLog log;
    QVERIFY(!isIOSSimulatorAt(100, 100));
    QVERIFY(!isIOSSimulatorAt(100, 100));
    QCOMPARE(log.count(QStringLiteral("Error: Cannot use iOS Simulator mode if Accessibility is disabled.")), 1);
    simulateTouchesInIOSSimulator({{1, finger(HXStylusDown, 1, 1)}}, HXGestureNone, HXGestureStateNone);
    QCOMPARE(queued(), QStringList());
    // init() does not put this back, and the tests that follow need Accessibility on.
    theShell.desktop.accessibilityEnabled = true;
}

void TestGestureEngine::iosSimulatorPinch()
{
    resetIOSSimulatorMode();
    FakeAccessibility accessibility;
    // Lives only as long as this test: the fake is a local variable, and the guard after it is
    // destroyed first.
    ScopedPlatformFake<Accessibility> guard(&accessibility);
    // The simulator is found by its process: 77 here has to be the AXPid of the window below.
    theShell.desktop.bundlePids.insert(QStringLiteral("com.apple.iphonesimulator"), 77);
    const AccessibilityElement window = accessibility.add(
        AccessibilityElement(), {{"AXRole", "AXWindow"}, {"AXPid", 77}, {"AXPosition", QPointF(100, 200)},
                                 {"AXSize", QSizeF(400, 822)}});
    accessibility.setHit(QRect(100, 200, 400, 822), window);
    QVERIFY(isIOSSimulatorAt(300, 300));
    Vector2D origin, size;
    QVERIFY(iOSSimulatorContentFrame(300, 300, origin, size));
    // The top 22 pixels of the window are not part of the content: y goes from 200 to 222 and the
    // height from 822 to 800. The pinch takes its centre from this frame, which is (300, 622).
    QCOMPARE(origin, (Vector2D{100, 222}));
    QCOMPARE(size, (Vector2D{400, 800}));
    // A spread to twice the start distance, without turning.
    simulateTouchesInIOSSimulator({{1, finger(HXStylusDown, 250, 600)}, {2, finger(HXStylusDown, 350, 600)}},
                                  HXGesturePinchAndSpread, HXGestureStateBegan);
    // The distance between the fingers grows from 100 to 200 while their middle stays at (300,
    // 600).
    simulateTouchesInIOSSimulator({{1, finger(HXStylusMoved, 200, 600)}, {2, finger(HXStylusMoved, 400, 600)}},
                                  HXGesturePinchAndSpread, HXGestureStateChanged);
    // One finger lifting is enough to end the pinch; the other is still reported as moving.
    simulateTouchesInIOSSimulator({{1, finger(HXStylusUp, 200, 600)}, {2, finger(HXStylusMoved, 400, 600)}},
                                  HXGesturePinchAndSpread, HXGestureStateChanged);
    // The centre of the content minus half the fingers' distance, Option+Shift, the first finger,
    // Option, the press; the drags (each replacing the one before: twice the start distance puts
    // the point at centre + 2 × (first − centre)); at the lift flags 0 and the release.
    QCOMPARE(queued(), (QStringList{"5 250 622", "12", "5 250 600", "12", "1 250 600", "6 200 600", "12", "2 200 600"}));
    const QList<QueuedMouseEvent> list = queuedMouseEvents();
    // Option is 0x80000 and Shift 0x20000, together 0xA0000. Shift is let go at the second flags
    // record, before the press.
    QCOMPARE(list.at(1).modifierFlags, 0xA0000);
    QCOMPARE(list.at(3).modifierFlags, 0x80000);
    QCOMPARE(list.at(6).modifierFlags, 0);
    theShell.desktop.bundlePids.remove(QStringLiteral("com.apple.iphonesimulator"));
    drainQueue();
}

void TestGestureEngine::clickSequences_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("tabletMode");
    QTest::addColumn<int>("wiggle");
    QTest::addColumn<bool>("doubleClick");
    QTest::addColumn<QStringList>("records");
    QTest::newRow("left, tablet: proximity around it")
        << 0 << 1 << 0 << false << QStringList{"24 100 201", "5 100 201", "1 100 201", "wait 40", "2 100 201"};
    QTest::newRow("right, tablet: no proximity")
        << 1 << 1 << 0 << false << QStringList{"5 100 201", "3 100 201", "wait 40", "4 100 201"};
    // The pointer first goes to the last pixel of the display, (999, 999), rests there for the
    // wiggle's 200 ms and only then moves to the click.
    QTest::newRow("a wiggle first") << 0 << 0 << 200 << false
                                    << QStringList{"5 999 999", "wait 200", "5 100 201", "1 100 201", "wait 40",
                                                   "2 100 201"};
    // The second click starts 30 ms after the first release and needs no move, as the pointer is
    // already in place.
    QTest::newRow("double click") << 0 << 0 << 0 << true
                                  << QStringList{"5 100 201", "1 100 201", "wait 40", "2 100 201", "wait 30",
                                                 "1 100 201", "wait 40", "2 100 201"};
    QTest::newRow("another button: no button records") << 5 << 0 << 0 << false << QStringList{"5 100 201"};
}

void TestGestureEngine::clickSequences()
{
    QFETCH(int, button);
    QFETCH(int, tabletMode);
    QFETCH(int, wiggle);
    QFETCH(bool, doubleClick);
    QFETCH(QStringList, records);
    // Set in each row, also to 0, so no row depends on the default duration.
    theShell.setPreference(QStringLiteral("gesture mouse wiggle duration"), wiggle);
    if (doubleClick)
        queueDoubleClick(button, tabletMode, 40, 30, {100.4, 200.6});
    else
        queueClick(button, tabletMode, 40, {100.4, 200.6});
    QCOMPARE(queued(), records);
    const QList<QueuedMouseEvent> list = queuedMouseEvents();
    for (const QueuedMouseEvent& record : list) {
        // Waits and proximity records carry no tablet mark worth checking; the mouse records must
        // all agree with the row's mode.
        if (record.isMouseType())
            QCOMPARE(record.tablet, tabletMode != 0);
        if (record.type == Q::LeftMouseDown || record.type == Q::RightMouseDown)
            QCOMPARE(record.pressure, 1.0);
    }
    // The lists were just found equal, so a place in the expected texts is also the place in the
    // queue. With a wiggle this is the second move, not the first.
    const int probe = records.indexOf(QStringLiteral("5 100 201"));
    // The move to the click point carries mode 1 and the record after it, the press, mode 2. The
    // two belong together and must stay next to each other in the queue.
    QCOMPARE(list.at(probe).zoomProbeMode, 1);
    // Without button records the move is the last one and has nothing behind it.
    if (list.size() > probe + 1)
        QCOMPARE(list.at(probe + 1).zoomProbeMode, 2);
    drainQueue();
}

void TestGestureEngine::dragSteps()
{
    // The second argument is the phase: 1 begins with a move and a press, 2 drags, 4 lets go.
    queueDragStep(0, 1, 0, false, -1, {10, 10}, {10, 10});
    queueDragStep(0, 2, 0, false, -1, {10, 10}, {20, 20});
    queueDragStep(0, 2, 0, false, -1, {10, 10}, {20.2, 19.8}); // the same whole pixels: nothing
    // The end names (50, 50), but the release stays at (20, 20), the last place dragged to, so
    // letting go cannot carry the object any further.
    queueDragStep(0, 4, 0, false, -1, {10, 10}, {50, 50});     // up and move at the last position
    QCOMPARE(queued(), (QStringList{"5 10 10", "1 10 10", "6 20 20", "2 20 20", "5 20 20"}));
    const QList<QueuedMouseEvent> list = queuedMouseEvents();
    QCOMPARE(list.at(1).pressure, 1.0);
    QCOMPARE(list.at(3).pressure, 0.0);
    drainQueue();
}

void TestGestureEngine::zoomProbePoints_data()
{
    QTest::addColumn<QPointF>("position");
    QTest::addColumn<QPointF>("probe"); // (-1, -1): none
    // The probe lies 100 pixels away on both axes, below and to the right if the display has room:
    // 500 + 100 = 600.
    QTest::newRow("room below right") << QPointF(500, 500) << QPointF(600, 600);
    // 950 + 100 would be off the display, so x goes the other way to 850, while y keeps its
    // direction.
    QTest::newRow("50 px from the right edge") << QPointF(950, 500) << QPointF(850, 600);
    // Both axes turn here: 950 + 100 is too far down, and the point up and to the left is taken
    // although (600, 850) would be on the display as well.
    QTest::newRow("near the bottom") << QPointF(500, 950) << QPointF(400, 850);
    QTest::newRow("off every screen") << QPointF(5000, 5000) << QPointF(-1, -1);
}

void TestGestureEngine::zoomProbePoints()
{
    QFETCH(QPointF, position);
    QFETCH(QPointF, probe);
    // The first argument is the distance. A position on no display gives the null vector, which
    // callers have to check for.
    const Vector2D found = findZoomProbePoint(100, Vector2D::fromPoint(position));
    if (probe.x() < 0)
        QVERIFY(found.isNull());
    else
        QCOMPARE(found.toPointF(), probe);
}

void TestGestureEngine::momentumDecaysAndEnds()
{
    HXGestureData flick;
    // The engine multiplies the velocity by 38, so this starts the momentum at exactly 1.0 with a
    // speed factor of 1.
    flick.velocity = {1.0 / 38, 0};
    trackScrollGesture(1, 1, flick);
    trackScrollGesture(4, 1, flick);
    // 1.0, 0.972, 0.944784, 0.918330048, then below 0.9: zero.
    for (int step = 0; step < 3; ++step) {
        stepScrollMomentum();
        QVERIFY(isScrolling());
    }
    stepScrollMomentum();
    QVERIFY(!isScrolling());
    // The velocity is zero by now, but a closing record is still owed. This step sends it, and
    // only then is nothing pending.
    stepScrollMomentum();
    QVERIFY(!isMomentumPending());
    QList<QPair<int, bool>> phases;
    for (const QueuedMouseEvent& record : queuedMouseEvents())
        phases.append({record.scrollPhase, record.scrollMomentum});
    // The sequence has to open with phase 1 and close with phase 4, both marked as momentum, or
    // the receiving app would be left with a scroll that never ends.
    QCOMPARE(phases.first(), qMakePair(1, true));
    QCOMPARE(phases.last(), qMakePair(4, true));
    // The first record still has the full velocity; the loss of 2.8 percent begins with the one
    // after it.
    QCOMPARE(queuedMouseEvents().first().scrollVelocity, (Vector2D{1.0, 0}));
    drainQueue();
}

void TestGestureEngine::momentumBoostAndSlowEnds()
{
    theShell.setPreference(QStringLiteral("gesture enable scroll momentum boost"), true);
    HXGestureData began;
    HXGestureData changed;
    changed.velocity = {10.0 / 38, 0};
    trackScrollGesture(1, 1, began);
    // Gives the scroll a length in time, as the boost test cannot have both steps at the same
    // moment.
    theClock.advance(35);
    trackScrollGesture(2, 1, changed);
    trackScrollGesture(4, 1, changed);
    stepScrollMomentum();
    // Finger began (one step ran), then this step: finger ended with momentum following.
    const QueuedMouseEvent first = queuedMouseEvents().first();
    // Without the boost the velocity would be 10 (10 / 38 × 38); 22.5 is 2.25 times that.
    QVERIFY(std::fabs(first.scrollVelocity.length() - 22.5) < 1e-9);
    stopScrollingImmediately();
    drainQueue();
    // The second half of the test needs the boost off, and init() does not clear this preference.
    theShell.setPreference(QStringLiteral("gesture enable scroll momentum boost"), QVariant());

    // Without the boost a slow end starts no momentum and returns the cursor at once.
    theShell.setGesturePreference(QStringLiteral("reset mouse position"), true);
    saveMousePositionForReset(7, 8);
    HXGestureData slow;
    // Comes to 0.9 after the factor of 38: too slow to start momentum, where 1.0 in
    // momentumDecaysAndEnds is enough.
    slow.velocity = {0.9 / 38, 0};
    trackScrollGesture(1, 1, slow);
    trackScrollGesture(4, 1, slow);
    QVERIFY(!isScrolling());
    // No scroll records are here, since no step has run. With momentum the cursor would have to
    // wait until the scroll is over.
    QCOMPARE(queued(), (QStringList{"wait 10", "5 7 8"}));
}

// Slow scrolling must not lose its fractions: what does not make a whole pixel is kept for the
// next step.
void TestGestureEngine::scrollFractionsCarry()
{
    HXGestureData scroll;
    scroll.velocity = {0.4, 0};
    // The second argument is the speed factor. 1 / 38 cancels the engine's 38, so 0.4 pixels
    // remain for each step.
    trackScrollGesture(1, 1.0 / 38, scroll); // 0.4 per step
    for (int step = 0; step < 5; ++step)
        stepScrollMomentum();
    QList<QPair<int, int>> records; // phase, dx
    for (const QueuedMouseEvent& record : queuedMouseEvents())
        records.append({record.scrollPhase, record.scrollDx});
    // Five steps of 0.4 make 2 pixels. The first record opens the scroll with 0, two more bring 1
    // pixel each, and the steps in which no whole pixel is reached queue nothing.
    QCOMPARE(records, (QList<QPair<int, int>>{{1, 0}, {2, 1}, {2, 1}}));
    // Stopping at once ends the open finger sequence without waiting for a tick.
    stopScrollingImmediately();
    QCOMPARE(queuedMouseEvents().last().scrollPhase, 4);
    // Unlike momentum that runs out by itself, this needs no further step to finish.
    QVERIFY(!isMomentumPending());
    drainQueue();
}

void TestGestureEngine::nearestElementClicks_data()
{
    QTest::addColumn<bool>("pointFound");
    QTest::addColumn<bool>("menu");
    QTest::addColumn<int>("button");
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<int>("presses"); // "AXPress" actions sent
    // The cursor is hidden before the pointer jumps to the element and shown after the release, so
    // the jump is not seen.
    QTest::newRow("a point: hidden cursor around the click")
        << true << false << 0 << QStringList{"1000", "5 50 60", "1 50 60", "wait 40", "2 50 60", "1002"} << 0;
    // Menu items of this kind react to the pointer being over them, so there is no press and
    // nothing to hide.
    QTest::newRow("a menu item: only the move") << true << true << 0 << QStringList{"5 50 60"} << 0;
    // No free point on the element means that no mouse click can reach it, so it is pressed
    // through Accessibility. That stands for a left click only; the row below asks for the right
    // button and gets nothing.
    QTest::newRow("covered, left: press") << false << false << 0 << QStringList() << 1;
    QTest::newRow("covered, right: nothing") << false << false << 1 << QStringList() << 0;
}

void TestGestureEngine::nearestElementClicks()
{
    QFETCH(bool, pointFound);
    QFETCH(bool, menu);
    QFETCH(int, button);
    QFETCH(QStringList, records);
    QFETCH(int, presses);
    FakeAccessibility accessibility;
    ScopedPlatformFake<Accessibility> guard(&accessibility);
    const QString gesture = QStringLiteral("tap");
    theShell.setActionOption(gesture, QStringLiteral("click nearest"), true);
    theShell.setActionOption(gesture, QStringLiteral("click using"),
                             button == 0 ? QStringLiteral("click using left button")
                                         : QStringLiteral("click using right button"));
    // Describes what the search near the tap found. The element itself is there in every row; only
    // the point on it may be missing.
    theShell.desktop.nearestElement.ok = true;
    theShell.desktop.nearestElement.element = accessibility.add(AccessibilityElement());
    theShell.desktop.nearestElement.clickPoint = {50, 60};
    theShell.desktop.nearestElement.pointFound = pointFound;
    theShell.desktop.nearestIsMenuHoverTarget = menu;
    // On in all rows, so the right-button row stays without a press because of its button and not
    // because of the element.
    theShell.desktop.nearestSupportsPress = true;
    HXGestureData data;
    // The tap is at (10, 10), and no expected record names that place: the click goes to the
    // element's point (50, 60).
    data.startPixel1 = {10, 10};
    performClick(gesture, 0, engineActionOptions(gesture, false), data);
    QStringList kinds = queued();
    // Writes the right button's press and release as the left button's, so the expected texts need
    // only one form.
    for (QString& kind : kinds)
        kind.replace(QStringLiteral("3 50 60"), QStringLiteral("1 50 60")).replace(QStringLiteral("4 50 60"), QStringLiteral("2 50 60"));
    QCOMPARE(kinds, records);
    QCOMPARE(accessibility.performed().size(), presses);
    theShell.setActionOption(gesture, QStringLiteral("click nearest"), QVariant());
    theShell.setActionOption(gesture, QStringLiteral("click using"), QVariant());
    drainQueue();
}

// A drag is recognised only after the finger has moved a little. With this option the press goes
// back to where the finger came down and the movement up to the detection is made up for, so that
// nothing drawn or dragged misses its beginning.
void TestGestureEngine::clickAndDragReplaysThePathBeforeDetection()
{
    const QString gesture = QStringLiteral("drag");
    theShell.setActionOption(gesture, QStringLiteral("include movement before detection"), true);
    QList<Vector2D> before{{11, 11}, {12, 13}, {14, 15}};
    HXGestureData data;
    data.startPixel1 = {10, 10};
    data.pixel1 = {20, 20};
    OSX_GestureData eventData;
    performClickAndDrag(eventData, before, {{1, finger(HXStylusMoved, 20, 20)}}, OSX_GestureStateBegan, 0, data,
                        engineActionOptions(gesture, false));
    // The press is at the start pixel (10, 10). The path follows from its second point, (11, 11)
    // giving no record, and the current pixel (20, 20) comes last.
    QCOMPARE(queued(), (QStringList{"5 10 10", "1 10 10", "6 12 13", "6 14 15", "6 20 20"}));
    // The path is passed by reference and used up, so the next step does not draw it again.
    QVERIFY(before.isEmpty());
    // Touch pressure is still off for this first step; the option is set only below.
    QVERIFY(!eventData.forceClick);
    theShell.setActionOption(gesture, QStringLiteral("use touch pressure"), true);
    performClickAndDrag(eventData, before, {{1, finger(HXStylusMoved, 20, 20)}}, OSX_GestureStateChanged, 0, data,
                        engineActionOptions(gesture, false));
    QVERIFY(eventData.forceClick);
    // 55706 / 65536 is 0.85 to the nearest 65536th. The cast is needed because QCOMPARE wants both
    // sides of the same type.
    QCOMPARE(eventData.forceClickPressure, float(55706 / 65536.0));
    QCOMPARE(eventData.forceClickState, 2);
    theShell.setActionOption(gesture, QStringLiteral("include movement before detection"), QVariant());
    theShell.setActionOption(gesture, QStringLiteral("use touch pressure"), QVariant());
    drainQueue();
}

void TestGestureEngine::keystrokes_data()
{
    QTest::addColumn<QVariant>("code");
    QTest::addColumn<QVariant>("modifiers");
    QTest::addColumn<QList<quint32>>("posted"); // key code and flags of each HID event
    // Code and modifiers are stored one higher than they are, so that a real 0 differs from
    // nothing recorded: key 0 is kept as 1.
    QTest::newRow("stored one above: key 0, no modifiers")
        << QVariant(1) << QVariant(1) << QList<quint32>{0, 0, 0, 0, 0, 0, 0, 0};
    // 9 stands for key code 8, the C key, and 0x100001 for 0x100000, the Command flag. Four events
    // are posted, and only the first has the flag.
    QTest::newRow("Command-C") << QVariant(9) << QVariant(0x100001)
                               << QList<quint32>{8, 0x100000, 8, 0, 8, 0, 8, 0};
    // Two invalid values mean that no key was chosen, so no event may be posted.
    QTest::newRow("nothing recorded") << QVariant() << QVariant() << QList<quint32>{};
}

void TestGestureEngine::keystrokes()
{
    QFETCH(QVariant, code);
    QFETCH(QVariant, modifiers);
    QFETCH(QList<quint32>, posted);
    const QString gesture = QStringLiteral("three finger tap");
    theShell.setActionOption(gesture, QStringLiteral("keystroke code"), code);
    theShell.setActionOption(gesture, QStringLiteral("keystroke modifiers"), modifiers);
    theShell.setGesturePreference(QStringLiteral("reset mouse position"), true);
    // A saved position makes the return of the cursor visible in the queue, also in the row that
    // posts no key.
    saveMousePositionForReset(3, 4);
    performKeystroke(0, engineActionOptions(gesture, false));
    QList<quint32> seen;
    // Puts key code and flags of all events in one flat list, two numbers for each event.
    for (const HidSystemEvent& event : theInput.hidEvents())
        seen << event.data.keyCode << event.flags;
    QCOMPARE(seen, posted);
    QCOMPARE(queued(), (QStringList{"wait 10", "5 3 4"})); // the cursor goes back either way
}

void TestGestureEngine::speedFactors_data()
{
    QTest::addColumn<QVariant>("standard"); // the gesture's default speed
    QTest::addColumn<int>("speed");
    QTest::addColumn<double>("factor");
    // The gesture's default speed stands for factor 1. Below it the factor runs down to 0.2 at
    // speed 1, above it up to 5 at speed 100.
    QTest::newRow("the default") << QVariant(50) << 50 << 1.0;
    QTest::newRow("slowest") << QVariant(50) << 1 << 0.2;
    QTest::newRow("fastest") << QVariant(50) << 100 << 5.0;
    // Default and speed both lie at the end of the scale, so the part between them has no width.
    // The result must be 1 and not come from a division by zero.
    QTest::newRow("default 1, speed 1: an empty range") << QVariant(1) << 1 << 1.0;
    QTest::newRow("default 100, speed 100: an empty range") << QVariant(100) << 100 << 1.0;
    // From the default 1 to 100 there are 99 steps for the way from 1 to 5; speed 50 has done 49
    // of them, which gives about 2.98.
    QTest::newRow("default 1, speed 50") << QVariant(1) << 50 << 1 + 49.0 / 99 * 4;
}

void TestGestureEngine::speedFactors()
{
    QFETCH(QVariant, standard);
    QFETCH(int, speed);
    QFETCH(double, factor);
    const QString gesture = QStringLiteral("two finger drag");
    theShell.setOptionDefault(gesture, QStringLiteral("speed"), standard);
    theShell.setActionOption(gesture, QStringLiteral("speed"), speed);
    QCOMPARE(speedFactor(gesture, engineActionOptions(gesture, false), 0.2, 5), factor);
    // Puts the default back to 50, since init() does not touch option defaults and other tests use
    // this gesture.
    theShell.setOptionDefault(gesture, QStringLiteral("speed"), 50);
    theShell.setActionOption(gesture, QStringLiteral("speed"), QVariant());
}

void TestGestureEngine::zoomScreenAmounts_data()
{
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<double>("scale");
    QTest::addColumn<double>("vertical");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<double>("amount");
    QTest::newRow("pinch") << "pinch and spread" << 0.1 << 0.0 << false << 0.1;
    // The same size of change the other way counts 1.2 times: -0.1 becomes -0.12.
    QTest::newRow("pinch out runs faster") << "pinch and spread" << -0.1 << 0.0 << false << -0.12;
    QTest::newRow("Shift: a fifth") << "pinch and spread" << 0.1 << 0.0 << true << 0.02;
    QTest::newRow("squeeze") << "squeeze and splay" << 0.1 << 0.0 << false << 0.03;
    // Upward is negative in velocity and zooms in: -2 × -0.04 = 0.08.
    QTest::newRow("drag upward") << "two finger drag" << 0.0 << -2.0 << false << 0.08;
}

void TestGestureEngine::zoomScreenAmounts()
{
    QFETCH(QString, gesture);
    QFETCH(double, scale);
    QFETCH(double, vertical);
    QFETCH(bool, shift);
    QFETCH(double, amount);
    theZoomSettings.keys = {{QStringLiteral("closeViewZoomMode"), 1}};
    // Called again after the keys have changed, so that the tracking starts from the new settings.
    initializeScreenZoomTracking();
    theShell.desktop.shiftKeyDown = shift;
    HXGestureData data;
    data.scaleDelta = scale;
    data.velocity = {0, vertical};
    performZoomScreen({{1, finger(HXStylusMoved, 100, 100)}}, gesture, OSX_GestureStateChanged,
                      engineActionOptions(gesture, false), data);
    const QList<HidSystemEvent> events = theInput.hidEvents();
    QCOMPARE(events.size(), 1);
    QCOMPARE(events.first().type, int(MacEventType::Zoom));
    // Works out the expected steps the way the engine's curve does. An amount of 0.1 gives
    // magnitude 100 and 104 steps; up to 4 the curve is a square root, and both parts meet there
    // at 8 steps.
    const double magnitude = std::fabs(amount * 1000);
    // The conversion drops the fraction towards zero, in both directions.
    const int steps = int((amount < 0 ? -1 : 1) * (magnitude <= 4 ? std::sqrt(magnitude) * 4 : magnitude + 4));
    QCOMPARE(events.first().data.zoomSteps, steps);
    // A step is a tenth, and 6554 is a tenth in 16.16 fixed point (65536 / 10, rounded).
    QCOMPARE(events.first().data.zoomFixed, steps * 6554);
    // Whole units, cut off towards zero: 104 steps give 10 and -124 give -12.
    QCOMPARE(int(events.first().data.zoomTenths), steps / 10);
}

void TestGestureEngine::aMergedZoomStepZoomsAsFarAsItsSteps_data()
{
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<double>("scale");
    // Magnitude 1 gives 4 steps, so three updates make 12. Taken as one update of magnitude 3, the
    // square root would give only 6.
    QTest::newRow("small pinch steps, below the curve's knee") << "pinch and spread" << 0.001;
    // 0.1 counts as 0.03 for a squeeze: magnitude 30, 34 steps, and 102 for three updates. One
    // large update would give 94, as the 4 would be added once instead of three times.
    QTest::newRow("squeeze steps, beyond the knee") << "squeeze and splay" << 0.1;
    QTest::newRow("pinch out") << "pinch and spread" << -0.01;
}

// The event-posting queue merges a zoom's updates when it is behind, summing their scale steps:
// the merged one zooms as far as the updates it stands for (within the truncation of each to
// whole steps), not as far as one large update.
void TestGestureEngine::aMergedZoomStepZoomsAsFarAsItsSteps()
{
    QFETCH(QString, gesture);
    QFETCH(double, scale);
    theZoomSettings.keys = {{QStringLiteral("closeViewZoomMode"), 1}};
    initializeScreenZoomTracking();
    const auto stepsOf = [&](int updates) {
        HXGestureData data;
        // Unlike a scroll's velocity, which is averaged, the scale is summed, so the engine has to
        // divide it by the steps before it applies the curve.
        data.scaleDelta = scale * updates;
        data.steps = updates;
        const int before = theInput.hidEvents().size();
        performZoomScreen({{1, finger(HXStylusMoved, 100, 100)}}, gesture, OSX_GestureStateChanged,
                          engineActionOptions(gesture, false), data);
        const QList<HidSystemEvent> events = theInput.hidEvents();
        // Anything but exactly one new event counts as 0, which the check on the single update
        // below turns into a failure.
        return events.size() == before + 1 ? events.last().data.zoomSteps : 0;
    };
    const int one = stepsOf(1);
    QVERIFY(one != 0);
    const int three = stepsOf(3);
    // Fractions are dropped at different points in the two ways of counting, so a difference of
    // one step is accepted.
    QVERIFY2(std::abs(three - 3 * one) <= 1, qPrintable(QStringLiteral("%1 steps for three, %2 for one").arg(three).arg(one)));
}

QTEST_GUILESS_MAIN(TestGestureEngine)
#include "tst_gestureengine.moc"
