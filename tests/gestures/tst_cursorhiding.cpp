// Hiding the cursor during touches, on fake event taps, cursor and displays: hiding once, showing
// on the user's own mouse and not on this app's events, the re-hide checks, the displays handled,
// Accessibility and refused taps, and a tracking thread that does not end when asked.

#include "cursorhidingfakes.h"

#include "vorn-gestures/output/appeventtag.h"
#include "vorn-gestures/services/cursorhiding.h"
#include "vorn-gestures/services/servicegestureshell.h"

#include <QElapsedTimer>
#include <QSemaphore>
#include <QtTest>

namespace {
using R = RecordingCursorControl;

// Events differ in their source fields: this app's own carry the tag in the user data, while
// foreign ones carry process 1 and no tag. Position and type are the same for both, so a different
// reaction can come from the source alone.
QuartzEvent mouseEvent(int type, bool own)
{
    QuartzEvent event(type, QPointF(100, 100));
    if (own)
        event.setIntegerField(QuartzEvent::EventSourceUserData, qint64(appEventTag()));
    else
        event.setIntegerField(QuartzEvent::EventSourceUnixProcessID, 1);
    return event;
}

DisplayInfo display(quint32 id)
{
    DisplayInfo info;
    info.id = id;
    info.geometry = QRect(0, 0, 800, 600);
    return info;
}

// showCursor ends with this request on the main display, after the ones for the single displays;
// expected lists append it to onDisplays.
const QList<R::Entry> kForceShow{{R::ForceShow, CursorControl::kMainDisplay}};

// Builds the expected requests in the order of the IDs. Comparing whole lists also catches a
// display handled twice or in another order.
QList<R::Entry> onDisplays(R::Request request, const QList<quint32>& ids)
{
    QList<R::Entry> entries;
    for (quint32 id : ids)
        entries.append({request, id});
    return entries;
}

constexpr quint32 kDisplay = 7;
const QString kTapWarningTail = QStringLiteral(
    " Consequently, the 'hide cursor during touches' feature will probably not work as expected.");
}

// The fakes live as long as this object and are shared by the tests, as is the state of the cursor
// hiding itself. init therefore restores what tests change, and cleanup ends with no thread and no
// tap left.
class TestCursorHiding : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    // First: the background property is set once in the process's life.
    void theBackgroundCursorPropertyIsSetOncePerProcess();
    void hidingTwiceHidesOnceAndRearms();
    void mouseEventsShowTheCursor_data();
    void mouseEventsShowTheCursor();
    void aSwitchedOffTapComesBackOnlyAfterATimeOut_data();
    void aSwitchedOffTapComesBackOnlyAfterATimeOut();
    void anOwnClickStartsTheShortCheck_data();
    void anOwnClickStartsTheShortCheck();
    void anotherProcessShowingTheCursorGetsItHiddenAgain();
    void showingAndHidingGoToTheOnlineDisplays_data();
    void showingAndHidingGoToTheOnlineDisplays();
    void withoutAccessibilityNothingIsHiddenUntilItIsGranted();
    void refusedTapsAreWarnedAndRetried();
    void aThreadThatDoesNotEndDeletesItselfLater();

private:
    void startWithTaps();
    // The fake keeps the taps; the pointer is good until the tracking thread drops them. After a
    // restart the tap has to be looked up again. Null if no tap has this mask.
    FakeEventTaps::FakeTap* tapWithMask(quint64 mask) const;
    // Hidden, with the movement tap armed; the cursor's requests cleared.
    void hideArmed();
    // Hidden, but the taps were made again since, so nothing is armed.
    void hideNotArmed();

    ServiceGestureShell theShell;
    CursorHidingFakes theFakes;
    // Shorthands into theFakes. They must stay below it, since members are built in the order of
    // declaration.
    FakeAccessibility& theAx = theFakes.ax;
    FakeEventTaps& theTaps = theFakes.taps;
    R& theCursor = theFakes.cursor;
    FakeDisplayList& theDisplays = theFakes.displays;
};

void TestCursorHiding::initTestCase()
{
    GestureShell::setInstance(&theShell);
    // Set once and not in init, because no test changes it. The waits of 50 ms below rely on it:
    // they cover about five checks of the thread.
    cursorHidingTiming().checkThreadMs = 10;
}

void TestCursorHiding::cleanupTestCase()
{
    GestureShell::setInstance(nullptr);
}

void TestCursorHiding::init()
{
    theAx.trusted = true;
    theTaps.refuse = false;
    theTaps.block = nullptr;
    theCursor.visible = true;
    theCursor.backgroundError = 0;
    theCursor.clear();
    theDisplays.list = {display(kDisplay)};
    CursorHidingTiming& timing = cursorHidingTiming();
    timing.continualCheckMs = 20;
    // A minute is longer than the waits in these tests, so the short check does not end by its
    // limit unless a test lowers it.
    timing.postButtonLimitMs = 60000;
    timing.stopWaitMs = 1000;
}

void TestCursorHiding::cleanup()
{
    // The hidden state outlives the thread, as hideNotArmed shows, so the cursor has to be shown
    // before the thread is stopped; otherwise the next test would begin hidden.
    showCursor();
    stopMouseTrackingThread();
    // Stopping may return before the thread has gone, when it had to be left to delete itself.
    // Waiting for zero keeps it from touching the next test's taps.
    QTRY_COMPARE(liveMouseTrackingThreads(), 0);
    QVERIFY(theTaps.taps().isEmpty());
}

void TestCursorHiding::startWithTaps()
{
    startMouseTrackingThread();
    // The taps are made on the tracking thread, some time after the start call has returned.
    QTRY_VERIFY(areMouseTrackingTapsCreated());
}

FakeEventTaps::FakeTap* TestCursorHiding::tapWithMask(quint64 mask) const
{
    for (FakeEventTaps::FakeTap* tap : theTaps.taps()) {
        if (tap->mask == mask)
            return tap;
    }
    return nullptr;
}

void TestCursorHiding::hideArmed()
{
    startWithTaps();
    hideCursor();
    QVERIFY(isCursorHidden());
    // The movement tap is on while the cursor is hidden and waits for the user's mouse; the button
    // tap is on from its creation.
    QVERIFY(tapWithMask(kMouseMovementTapMask)->isEnabled());
    theCursor.clear();
}

void TestCursorHiding::hideNotArmed()
{
    hideArmed();
    // New taps start with the movement tap off, and restarting does not touch the hidden state.
    // That gives a hidden cursor that mouse movement will not bring back.
    stopMouseTrackingThread();
    startWithTaps();
    QVERIFY(isCursorHidden());
    QVERIFY(!tapWithMask(kMouseMovementTapMask)->isEnabled());
}

void TestCursorHiding::theBackgroundCursorPropertyIsSetOncePerProcess()
{
    // A failure is reported and the taps count as made; the next creation asks again.
    theCursor.backgroundError = 1001;
    QTest::ignoreMessage(QtWarningMsg, "Critical error in EnableBackgroundCursor(). Exception = 1001");
    QTest::ignoreMessage(QtWarningMsg, "Warning: EnableBackgroundCursor failed.  Consequently, the 'hide cursor during "
                                       "touches' feature will probably not work as expected.");
    startWithTaps();
    QCOMPARE(theCursor.requests(), QList<R::Request>{R::SetsCursorInBackground}); // asked before the taps are ready
    stopMouseTrackingThread();
    theCursor.backgroundError = 0;
    // Of the three creations after this test began, the first fails, the second succeeds and the
    // third must not ask any more. That makes two requests in all, although the taps are made
    // three times.
    for (int round = 0; round < 2; ++round) {
        startWithTaps();
        stopMouseTrackingThread();
    }
    QCOMPARE(theCursor.requests(), QList<R::Request>({R::SetsCursorInBackground, R::SetsCursorInBackground}));
}

void TestCursorHiding::hidingTwiceHidesOnceAndRearms()
{
    startWithTaps();
    FakeEventTaps::FakeTap* movement = tapWithMask(kMouseMovementTapMask);
    FakeEventTaps::FakeTap* button = tapWithMask(kMouseButtonTapMask);
    QVERIFY(movement && button);
    // Listening taps see events without being able to hold them back, so a slow callback cannot
    // swallow the user's input.
    QCOMPARE(movement->option, EventTaps::ListenOnly);
    QCOMPARE(button->option, EventTaps::ListenOnly);
    QVERIFY(!movement->isEnabled());
    QVERIFY(button->isEnabled());

    QTest::ignoreMessage(QtDebugMsg, "Cursor: hiding");
    hideCursor();
    QVERIFY(isCursorHidden());
    QVERIFY(movement->isEnabled());
    // The user's mouse shows it (which disarms); touches hide it again: only re-armed, not hidden twice.
    showCursor();
    QVERIFY(!movement->isEnabled());
    theCursor.clear();
    QTest::ignoreMessage(QtDebugMsg, "Cursor: hiding");
    hideCursor();
    // Switching the tap off by hand shows that the second hide arms it again, while the single
    // entry below proves that the display was not asked to hide twice.
    movement->setEnabled(false);
    hideCursor();
    QVERIFY(movement->isEnabled());
    QCOMPARE(theCursor.entries(), onDisplays(R::HideOnDisplay, {kDisplay}));

    showCursor();
    QVERIFY(!isCursorHidden());
    // The first entry is the hide checked above; what follows comes from showCursor.
    QCOMPARE(theCursor.entries().mid(1),
             onDisplays(R::ShowOnDisplay, {kDisplay}) + kForceShow);
}

void TestCursorHiding::mouseEventsShowTheCursor_data()
{
    QTest::addColumn<bool>("armed");
    QTest::addColumn<bool>("buttonTap");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("own");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("shortCheck");

    QTest::newRow("the user's move while armed") << true << false << int(QuartzEvent::MouseMoved) << false << true << false;
    QTest::newRow("the user's drag while armed")
        << true << false << int(QuartzEvent::OtherMouseDragged) << false << true << false;
    QTest::newRow("this app's move while armed") << true << false << int(QuartzEvent::MouseMoved) << true << false << false;
    QTest::newRow("the user's click while armed") << true << true << int(QuartzEvent::LeftMouseDown) << false << true << false;
    QTest::newRow("this app's click while armed") << true << true << int(QuartzEvent::LeftMouseDown) << true << false << false;
    // With the movement tap off, the app's own click starts the short check, because the system
    // may show the cursor after it. The same click while armed does not, and a foreign click in
    // this state neither shows the cursor nor starts the check.
    QTest::newRow("this app's click, not armed") << false << true << int(QuartzEvent::RightMouseUp) << true << false << true;
    QTest::newRow("the user's click, not armed") << false << true << int(QuartzEvent::LeftMouseDown) << false << false << false;
}

void TestCursorHiding::mouseEventsShowTheCursor()
{
    QFETCH(bool, armed);
    QFETCH(bool, buttonTap);
    QFETCH(int, type);
    QFETCH(bool, own);
    QFETCH(bool, shown);
    QFETCH(bool, shortCheck);
    if (armed)
        hideArmed();
    else
        hideNotArmed();
    theCursor.clear();
    FakeEventTaps::FakeTap* movement = tapWithMask(kMouseMovementTapMask);
    FakeEventTaps::FakeTap* tap = buttonTap ? tapWithMask(kMouseButtonTapMask) : movement;
    if (shown)
        QTest::ignoreMessage(QtDebugMsg, "Cursor: showing due to mouse movement");
    // PassOn also for the app's own events: the taps watch and must leave the event to its
    // receiver.
    QCOMPARE(FakeEventTaps::deliver(tap, mouseEvent(type, own)), EventTaps::PassOn);
    QCOMPARE(isCursorHidden(), !shown);
    // Showing disarms the movement tap, so it stays on only where it was on and the event did not
    // show the cursor.
    QCOMPARE(movement->isEnabled(), armed && !shown);
    QCOMPARE(theCursor.requests().contains(R::ShowOnDisplay), shown);
    if (shortCheck)
        QTRY_VERIFY(isPostButtonCursorCheckRunning());
    else {
        QTest::qWait(50); // a start would be queued to the tracking thread
        QVERIFY(!isPostButtonCursorCheckRunning());
    }
}

void TestCursorHiding::aSwitchedOffTapComesBackOnlyAfterATimeOut_data()
{
    QTest::addColumn<bool>("buttonTap");
    QTest::addColumn<int>("notice");
    QTest::addColumn<bool>("enabled");
    // After a time-out the tap is switched on again, or the cursor would stay hidden for good once
    // a callback was slow. A switch-off by user input is respected.
    QTest::newRow("movement, time-out") << false << int(QuartzEvent::TapDisabledByTimeout) << true;
    QTest::newRow("movement, user input") << false << int(QuartzEvent::TapDisabledByUserInput) << false;
    QTest::newRow("button, time-out") << true << int(QuartzEvent::TapDisabledByTimeout) << true;
    QTest::newRow("button, user input") << true << int(QuartzEvent::TapDisabledByUserInput) << false;
}

void TestCursorHiding::aSwitchedOffTapComesBackOnlyAfterATimeOut()
{
    QFETCH(bool, buttonTap);
    QFETCH(int, notice);
    QFETCH(bool, enabled);
    hideArmed();
    FakeEventTaps::FakeTap* tap = tapWithMask(buttonTap ? kMouseButtonTapMask : kMouseMovementTapMask);
    tap->setEnabled(false); // the system switched it off
    // The notice arrives through the tap's own callback like an event, but it is no mouse movement
    // and must not show the cursor.
    QCOMPARE(FakeEventTaps::deliver(tap, QuartzEvent(notice)), EventTaps::PassOn);
    QCOMPARE(tap->isEnabled(), enabled);
    QVERIFY(isCursorHidden());
}

void TestCursorHiding::anOwnClickStartsTheShortCheck_data()
{
    QTest::addColumn<bool>("shownMeanwhile");
    QTest::newRow("stops at the first re-hide") << true;
    QTest::newRow("stops after its limit") << false;
}

// This app's click may make the system show the cursor: it is watched every few milliseconds,
// until it was hidden again once or for the limit.
void TestCursorHiding::anOwnClickStartsTheShortCheck()
{
    QFETCH(bool, shownMeanwhile);
    CursorHidingTiming& timing = cursorHidingTiming();
    timing.continualCheckMs = 60000; // only the short check looks
    // In the first row the limit is far away, so the re-hide alone can end the check. In the
    // second, 300 ms pass without a visible cursor and the limit ends it.
    timing.postButtonLimitMs = shownMeanwhile ? 60000 : 300;
    hideNotArmed();
    theCursor.clear();
    // Set after hiding, as if the system had shown the cursor by itself; the module still takes it
    // for hidden.
    theCursor.visible = shownMeanwhile;
    if (shownMeanwhile)
        QTest::ignoreMessage(QtDebugMsg, "Note: cursor became visible due to another process, so hiding it again");
    QElapsedTimer clock;
    clock.start();
    FakeEventTaps::deliver(tapWithMask(kMouseButtonTapMask), mouseEvent(QuartzEvent::LeftMouseUp, true));
    if (shownMeanwhile) {
        // One re-hide is a show followed by a hide on the display, so two entries stand for one
        // round.
        QTRY_COMPARE(theCursor.entries(), onDisplays(R::ShowOnDisplay, {kDisplay}) + onDisplays(R::HideOnDisplay, {kDisplay}));
        QTRY_VERIFY(!isPostButtonCursorCheckRunning());
        // Shown once more: the check has ended, nobody hides it (the continual check waits a minute).
        theCursor.visible = true;
        QTest::qWait(50);
        QCOMPARE(theCursor.entries().size(), 2);
    } else {
        // The check must first be seen running. Waiting straight for its end would pass at once,
        // before the queued start has been carried out.
        QTRY_VERIFY(isPostButtonCursorCheckRunning());
        QTRY_VERIFY(!isPostButtonCursorCheckRunning());
        // The clock began before the click was delivered, so it cannot read less than the limit if
        // the check ran its full time.
        QVERIFY(clock.elapsed() >= 300);
        QVERIFY(theCursor.entries().isEmpty());
    }
    QVERIFY(isCursorHidden());
}

void TestCursorHiding::anotherProcessShowingTheCursorGetsItHiddenAgain()
{
    hideArmed();
    // Nothing is requested while the cursor really is hidden; the result says whether a re-hide
    // was made.
    QVERIFY(!rehideCursorIfVisible()); // still hidden
    QTest::ignoreMessage(QtDebugMsg, "Note: cursor became visible due to another process, so hiding it again");
    theCursor.visible = true;
    // The continual check, every 20 ms in these tests, does this without a further call from here.
    QTRY_VERIFY(!theCursor.visible);
    QCOMPARE(theCursor.entries(), onDisplays(R::ShowOnDisplay, {kDisplay}) + onDisplays(R::HideOnDisplay, {kDisplay}));
    // Shown on purpose: the check ends, and another process's show is left alone.
    showCursor();
    theCursor.clear();
    theCursor.visible = true;
    QVERIFY(!rehideCursorIfVisible());
    // Three rounds of the 20 ms check, which would have hidden the cursor again if it were still
    // running.
    QTest::qWait(60);
    QVERIFY(theCursor.entries().isEmpty());
}

void TestCursorHiding::showingAndHidingGoToTheOnlineDisplays_data()
{
    QTest::addColumn<int>("online");
    QTest::addColumn<QList<quint32>>("handled");
    QList<quint32> first30;
    for (quint32 id = 1; id <= 30; ++id)
        first30.append(id);
    // With an empty list the main display stands in, so hiding still has a target. Above 30
    // displays the rest is left out: with 31 online, ID 31 gets no request.
    QTest::newRow("no display list: the main display") << 0 << QList<quint32>{CursorControl::kMainDisplay};
    QTest::newRow("two") << 2 << QList<quint32>{1, 2};
    QTest::newRow("thirty-one: the first thirty") << 31 << first30;
}

void TestCursorHiding::showingAndHidingGoToTheOnlineDisplays()
{
    QFETCH(int, online);
    QFETCH(QList<quint32>, handled);
    theDisplays.list.clear();
    for (int id = 1; id <= online; ++id)
        theDisplays.list.append(display(quint32(id)));
    startWithTaps();
    theCursor.clear();
    hideCursor();
    QCOMPARE(theCursor.entries(), onDisplays(R::HideOnDisplay, handled));
    theCursor.clear();
    showCursor();
    QCOMPARE(theCursor.entries(),
             onDisplays(R::ShowOnDisplay, handled) + kForceShow);
}

void TestCursorHiding::withoutAccessibilityNothingIsHiddenUntilItIsGranted()
{
    theAx.trusted = false;
    // The counter runs on through all tests, so it is compared with its value at the start and not
    // with zero.
    const int attempts = theTaps.attempts;
    const char* message = "Cannot automatically hide the mouse cursor if accessibility features are unavailable";
    QTest::ignoreMessage(QtDebugMsg, message);
    startMouseTrackingThread();
    QTest::ignoreMessage(QtDebugMsg, message);
    hideCursor();
    startShowingCursorOnMouseMovement(); // silently nothing
    QVERIFY(!isCursorHidden());
    QVERIFY(!cursorHidingAllowed(false));
    // The thread does run without the permission, but its checks of 10 ms each must not try to
    // make a tap.
    QTest::qWait(50); // some checks of the thread
    QCOMPARE(theTaps.attempts.load(), attempts);

    // No second start call: the thread that is already waiting notices the permission and makes
    // its taps.
    theAx.trusted = true;
    QTRY_VERIFY(areMouseTrackingTapsCreated());
    QTest::ignoreMessage(QtDebugMsg, "Cursor: hiding");
    hideCursor();
    QVERIFY(isCursorHidden());
    QVERIFY(theCursor.requests().contains(R::HideOnDisplay));
}

void TestCursorHiding::refusedTapsAreWarnedAndRetried()
{
    theTaps.refuse = true;
    const int attempts = theTaps.attempts;
    QTest::ignoreMessage(QtWarningMsg,
                         qPrintable("Warning: no XInput2 listener for the movement event tap." + kTapWarningTail));
    QTest::ignoreMessage(QtWarningMsg,
                         qPrintable("Warning: no XInput2 listener for the button event tap." + kTapWarningTail));
    startMouseTrackingThread();
    // One round tries both taps, so four more attempts mean that a second round has begun without
    // a new start call.
    QTRY_VERIFY(theTaps.attempts >= attempts + 4); // both taps, tried again
    QVERIFY(!areMouseTrackingTapsCreated());
    QVERIFY(theTaps.taps().isEmpty()); // a lone movement tap is not kept

    theTaps.refuse = false;
    QTRY_VERIFY(areMouseTrackingTapsCreated());
    QCOMPARE(theTaps.taps().size(), 2);
}

void TestCursorHiding::aThreadThatDoesNotEndDeletesItselfLater()
{
    QSemaphore release;
    theTaps.block = &release; // the next creation hangs
    cursorHidingTiming().stopWaitMs = 50;
    const int attempts = theTaps.attempts;
    startMouseTrackingThread();
    // Waits until the thread is inside the blocked creation. A stop before that could end it in
    // the ordinary way, and nothing would hang.
    QTRY_VERIFY(theTaps.attempts > attempts);
    QElapsedTimer clock;
    clock.start();
    QTest::ignoreMessage(QtDebugMsg, "Note: mouse tracking thread did not stop on its own");
    stopMouseTrackingThread();
    // Far above the 50 ms allowed for stopping, so a slow machine passes, yet a stop that waited
    // for the hanging thread would not.
    QVERIFY(clock.elapsed() < 5000);
    QCOMPARE(liveMouseTrackingThreads(), 1);

    // A new thread makes its taps while the old one still hangs.
    theTaps.block = nullptr;
    startWithTaps();
    QCOMPARE(liveMouseTrackingThreads(), 2);
    const QList<FakeEventTaps::FakeTap*> newTaps = theTaps.taps();
    QCOMPARE(newTaps.size(), 2);
    // Once its creation returns, the old thread keeps nothing it made, takes none of the new
    // thread's taps, and goes with its helper.
    release.release();
    QTRY_COMPARE(liveMouseTrackingThreads(), 1);
    // The pointers themselves are compared, so the new thread's taps were neither removed nor
    // replaced when the old one ended.
    QCOMPARE(theTaps.taps(), newTaps);
    QVERIFY(areMouseTrackingTapsCreated());
    // The shared state still belongs to the new thread: hiding works after the old one has gone.
    hideCursor();
    QVERIFY(isCursorHidden());
}

QTEST_GUILESS_MAIN(TestCursorHiding)
#include "tst_cursorhiding.moc"
