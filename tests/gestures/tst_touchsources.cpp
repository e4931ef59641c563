// The touch sources' arbitration and hand-over: one source in control, others locked until their
// contacts lift, the interlock after a release, pens taking over from fingers, touches switched
// off, a changed screen, and what reaches the event-posting queue. Recognisers run on a platform
// of the test's (no timers), the interlock on a clock the test moves.

#include "fakegestureshell.h"
#include "manualplatform.h"
#include "outputfixtures.h"
#include "platformfakes.h"

#include "vorn-gestures/input/touchsources.h"
#include "vorn-gestures/output/eventposting.h"
#include "vorn-gestures/output/eventpostingqueue.h"

#include <QtTest>

using namespace outputfixtures;

namespace {
constexpr int kTimeoutMs = 5000;
const QRect kScreen(0, 0, 1000, 1000);

// The screen position is taken from 999, not 1000, because kScreen runs from pixel 0 to 999: the
// default 0.5 gives 499.5. A case that wants the source to place the contact itself has to
// overwrite screenPosition.
HXStylus finger(int state, double x = 0.5, double y = 0.5)
{
    HXStylus stylus;
    stylus.kind = HXStylusKindFinger;
    stylus.state = state;
    stylus.position = {x, y};
    stylus.screenPosition = {x * 999, y * 999};
    return stylus;
}

// One tap of one finger on a source, with the release time of its device.
void tap(int source, long releaseTime = 0)
{
    // With a free source the down takes control and the up gives it back, starting the interlock
    // when releaseTime is not 0.
    updateTouchSource(0, source, releaseTime, finger(HXStylusDown));
    updateTouchSource(0, source, releaseTime, finger(HXStylusUp));
}

// The comparison is exact because the cases pass the very literal the contact was made with. An
// entry without touches counts as foreign instead of failing in first().
bool entryFrom(const TouchEntry& entry, double x)
{
    return !entry.touches.isEmpty() && entry.touches.first().position.x == x;
}
}

class TestTouchSources : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void theInterlockAfterARelease_data();
    void theInterlockAfterARelease();
    void aSourceTouchedMeanwhileIsLockedUntilItLifts();
    void onlyTheCurrentSourceStartsTheInterlock();
    void aPenTakesOverFromFingers();
    void aPenAfterAPenWaitsOutTheInterlock();
    void touchesSwitchedOff();
    void whoseGesturesReachTheDriver_data();
    void whoseGesturesReachTheDriver();
    void aContactWithoutScreenPositionIsPlaced();
    void aNewScreenLiftsTheContacts();
    void sourcesWithoutScreen();

private:
    void setUpSource(int index);

    // Members are constructed in this order and destroyed in reverse, so theInput has to stand
    // before the guard that holds its address.
    FakeGestureShell theShell;
    RecordingSyntheticInput theInput;
    ScopedPlatformFake<SyntheticInput> theInputGuard{&theInput};
    GeneratorLog theGenerators;
    TouchEntryLog theEntries;
    ManualClock theClock;
};

void TestTouchSources::initTestCase()
{
    // The factory is in place before the first source is set up, so that the recognisers made for
    // these sources get the test's platform.
    setTouchSourcePlatformFactory([] { return new ManualPlatform; });
    QVERIFY(initializeEventPosting());
    // Nothing here makes 20 and 21 pens: they are set up like the others and become pens by asking
    // through requestTabletControl(). Sources 30 and 31 are left out because
    // sourcesWithoutScreen() needs them uninitialised.
    for (int index : {10, 11, 12, 20, 21})
        setUpSource(index);
}

void TestTouchSources::cleanupTestCase()
{
    deinitializeEventPosting();
    setTouchSourcePlatformFactory(nullptr);
}

void TestTouchSources::setUpSource(int index)
{
    initializeTouchSource(index, 0, kScreen, 300, 300);
}

void TestTouchSources::init()
{
    // Each case starts with no source in control and any interlock long over.
    releaseAllTouchSources();
    // The longest interlock in these cases is 10 steps of 50 ms, or 500 ms, so this jump outlasts
    // whatever the case before left running.
    theClock.advance(100000);
    // Releasing the sources can queue lifts. The queue has to drain before the log is cleared, or
    // those lifts would be counted in the coming case.
    QTRY_COMPARE_WITH_TIMEOUT(queuedTouchEventCount(), 0, kTimeoutMs);
    theEntries.clear();
    // Both switches are set again here because touchesSwitchedOff() and the disabled row of
    // whoseGesturesReachTheDriver() end with one of them off.
    theShell.controller.touchOutputEnabled = true;
    theShell.controller.stylusOutputEnabled = true;
}

void TestTouchSources::theInterlockAfterARelease_data()
{
    QTest::addColumn<int>("next");        // the source touching next
    QTest::addColumn<long>("releaseTime"); // of the first source's device, in 50 ms steps
    QTest::addColumn<double>("after");     // ms after the first source lifted
    QTest::addColumn<int>("state");
    // A release time of 10 steps is 500 ms. This row and the next pin the edge: 499 ms is still
    // locked, 500 ms is free.
    QTest::newRow("another source at 499 ms") << 11 << 10L << 499.0 << int(TouchSourceLocked);
    QTest::newRow("another source at 500 ms") << 11 << 10L << 500.0 << int(TouchSourceFree);
    // The interlock is for changing sources, so source 10 may come back after 1 ms although 500 ms
    // are set.
    QTest::newRow("the last holder at once") << 10 << 10L << 1.0 << int(TouchSourceFree);
    QTest::newRow("no interlock time") << 11 << 0L << 1.0 << int(TouchSourceFree);
}

void TestTouchSources::theInterlockAfterARelease()
{
    QFETCH(int, next);
    QFETCH(long, releaseTime);
    QFETCH(double, after);
    QFETCH(int, state);
    tap(10, releaseTime);
    QCOMPARE(currentTouchSource(), -1);
    theClock.advance(after);
    updateTouchSource(0, next, 0, finger(HXStylusDown));
    QCOMPARE(touchSourceLockState(next), state);
    // A refused source does not become the current one, so for a locked row there is still no
    // source in control (-1).
    QCOMPARE(currentTouchSource(), state == TouchSourceFree ? next : -1);
    updateTouchSource(0, next, 0, finger(HXStylusUp));
    QCOMPARE(touchSourceLockState(next), int(TouchSourceFree)); // free again once lifted
}

void TestTouchSources::aSourceTouchedMeanwhileIsLockedUntilItLifts()
{
    // The two sources touch at different x, 0.1 and 0.7, so that entryFrom() can tell from a
    // queued entry which source it came from.
    updateTouchSource(0, 10, 10, finger(HXStylusDown, 0.1));
    updateTouchSource(0, 11, 0, finger(HXStylusDown, 0.7));
    // The further report while source 10 is still down shows that the lock holds through moves and
    // ends with the lift.
    updateTouchSource(0, 11, 0, finger(HXStylusMoved, 0.7));
    QCOMPARE(touchSourceLockState(11), int(TouchSourceLocked));
    QVERIFY(!isTouchSourceInControl(11));
    QVERIFY(isTouchSourceInControl(10));
    updateTouchSource(0, 11, 0, finger(HXStylusUp, 0.7));
    QCOMPARE(touchSourceLockState(11), int(TouchSourceFree));
    updateTouchSource(0, 10, 10, finger(HXStylusUp, 0.1));
    // Only the source in control reached the queue: its down and up.
    QVERIFY(theEntries.waitFor([](const TouchEntry& e) { return e.touches.first().state == HXStylusUp; }) >= 0);
    // An update queued by mistake might still be under way, so the queue has to be empty before
    // the entries are checked and counted.
    QTRY_COMPARE_WITH_TIMEOUT(queuedTouchEventCount(), 0, kTimeoutMs);
    for (const TouchEntry& entry : theEntries.entries())
        QVERIFY2(entryFrom(entry, 0.1), "a locked source's update was queued");
    QCOMPARE(theEntries.entries().size(), 2);
}

void TestTouchSources::onlyTheCurrentSourceStartsTheInterlock()
{
    updateTouchSource(0, 10, 10, finger(HXStylusDown));
    updateTouchSource(0, 11, 0, finger(HXStylusDown));
    updateTouchSource(0, 10, 10, finger(HXStylusUp)); // the interlock starts
    theClock.advance(300);
    updateTouchSource(0, 11, 0, finger(HXStylusUp)); // never in control: no restart
    // Source 12 touches 300 + 250 = 550 ms after source 10 lifted, past its 500 ms. Had source
    // 11's lift at 300 ms begun the 500 ms anew, the interlock would last until 800 ms and source
    // 12 would be locked.
    theClock.advance(250);
    updateTouchSource(0, 12, 0, finger(HXStylusDown));
    QCOMPARE(currentTouchSource(), 12);
}

void TestTouchSources::aPenTakesOverFromFingers()
{
    MessageLog log;
    updateTouchSource(0, 10, 10, finger(HXStylusDown, 0.3));
    // The second finger has its own x, 0.4, so that an entry with this touch alone shows that the
    // finger at 0.3 was lifted before it.
    updateTouchSource(1, 10, 10, finger(HXStylusDown, 0.4));
    // The request returns the lock state the pen ends up in; TouchSourceFree means that it got
    // control, here while two fingers are still down.
    QCOMPARE(requestTabletControl(20, 0), int(TouchSourceFree));
    QCOMPARE(currentTouchSource(), 20);
    QVERIFY(isTouchSourceInControl(20));
    QCOMPARE(log.count("Tablet device with index 20 taking control, removing touches of device with index 10"), 1);
    // Both fingers were lifted, and the lifts went out (the finger source was free).
    QVERIFY(theEntries.waitFor([](const TouchEntry& e) { return e.touches.size() == 1 && e.touches.first().position.x == 0.4; }) >= 0);
    // A finger while the pen controls is locked; so is another pen.
    updateTouchSource(0, 11, 0, finger(HXStylusDown));
    QCOMPARE(touchSourceLockState(11), int(TouchSourceLocked));
    QCOMPARE(requestTabletControl(21, 0), int(TouchSourceLocked));
    updateTouchSource(0, 11, 0, finger(HXStylusUp));
    // Pens send no contacts in this case, so no lift frees them and each is unlocked by hand: 21
    // loses the lock its refused request left, 20 gives up control.
    unlockTouchSource(21);
    unlockTouchSource(20);
    QCOMPARE(currentTouchSource(), -1);
}

void TestTouchSources::aPenAfterAPenWaitsOutTheInterlock()
{
    QCOMPARE(requestTabletControl(20, 10), int(TouchSourceFree));
    unlockTouchSource(20);
    theClock.advance(100);
    QCOMPARE(requestTabletControl(21, 0), int(TouchSourceLocked));
    // A refused request leaves the pen locked, so the lock is cleared before it asks a second
    // time.
    unlockTouchSource(21);
    theClock.advance(400);
    // 100 + 400 = 500 ms have passed since pen 20 let go, exactly its 10 steps of 50 ms, and the
    // edge counts as over.
    QCOMPARE(requestTabletControl(21, 0), int(TouchSourceFree));
    unlockTouchSource(21);
    // After fingers a pen may take control at once.
    tap(10, 10);
    // After 1 ms the fingers' 500 ms interlock is still running; another finger source would be
    // locked now, but a pen is let through.
    theClock.advance(1);
    QCOMPARE(requestTabletControl(20, 0), int(TouchSourceFree));
    unlockTouchSource(20);
}

void TestTouchSources::touchesSwitchedOff()
{
    theShell.controller.touchOutputEnabled = false;
    updateTouchSource(0, 10, 0, finger(HXStylusDown));
    QCOMPARE(touchSourceLockState(10), int(TouchSourceDisabled));
    QCOMPARE(currentTouchSource(), -1);
    updateTouchSource(0, 10, 0, finger(HXStylusUp));
    // The lift clears the disabled state although touch output is still off: the state belongs to
    // the contact, not to the switch.
    QCOMPARE(touchSourceLockState(10), int(TouchSourceFree));
    theShell.controller.stylusOutputEnabled = false;
    // Pens answer to a switch of their own, and a refused pen too has to be unlocked afterwards.
    QCOMPARE(requestTabletControl(20, 0), int(TouchSourceDisabled));
    unlockTouchSource(20);
    // A queued entry would have come before this one.
    theShell.controller.touchOutputEnabled = true;
    // The tap gives two entries, a down and an up. An entry from source 10 would stand ahead of
    // them and make the total three.
    tap(11);
    QVERIFY(theEntries.waitForCount(2));
    QCOMPARE(theEntries.entries().size(), 2);
}

void TestTouchSources::whoseGesturesReachTheDriver_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("concurrently");
    QTest::addColumn<bool>("posts");
    QTest::newRow("free") << int(TouchSourceFree) << false << true;
    QTest::newRow("locked") << int(TouchSourceLocked) << false << false;
    // The preference opens the way for a source that is merely locked; the next row shows that it
    // does not do so for a disabled one.
    QTest::newRow("locked, posting concurrently") << int(TouchSourceLocked) << true << true;
    QTest::newRow("disabled, posting concurrently") << int(TouchSourceDisabled) << true << false;
}

void TestTouchSources::whoseGesturesReachTheDriver()
{
    QFETCH(int, state);
    QFETCH(bool, concurrently);
    QFETCH(bool, posts);
    theShell.setGesturePreference("post gestures concurrently", concurrently);
    // Source 10 takes control in every row, so that source 11 touching after it is refused. For
    // the disabled row the switch goes off between the two touches.
    updateTouchSource(0, 10, 0, finger(HXStylusDown));
    if (state == TouchSourceDisabled)
        theShell.controller.touchOutputEnabled = false;
    if (state != TouchSourceFree)
        updateTouchSource(0, 11, 0, finger(HXStylusDown));
    const int index = state == TouchSourceFree ? 10 : 11;
    QCOMPARE(touchSourceLockState(index), state);
    QCOMPARE(shouldPostGesturesToVORN(index), posts);
    // An invalid QVariant clears the preference, which init() does not reset. The contacts still
    // down are left to init().
    theShell.setGesturePreference("post gestures concurrently", QVariant());
}

void TestTouchSources::aContactWithoutScreenPositionIsPlaced()
{
    HXStylus tuio = finger(HXStylusDown, 0.25, 0.75);
    // kNullVector marks a contact that comes without a screen position, which the source then
    // works out from the relative one.
    tuio.screenPosition = kNullVector;
    updateTouchSource(3, 12, 0, tuio);
    QVERIFY(theEntries.waitForCount(1));
    // Contact index 3 is the key in touches. On the 1000 by 1000 screen 0.25 becomes 249.75 and
    // 0.75 becomes 749.25; the far corner {1, 1} is the last pixel, 999.
    QCOMPARE(theEntries.entries().first().touches[3].screenPosition, (Vector2D{999 * 0.25, 999 * 0.75}));
    QCOMPARE(touchSourceScreenPosition(12, {1, 1}), (Vector2D{999, 999}));
}

void TestTouchSources::aNewScreenLiftsTheContacts()
{
    updateTouchSource(0, 10, 0, finger(HXStylusDown, 0.2));
    updateTouchSource(1, 10, 0, finger(HXStylusDown, 0.3));
    const QRect other(1000, 0, 800, 600);
    // Setting up a source again with another screen while it has contacts is what triggers the
    // lifts.
    initializeTouchSource(10, 1, other, 200, 150);
    // Both lifted through the old recogniser, one after the other.
    QVERIFY(theEntries.waitForCount(4));
    // The first two entries are the downs. The first lift still lists both contacts, the second
    // just contact 1.
    const QList<TouchEntry> lifts = theEntries.entries().mid(2);
    QCOMPARE(lifts.at(0).touches.size(), 2);
    QCOMPARE(lifts.at(1).touches.size(), 1);
    QCOMPARE(lifts.at(1).touches.firstKey(), 1);
    QCOMPARE(currentTouchSource(), -1);
    // The new recogniser starts without contacts and places on the new screen.
    QCOMPARE(touchSourceScreenPosition(10, {0, 0}), (Vector2D{1000, 0}));
    // Index 1 is used again on purpose: a contact 0 left over from before would show up as a
    // second key.
    updateTouchSource(1, 10, 0, finger(HXStylusDown, 0.5));
    QVERIFY(theEntries.waitForCount(5));
    QCOMPARE(theEntries.entries().last().touches.keys(), QList<int>{1});
    updateTouchSource(1, 10, 0, finger(HXStylusUp, 0.5));
    // Source 10 goes back to the common screen for whatever case runs next, after its contact was
    // lifted above.
    initializeTouchSource(10, 0, kScreen, 300, 300);
}

void TestTouchSources::sourcesWithoutScreen()
{
    MessageLog log;
    // An empty rectangle leaves the source uninitialised: its touches are refused with the message
    // below and it does not take control.
    initializeTouchSource(30, 0, QRect(), -1, -1);
    updateTouchSource(0, 30, 0, finger(HXStylusDown));
    updateTouchSource(0, 30, 0, finger(HXStylusMoved)); // later reports are silent
    QCOMPARE(log.count("Error: Tried to send touches from an uninitialized touch source. Is your touch device "
                       "configured to control the correct display? Source index: 30"),
             1);
    // Source 31 was not set up at all; asking for a position gives the zero vector and a message
    // instead of a failure.
    QCOMPARE(touchSourceScreenPosition(31, {0.5, 0.5}), kZeroVector);
    QCOMPARE(log.count("Error: Tried to get information from an uninitialized touch source."), 1);
    QCOMPARE(currentTouchSource(), -1);
    removeTouchSource(30);
}

// The guiless main runs on a QCoreApplication, so the test needs no window system.
QTEST_GUILESS_MAIN(TestTouchSources)
#include "tst_touchsources.moc"
