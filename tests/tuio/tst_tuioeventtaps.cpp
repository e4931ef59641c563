// The TUIO app's event-tap threads with taps of the test's making: the keyboard tap's
// interception (every key or a set of shortcut texts, key-ups swallowed, off, the receiver's end),
// a second start refused, a thread that does not end in time releasing only its own tap; the
// mouse-tracking thread's retries until Accessibility is granted, which mouse events the filter
// leaves the user's, the re-hide check, and its stop.

#include "messagelog.h"
#include "cursorhidingfakes.h"

#include "vorn-tuio/accessibility/accessibilitytrust.h"
#include "appkit/cursorhiding/cursorhiding.h"
#include "vorn-tuio/eventfilteringproxy.h"
#include "vorn-tuio/eventtapthreads.h"
#include "vorn-tuio/tuiosystem.h"

#include "platform/quartzevent.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

using namespace vorntuio;

namespace {

QuartzEvent keyEvent(int type, int code, quint64 flags = 0)
{
    QuartzEvent event(type);
    event.setIntegerField(9, code);
    event.flags = flags;
    return event;
}

constexpr quint64 kCommandFlag = 0x100000, kShiftFlag = 0x20000;
constexpr quint32 kDisplay = 5;
using R = RecordingCursorControl;

// Takes the receiver proxy's signal.
class Receiver : public QObject
{
    Q_OBJECT

public:
    QList<QPair<long, Qt::KeyboardModifiers>> keys;

public slots:
    void onKey(long code, Qt::KeyboardModifiers modifiers) { keys.append({code, modifiers}); }
};

struct Taps : CursorHidingFakes
{
    Taps()
    {
        forgetAccessibilityVersion();
        DisplayInfo display;
        display.id = kDisplay;
        display.geometry = QRect(0, 0, 800, 600);
        displays.list = {display};
    }
    ~Taps()
    {
        finishInterceptingKeystrokes();
        deinitializeKeystrokeTap();
        showCursor();
        stopMouseTrackingThread();
        setMouseEventFilter(MouseEventFilter());
        forgetAccessibilityVersion();
        QTRY_COMPARE(liveMouseTrackingThreads(), 0);
    }

    FakeEventTaps::FakeTap* tapWithMask(quint64 mask) const
    {
        for (FakeEventTaps::FakeTap* tap : taps.taps()) {
            if (tap->mask == mask)
                return tap;
        }
        return nullptr;
    }
    // Started (with the filter when given) and the cursor hidden; with armed false the taps were
    // made again since, so nothing shows it on movement.
    void hide(const MouseEventFilter& filter, bool armed)
    {
        ax.trusted = true;
        QVERIFY(filter ? startMouseTrackingThread(filter) : startMouseTrackingThread(MouseEventFilter()));
        QTRY_VERIFY(areMouseTrackingTapsCreated());
        hideCursor();
        QVERIFY(isCursorHidden());
        if (!armed) {
            stopMouseTrackingThread();
            QVERIFY(startMouseTrackingThread()); // the filter stays
            QTRY_VERIFY(areMouseTrackingTapsCreated());
        }
        QCOMPARE(tapWithMask(kMouseMovementTapMask)->isEnabled(), armed);
        cursor.clear();
    }
};

} // namespace

class TuioEventTapsTest : public QObject
{
    Q_OBJECT

private slots:
    void interceptsKeystrokes_data()
    {
        QTest::addColumn<QStringList>("set");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("code");
        QTest::addColumn<quint64>("flags");
        QTest::addColumn<bool>("dropped");
        QTest::addColumn<bool>("delivered");
        const int down = MacEventType::KeyDown, up = MacEventType::KeyUp;
        QTest::newRow("any key down") << QStringList() << down << 0 << quint64(0) << true << true;
        QTest::newRow("any key up") << QStringList() << up << 0 << quint64(0) << true << false;
        QTest::newRow("listed down") << QStringList{"Cmd+Shift+a"} << down << 0 << (kCommandFlag | kShiftFlag) << true
                                     << true;
        QTest::newRow("listed up") << QStringList{"Cmd+Shift+a"} << up << 0 << (kCommandFlag | kShiftFlag) << true
                                   << false;
        QTest::newRow("unlisted modifiers pass") << QStringList{"Cmd+Shift+a"} << down << 0 << kCommandFlag << false
                                                 << false;
        QTest::newRow("unlisted key passes") << QStringList{"Cmd+Return"} << down << 37 << kCommandFlag << false
                                             << false;
        QTest::newRow("listed named key") << QStringList{"Cmd+Return"} << down << 36 << kCommandFlag << true << true;
    }
    void interceptsKeystrokes()
    {
        QFETCH(QStringList, set);
        QFETCH(int, type);
        QFETCH(int, code);
        QFETCH(quint64, flags);
        QFETCH(bool, dropped);
        QFETCH(bool, delivered);
        Taps fixture;
        Receiver receiver;
        QVERIFY(initializeKeystrokeTap());
        QVERIFY(isKeyboardEventTapCreated());
        QVERIFY(!fixture.taps.tap()->enabled);
        QCOMPARE(fixture.taps.tap()->option, EventTaps::ActiveFilter);
        beginInterceptingKeystrokes(&receiver, SLOT(onKey(long, Qt::KeyboardModifiers)),
                                    QSet<QString>(set.begin(), set.end()));
        QVERIFY(fixture.taps.tap()->enabled);
        QCOMPARE(fixture.taps.deliver(keyEvent(type, code, flags)), dropped ? EventTaps::Drop : EventTaps::PassOn);
        if (delivered) {
            QTRY_COMPARE(receiver.keys.size(), 1);
            QCOMPARE(receiver.keys.first().first, long(code));
            QCOMPARE(receiver.keys.first().second, qtModifiersFromFlags(flags));
        } else {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents();
            QVERIFY(receiver.keys.isEmpty());
        }
    }

    void interceptionOffAndTimeouts()
    {
        Taps fixture;
        Receiver receiver;
        QVERIFY(initializeKeystrokeTap());
        beginInterceptingKeystrokes(&receiver, SLOT(onKey(long, Qt::KeyboardModifiers)), {});
        // A tap the system switched off for slowness is on again at the next callback.
        fixture.taps.tap()->enabled = false;
        QCOMPARE(fixture.taps.deliver(keyEvent(QuartzEvent::TapDisabledByTimeout, 0)), EventTaps::PassOn);
        QVERIFY(fixture.taps.tap()->enabled);
        finishInterceptingKeystrokes();
        QVERIFY(!fixture.taps.tap()->enabled);
        QCOMPARE(fixture.taps.deliver(keyEvent(MacEventType::KeyDown, 0)), EventTaps::PassOn);
        QCoreApplication::processEvents();
        QVERIFY(receiver.keys.isEmpty());
    }

    void onlyTheCurrentReceiverEndsInterception()
    {
        Taps fixture;
        QVERIFY(initializeKeystrokeTap());
        auto first = std::make_unique<Receiver>();
        Receiver second;
        beginInterceptingKeystrokes(first.get(), SLOT(onKey(long, Qt::KeyboardModifiers)), {});
        beginInterceptingKeystrokes(&second, SLOT(onKey(long, Qt::KeyboardModifiers)), {});
        first.reset();
        QVERIFY(fixture.taps.tap()->enabled);
        QCOMPARE(fixture.taps.deliver(keyEvent(MacEventType::KeyDown, 1)), EventTaps::Drop);
        QTRY_COMPARE(second.keys.size(), 1);
        {
            Receiver third;
            beginInterceptingKeystrokes(&third, SLOT(onKey(long, Qt::KeyboardModifiers)), {});
        }
        QVERIFY(!fixture.taps.tap()->enabled);
        QCOMPARE(fixture.taps.deliver(keyEvent(MacEventType::KeyDown, 2)), EventTaps::PassOn);
    }

    void secondStartRefusedAndRefusedTap()
    {
        Taps fixture;
        QVERIFY(startKeyboardEventTapThread());
        MessageLog log;
        QVERIFY(!startKeyboardEventTapThread());
        QCOMPARE(log.count("Tried to create event filtering thread when it already exists!"), 1);
        stopKeyboardEventTapThread();
        QVERIFY(!isKeyboardEventTapCreated());
        stopKeyboardEventTapThread(); // none: nothing
        fixture.taps.refuse = true;
        QVERIFY(!startKeyboardEventTapThread());
        QCOMPARE(log.count("Error: failed to create the keyboard event tap."), 1);
        stopKeyboardEventTapThread();
        QCOMPARE(log.count("did not stop on its own"), 0);
    }

    void lateThreadReleasesOnlyItsOwnTap()
    {
        Taps fixture;
        QSemaphore hold;
        fixture.taps.block = &hold;
        MessageLog log;
        QVERIFY(!startKeyboardEventTapThread());
        QCOMPARE(log.count("Error: event filtering thread failed to indicate success or failure"), 1);
        stopKeyboardEventTapThread();
        QCOMPARE(log.count("Warning: event tap thread did not stop on its own"), 1);
        fixture.taps.block = nullptr;
        QVERIFY(startKeyboardEventTapThread());
        EventTaps::Tap* newer = fixture.taps.tap();
        hold.release();
        // The late thread made a tap of its own, dropped it and ended without the newer one.
        QTRY_COMPARE(fixture.taps.attempts.load(), 2);
        QTest::qWait(50);
        QTRY_COMPARE(fixture.taps.taps().size(), 1);
        QCOMPARE(fixture.taps.taps().first(), newer);
        QVERIFY(isKeyboardEventTapCreated());
    }

    void mouseTapsFollowTheTrust()
    {
        Taps fixture;
        setOSXMinorVersionNumber(14);
        stopMouseTrackingThread(); // never started: nothing
        MessageLog log;
        QVERIFY(startMouseTrackingThread());
        QCOMPARE(log.count("Cannot automatically hide the mouse cursor if accessibility features are unavailable"),
                 1);
        QTest::qWait(700);
        QVERIFY(!areMouseTrackingTapsCreated());
        QCOMPARE(fixture.taps.attempts.load(), 0);
        QElapsedTimer granted;
        granted.start();
        fixture.ax.trusted = true;
        QTRY_VERIFY_WITH_TIMEOUT(areMouseTrackingTapsCreated(), 3000);
        QVERIFY2(granted.elapsed() < 1500, qPrintable(QString::number(granted.elapsed())));
        QTest::qWait(600);
        QCOMPARE(fixture.taps.attempts.load(), 2); // no attempts after the success
        QCOMPARE(fixture.taps.taps().size(), 2);
        for (FakeEventTaps::FakeTap* tap : fixture.taps.taps())
            QCOMPARE(tap->option, EventTaps::ListenOnly);
        stopMouseTrackingThread();
        QVERIFY(fixture.taps.taps().isEmpty());
        setOSXMinorVersionNumber(kHostOSXMinorVersion);
    }

    // What the filter claims is not the user's: it neither shows the cursor nor, unless claimed,
    // starts the short re-hide check after a click.
    void theFilterDecidesWhatIsTheUsersMouse_data()
    {
        QTest::addColumn<int>("filter"); // 0 none, 1 passes everything, 2 claims everything
        QTest::addColumn<bool>("armed");
        QTest::addColumn<bool>("buttonTap");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("postButtonCheck");
        QTest::newRow("move, no filter") << 0 << true << false << true << false;
        QTest::newRow("move, filter passes") << 1 << true << false << true << false;
        QTest::newRow("move, filter claims") << 2 << true << false << false << false;
        QTest::newRow("click while armed, no filter") << 0 << true << true << true << false;
        QTest::newRow("click while armed, filter claims") << 2 << true << true << false << false;
        QTest::newRow("click not armed, no filter") << 0 << false << true << false << false;
        QTest::newRow("click not armed, filter passes") << 1 << false << true << false << false;
        QTest::newRow("click not armed, filter claims") << 2 << false << true << false << true;
    }
    void theFilterDecidesWhatIsTheUsersMouse()
    {
        QFETCH(int, filter);
        QFETCH(bool, armed);
        QFETCH(bool, buttonTap);
        QFETCH(bool, shown);
        QFETCH(bool, postButtonCheck);
        Taps fixture;
        cursorHidingTiming().postButtonLimitMs = 60000;
        MouseEventFilter claim;
        if (filter)
            claim = [filter](const QuartzEvent&) { return filter == 2; };
        fixture.hide(claim, armed);
        FakeEventTaps::FakeTap* movement = fixture.tapWithMask(kMouseMovementTapMask);
        FakeEventTaps::FakeTap* tap = buttonTap ? fixture.tapWithMask(kMouseButtonTapMask) : movement;
        const int type = buttonTap ? MacEventType::LeftMouseDown : MacEventType::MouseMoved;
        if (shown)
            QTest::ignoreMessage(QtDebugMsg, "Cursor: showing due to mouse movement");
        QCOMPARE(FakeEventTaps::deliver(tap, QuartzEvent(type)), EventTaps::PassOn);
        QCOMPARE(isCursorHidden(), !shown);
        QCOMPARE(movement->isEnabled(), armed && !shown);
        if (shown)
            QCOMPARE(fixture.cursor.entries(), (QList<R::Entry>{{R::ShowOnDisplay, kDisplay}, {R::ForceShow, 0}}));
        else
            QVERIFY(fixture.cursor.entries().isEmpty());
        if (postButtonCheck)
            QTRY_VERIFY(isPostButtonCursorCheckRunning());
        else {
            QTest::qWait(50); // a start would be queued to the tracking thread
            QVERIFY(!isPostButtonCursorCheckRunning());
        }
        cursorHidingTiming().postButtonLimitMs = 500;
    }

    void theFilterStaysUntilReplaced()
    {
        Taps fixture;
        fixture.hide([](const QuartzEvent&) { return true; }, true);
        stopMouseTrackingThread();
        QVERIFY(startMouseTrackingThread()); // no filter given: the claiming one stays
        QTRY_VERIFY(areMouseTrackingTapsCreated());
        hideCursor();
        FakeEventTaps::deliver(fixture.tapWithMask(kMouseMovementTapMask), QuartzEvent(MacEventType::MouseMoved));
        QVERIFY(isCursorHidden());
        stopMouseTrackingThread();
        QVERIFY(startMouseTrackingThread(MouseEventFilter())); // replaced by none
        QTRY_VERIFY(areMouseTrackingTapsCreated());
        hideCursor();
        QTest::ignoreMessage(QtDebugMsg, "Cursor: showing due to mouse movement");
        FakeEventTaps::deliver(fixture.tapWithMask(kMouseMovementTapMask), QuartzEvent(MacEventType::MouseMoved));
        QVERIFY(!isCursorHidden());
    }

    void anotherProcessShowingTheCursorGetsItHiddenAgain()
    {
        Taps fixture;
        cursorHidingTiming().continualCheckMs = 20;
        fixture.hide(MouseEventFilter(), true);
        QTest::ignoreMessage(QtDebugMsg, "Note: cursor became visible due to another process, so hiding it again");
        fixture.cursor.visible = true;
        QTRY_VERIFY(!fixture.cursor.visible);
        QCOMPARE(fixture.cursor.entries(), (QList<R::Entry>{{R::ShowOnDisplay, kDisplay}, {R::HideOnDisplay, kDisplay}}));
        cursorHidingTiming().continualCheckMs = 500;
    }

    void lateMouseThreadDeletesItself()
    {
        Taps fixture;
        fixture.ax.trusted = true;
        QSemaphore hold;
        fixture.taps.block = &hold;
        QVERIFY(startMouseTrackingThread());
        QTRY_COMPARE(fixture.taps.attempts.load(), 1);
        MessageLog log;
        stopMouseTrackingThread();
        QCOMPARE(log.count("Note: mouse tracking thread did not stop on its own"), 1);
        fixture.taps.block = nullptr;
        hold.release();
        // It makes its taps, sees the stop and destroys them at its end.
        QTRY_COMPARE(fixture.taps.attempts.load(), 2);
        QTRY_VERIFY(fixture.taps.taps().isEmpty());
        QTRY_COMPARE(liveMouseTrackingThreads(), 0);
        QCOMPARE(fixture.taps.attempts.load(), 2);
    }

private:
    static Qt::KeyboardModifiers qtModifiersFromFlags(quint64 flags)
    {
        Qt::KeyboardModifiers modifiers;
        if (flags & kCommandFlag)
            modifiers |= Qt::ControlModifier;
        if (flags & kShiftFlag)
            modifiers |= Qt::ShiftModifier;
        return modifiers;
    }
};

QTEST_GUILESS_MAIN(TuioEventTapsTest)
#include "tst_tuioeventtaps.moc"
