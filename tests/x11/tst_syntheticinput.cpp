// The session poster against a private X server: a window of the test's own sees what it posts.

#include "platformfakes.h"
#include "xvfbserver.h"

#include "platform/x11/x11syntheticinput.h"
#include "platform/hideventposter.h"
#include "platform/mackeytable.h"
#include "platform/quartzeventtap.h"
#include "platform/syntheticinput.h"

#include <QtTest>

#include "xeventwindow.h" // after Qt: Xlib's macros clash with Qt's headers
#include "xconnections.h"
#include "xinputlistener.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/XF86keysym.h>
#include <X11/keysym.h>

#include <unistd.h>

#include <cmath>

namespace {
constexpr int kEventTimeoutMs = 5000;
// At the screen's origin, so that window coordinates and screen coordinates are the same numbers
// and the tests can compare either with what they posted.
const QRect kWindow(0, 0, 400, 300);

// A window at the top left of the screen that takes every pointer and key event and has the
// input focus.
class EventWindow : public XEventWindow
{
public:
    // StructureNotifyMask is there for the MapNotify awaited below: the server refuses to give the
    // focus to a window that is not viewable yet. Without the focus, key events would not come to
    // this window.
    bool open(const QByteArray& display)
    {
        if (!XEventWindow::open(display, kWindow,
                                ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask | KeyReleaseMask
                                    | StructureNotifyMask))
            return false;
        XEvent mapped;
        if (!next(MapNotify, &mapped, kEventTimeoutMs))
            return false;
        // The parameter hides the display() method, hence this->. The XSync makes the focus take
        // effect before the poster, on its own connection, sends a key.
        XSetInputFocus(this->display(), window(), RevertToParent, CurrentTime);
        XSync(this->display(), False);
        return true;
    }
};

SyntheticMouseEvent mouse(int type, QPointF position, int button = 0, qint64 clickState = 0)
{
    SyntheticMouseEvent event;
    event.type = type;
    event.position = position;
    event.button = button;
    event.clickState = clickState;
    return event;
}

// Reads the button member of the event union, so the list must hold button events and nothing
// else; callers filter by type first.
QList<unsigned> buttonsOf(const QList<XEvent>& events)
{
    QList<unsigned> buttons;
    for (const XEvent& event : events)
        buttons << event.xbutton.button;
    return buttons;
}

using E = SyntheticMouseEvent;

HidSystemEvent hidEvent(int type, quint16 code, quint32 flags)
{
    HidSystemEvent event;
    event.type = type;
    event.data.keyCode = code;
    event.flags = flags;
    // A flags event has to carry this option to set the modifiers for the keys after it; the other
    // types built here go without options.
    event.options = type == HidSystemEvent::FlagsChanged ? quint32(HidSystemEvent::SetGlobalEventFlags) : 0u;
    return event;
}

// A keystroke as the HID event system gets it from the gestures app.
QList<HidSystemEvent> keystroke(quint16 code, quint32 flags)
{
    // The modifiers travel in flags events of their own, one before the key and one after it with
    // the flags the other way round: set, then 0. The key events themselves carry 0, so a poster
    // has to remember the flags in between.
    return {hidEvent(HidSystemEvent::FlagsChanged, code, flags), hidEvent(HidSystemEvent::KeyDown, code, 0),
            hidEvent(HidSystemEvent::KeyUp, code, 0), hidEvent(HidSystemEvent::FlagsChanged, code, 0)};
}

// A special key pressed and released.
QList<HidSystemEvent> auxKey(int keyType)
{
    QList<HidSystemEvent> events;
    for (int state : {HidSystemEvent::kAuxKeyDown, HidSystemEvent::kAuxKeyUp}) {
        HidSystemEvent event;
        event.type = HidSystemEvent::SystemDefined;
        event.data.subType = HidSystemEvent::kAuxControlButtons;
        // The key type sits in the upper 16 bits and the state in the byte above the lowest one.
        // Key type 16, for instance, gives 0x100000 with the state's byte added.
        event.data.misc0 = (keyType << 16) | (state << 8);
        events << event;
    }
    return events;
}

QuartzEvent gesture(int kind, int field, double value)
{
    QuartzEvent event(QuartzEvent::Gesture, QPointF(100, 100));
    event.setIntegerField(QuartzEvent::GestureHidType, kind);
    // Field 0 means that the gesture has no value of its own; the value passed along is then
    // ignored.
    if (field)
        event.setDoubleField(field, value);
    return event;
}

// What a tap saw.
struct TapLog
{
    QList<QuartzEvent> events;
    QuartzEventTap::Callback callback()
    {
        // The callback holds a pointer to this log, so the log must stay where it is and outlive
        // the tap. The tests declare their logs before their taps, and so destroy them after.
        return [this](const QuartzEvent& event) { events.append(event); };
    }
};
}

// QFETCH and addColumn need these list types known to the metatype system, and the declarations
// must stand at global scope ahead of their first use in the class's tests.
Q_DECLARE_METATYPE(QList<int>)
Q_DECLARE_METATYPE(QList<unsigned>)
Q_DECLARE_METATYPE(QList<HidSystemEvent>)
Q_DECLARE_METATYPE(QList<QuartzEvent>)

class TestSyntheticInput : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void movesThePointer_data();
    void movesThePointer();
    void pressesAndReleasesButtons_data();
    void pressesAndReleasesButtons();
    void dragsWithTheButtonHeld();
    void scrollsInWheelClicks_data();
    void scrollsInWheelClicks();
    void postsKeysWithModifiers_data();
    void postsKeysWithModifiers();
    void unmappedKeysPostNothing();
    void quartzEventsLandAndPassTheTaps_data();
    void quartzEventsLandAndPassTheTaps();
    void quartzEventsWithoutCounterpartPostNothing();
    void hidMouseEventsGoToTheSystemPointer();
    void hidKeysReachTheServer_data();
    void hidKeysReachTheServer();
    void gestureEventsTakeTheirNearestForm_data();
    void gestureEventsTakeTheirNearestForm();
    void keysTheKeymapLacksUseASpareCode();
    void nothingStaysDownWhenThePosterGoes();
    void modifierFlagsReadTheKeyboard();
    void withoutAServerItAnswersFalse();
    void aLostConnectionIsFoundAgain();

private:
    // First among the members, so destroyed last: the poster, the listener and the window close
    // their connections while the server still runs.
    XvfbServer theServer;
    EventWindow theWindow;
    XInputListener theListener;
    std::unique_ptr<SyntheticInput> theInput;
};

void TestSyntheticInput::initTestCase()
{
    QVERIFY2(theServer.start(), qPrintable(theServer.error()));
    QVERIFY(theWindow.open(theServer.displayName()));
    QVERIFY(theListener.open(theServer.displayName()));
    // One poster shared by most tests. Those that depend on a carried remainder, or on the
    // poster's end, make one of their own.
    theInput.reset(new X11SyntheticInput(theServer.displayName()));
    QVERIFY(theInput->isAvailable());
}

void TestSyntheticInput::init()
{
    // Each case starts inside the window, away from where it posts, with nothing left queued.
    QVERIFY(theInput->warpCursor(QPointF(390, 290)));
    // The warp above makes a motion event itself; drained here, it cannot be taken for something
    // that a test posted. QTest runs this function before every data row, not just once for each
    // test.
    theWindow.drain();
    theListener.drain();
}

void TestSyntheticInput::movesThePointer_data()
{
    QTest::addColumn<QPointF>("posted");
    QTest::addColumn<QPoint>("expected");
    QTest::newRow("inside the screen") << QPointF(123, 45) << QPoint(123, 45);
    // Each coordinate goes to the nearest pixel, not down: 10.6 becomes 11 and 20.4 becomes 20.
    QTest::newRow("a fraction rounds") << QPointF(10.6, 20.4) << QPoint(11, 20);
    QTest::newRow("left of the screen stops at its edge") << QPointF(-40, 70) << QPoint(0, 70);
    // As a 16-bit protocol value 65836 would wrap to 300, inside the screen.
    QTest::newRow("far right stops at the edge, no wrap") << QPointF(65836, 20) << QPoint(1279, 20);
    QTest::newRow("no number is taken as 0") << QPointF(std::nan(""), 10) << QPoint(0, 10);
}

void TestSyntheticInput::movesThePointer()
{
    QFETCH(QPointF, posted);
    QFETCH(QPoint, expected);
    QVERIFY(theInput->postMouseEvent(mouse(E::MouseMoved, posted)));
    // Read over the window's connection straight after the post, with no waiting. The poster must
    // therefore have got its request through to the server by the time it returns, not just have
    // it buffered.
    QCOMPARE(theWindow.pointer(), expected);
    QCOMPARE(theInput->cursorLocation(), QPointF(expected));

    // A warp lands there too, and the location reads it back.
    QVERIFY(theInput->warpCursor(QPointF(200, 100)));
    QCOMPARE(theWindow.pointer(), QPoint(200, 100));
    QCOMPARE(theInput->cursorLocation(), QPointF(200, 100));
}

void TestSyntheticInput::pressesAndReleasesButtons_data()
{
    QTest::addColumn<int>("down");
    QTest::addColumn<int>("up");
    QTest::addColumn<int>("button");   // the Quartz button number
    QTest::addColumn<unsigned>("xButton");
    QTest::newRow("left") << int(E::LeftMouseDown) << int(E::LeftMouseUp) << 0 << 1u;
    // For the left and right types the type decides and the button number is not looked at: 0 here
    // still gives X button 3. The number counts for the "other" types.
    QTest::newRow("right, whatever the number says") << int(E::RightMouseDown) << int(E::RightMouseUp) << 0 << 3u;
    QTest::newRow("other: middle") << int(E::OtherMouseDown) << int(E::OtherMouseUp) << 2 << 2u;
    // X uses buttons 4 to 7 for the wheels, so the fourth Quartz button, number 3, moves on to 8.
    QTest::newRow("other: back, after the wheels") << int(E::OtherMouseDown) << int(E::OtherMouseUp) << 3 << 8u;
}

void TestSyntheticInput::pressesAndReleasesButtons()
{
    QFETCH(int, down);
    QFETCH(int, up);
    QFETCH(int, button);
    QFETCH(unsigned, xButton);
    QVERIFY(theInput->postMouseEvent(mouse(down, QPointF(50, 60), button, 1)));
    QVERIFY(theInput->postMouseEvent(mouse(up, QPointF(52, 61), button, 1)));
    const QList<XEvent> events = theWindow.drain();
    // Posting a button at a place also moves the pointer there, so motion events may be mixed in.
    // Sorting by type leaves exactly one press and one release to compare.
    QList<XEvent> presses, releases;
    for (const XEvent& event : events) {
        if (event.type == ButtonPress)
            presses << event;
        if (event.type == ButtonRelease)
            releases << event;
    }
    QCOMPARE(buttonsOf(presses), QList<unsigned>{xButton});
    QCOMPARE(buttonsOf(releases), QList<unsigned>{xButton});
    // Each at its own position, in the test's window.
    QCOMPARE(presses.first().xbutton.window, theWindow.window());
    QCOMPARE(QPoint(presses.first().xbutton.x, presses.first().xbutton.y), QPoint(50, 60));
    QCOMPARE(QPoint(releases.first().xbutton.x, releases.first().xbutton.y), QPoint(52, 61));
}

void TestSyntheticInput::dragsWithTheButtonHeld()
{
    QVERIFY(theInput->postMouseEvent(mouse(E::LeftMouseDown, QPointF(50, 50), 0, 2)));
    QVERIFY(theInput->postMouseEvent(mouse(E::LeftMouseDragged, QPointF(80, 60), 0, 2)));
    QList<XEvent> motions = theWindow.drain(MotionNotify);
    QVERIFY(!motions.isEmpty());
    // Just the last motion is compared, as the number of motion events on the way is left open.
    QCOMPARE(QPoint(motions.last().xmotion.x, motions.last().xmotion.y), QPoint(80, 60));
    // The state of an X event tells which buttons were down just before it, so this bit in a
    // motion proves that the press is still in force. After the release below, the same bit must
    // be gone.
    QVERIFY(motions.last().xmotion.state & Button1Mask);

    QVERIFY(theInput->postMouseEvent(mouse(E::LeftMouseUp, QPointF(80, 60), 0, 2)));
    QVERIFY(theInput->postMouseEvent(mouse(E::MouseMoved, QPointF(90, 70))));
    motions = theWindow.drain(MotionNotify);
    QVERIFY(!motions.isEmpty());
    QVERIFY(!(motions.last().xmotion.state & Button1Mask));
}

void TestSyntheticInput::scrollsInWheelClicks_data()
{
    QTest::addColumn<QList<int>>("wheel1"); // one scroll event per element, with its wheel 2
    QTest::addColumn<QList<int>>("wheel2");
    QTest::addColumn<QList<unsigned>>("clicks");
    const int step = X11SyntheticInput::kPixelsPerWheelStep;
    // Positive amounts on the first wheel turn up (button 4), on the second left (button 6);
    // negative ones give 5 and 7. A click is a press together with its release.
    QTest::newRow("up") << QList<int>{step} << QList<int>{0} << QList<unsigned>{4};
    QTest::newRow("down, two steps") << QList<int>{-2 * step} << QList<int>{0} << QList<unsigned>{5, 5};
    QTest::newRow("left") << QList<int>{0} << QList<int>{step} << QList<unsigned>{6};
    QTest::newRow("right") << QList<int>{0} << QList<int>{-step} << QList<unsigned>{7};
    QTest::newRow("both wheels") << QList<int>{step} << QList<int>{-step} << QList<unsigned>{4, 7};
    // The division rounds down. Were a step 10 pixels, the amounts would be 3, 3 and 4, reaching
    // 10 just at the third event. The row works for a step that leaves 0 or 1 when divided by 3;
    // with 2 left over, the sum would stay one short.
    QTest::newRow("small amounts add up") << QList<int>{step / 3, step / 3, step / 3 + 1} << QList<int>{0, 0, 0}
                                          << QList<unsigned>{4};
    QTest::newRow("less than a step is kept") << QList<int>{step - 1} << QList<int>{0} << QList<unsigned>{};
    // What is left over is dropped when the direction changes. If it were kept, step - 1 and -step
    // would add up to -1 and no click would come, instead of the one expected here.
    QTest::newRow("a turn back starts afresh") << QList<int>{step - 1, -step} << QList<int>{0, 0}
                                               << QList<unsigned>{5};
    // The expected list is as long as the poster's own limit, so it follows when that limit
    // changes. The row needs the limit to be below the 1000 steps asked for.
    const QVector<unsigned> bounded(X11SyntheticInput::kMaxWheelStepsPerEvent, 4);
    QTest::newRow("a runaway amount is bounded") << QList<int>{1000 * step} << QList<int>{0} << bounded.toList();
}

void TestSyntheticInput::scrollsInWheelClicks()
{
    QFETCH(QList<int>, wheel1);
    QFETCH(QList<int>, wheel2);
    QFETCH(QList<unsigned>, clicks);
    X11SyntheticInput input(theServer.displayName()); // what is left over belongs to one poster
    for (int i = 0; i < wheel1.size(); ++i)
        QVERIFY(input.postScrollEvent({wheel1[i], wheel2[i]}));
    const QList<XEvent> events = theWindow.drain();
    QList<unsigned> presses, releases;
    for (const XEvent& event : events) {
        if (event.type == ButtonPress)
            presses << event.xbutton.button;
        if (event.type == ButtonRelease)
            releases << event.xbutton.button;
    }
    // Compared as lists, so the order counts as well: with both wheels in one event, the vertical
    // click comes before the horizontal one.
    QCOMPARE(presses, clicks);
    QCOMPARE(releases, clicks);
}

void TestSyntheticInput::postsKeysWithModifiers_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<quint64>("flags");
    QTest::addColumn<quint32>("keysym");
    QTest::addColumn<unsigned>("state");
    QTest::newRow("A") << 0 << quint64(0) << quint32(XK_a) << 0u;
    QTest::newRow("Return") << 36 << quint64(0) << quint32(XK_Return) << 0u;
    QTest::newRow("forward delete") << 117 << quint64(0) << quint32(XK_Delete) << 0u;
    QTest::newRow("up arrow") << 126 << quint64(0) << quint32(XK_Up) << 0u;
    // The expected keysym is the unshifted one even with Shift, because the test looks keysyms up
    // in column 0. Shift shows in the state instead.
    QTest::newRow("Shift A") << 0 << quint64(MacKeyTable::Shift) << quint32(XK_a) << unsigned(ShiftMask);
    QTest::newRow("Command C is the shortcut key") << 8 << quint64(MacKeyTable::Command) << quint32(XK_c)
                                                   << unsigned(ControlMask);
    QTest::newRow("Option Tab") << 48 << quint64(MacKeyTable::Option) << quint32(XK_Tab) << unsigned(Mod1Mask);
    // Command already takes the X Control key, so the Mac's Control goes to the Meta key, which X
    // reports as Mod4.
    QTest::newRow("Control is the Meta key") << 123 << quint64(MacKeyTable::Control) << quint32(XK_Left)
                                             << unsigned(Mod4Mask);
    QTest::newRow("Command Shift Z") << 6 << quint64(MacKeyTable::Command | MacKeyTable::Shift) << quint32(XK_z)
                                     << unsigned(ControlMask | ShiftMask);
    QTest::newRow("other flag bits are ignored") << 1 << quint64(0x200000 | 0x100) << quint32(XK_s) << 0u;
}

void TestSyntheticInput::postsKeysWithModifiers()
{
    QFETCH(int, code);
    QFETCH(quint64, flags);
    QFETCH(quint32, keysym);
    QFETCH(unsigned, state);
    QVERIFY(theInput->postKeyEvent({quint16(code), true, flags}));
    QVERIFY(theInput->postKeyEvent({quint16(code), false, flags}));
    QList<XEvent> keys;
    // The event is copied because XLookupKeysym() wants a pointer to one that is not const.
    // Matching on the keysym leaves out the press and release of the modifier keys themselves.
    for (XEvent event : theWindow.drain()) {
        if ((event.type == KeyPress || event.type == KeyRelease) && XLookupKeysym(&event.xkey, 0) == keysym)
            keys << event;
    }
    QCOMPARE(keys.size(), 2);
    QCOMPARE(keys[0].type, KeyPress);
    QCOMPARE(keys[0].xkey.window, theWindow.window());
    // The mask cuts away other state bits, such as locks or mouse buttons, which say nothing about
    // the modifiers posted here.
    QCOMPARE(keys[0].xkey.state & (ShiftMask | ControlMask | Mod1Mask | Mod4Mask), state);
    QCOMPARE(keys[1].type, KeyRelease);

    // No modifier stays down for the next key.
    QVERIFY(theInput->postKeyEvent({0, true, 0}));
    QVERIFY(theInput->postKeyEvent({0, false, 0}));
    // Key code 0 is A. One press and no more means that no modifier was pressed again for it, and
    // an empty state that none was left from the key before.
    const QList<XEvent> next = theWindow.drain(KeyPress);
    QCOMPARE(next.size(), 1);
    QCOMPARE(next.first().xkey.state & (ShiftMask | ControlMask | Mod1Mask | Mod4Mask), 0u);
}

void TestSyntheticInput::unmappedKeysPostNothing()
{
    // Fn (63) and a code past the table.
    for (quint16 code : {quint16(63), quint16(200)})
        QVERIFY(!theInput->postKeyEvent({code, true, MacKeyTable::Shift}));
    // An unknown event type and a negative number for the other button are refused as well,
    // without a press at the place given.
    QVERIFY(!theInput->postMouseEvent(mouse(99, QPointF(10, 10))));
    QVERIFY(!theInput->postMouseEvent(mouse(E::OtherMouseDown, QPointF(10, 10), -1)));
    const QList<XEvent> events = theWindow.drain();
    // Shift was asked for together with the unmapped keys, so the check also covers the modifier:
    // it must not be pressed for a key that cannot follow.
    for (const XEvent& event : events)
        QVERIFY2(event.type != KeyPress && event.type != ButtonPress, "an unmapped request reached the window");
}

void TestSyntheticInput::quartzEventsLandAndPassTheTaps_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QPointF>("posted");
    QTest::addColumn<QPoint>("landed");
    QTest::newRow("a move") << int(QuartzEvent::MouseMoved) << QPointF(123, 45) << QPoint(123, 45);
    // A drag is posted here with no button down before it; it still moves the pointer and is
    // reported to the taps as a drag.
    QTest::newRow("a drag") << int(QuartzEvent::LeftMouseDragged) << QPointF(60, 70) << QPoint(60, 70);
    // The tap tells where the event landed, not where it was asked for.
    QTest::newRow("beyond the screen's edge") << int(QuartzEvent::MouseMoved) << QPointF(-40, 70) << QPoint(0, 70);
}

void TestSyntheticInput::quartzEventsLandAndPassTheTaps()
{
    QFETCH(int, type);
    QFETCH(QPointF, posted);
    QFETCH(QPoint, landed);
    const quint64 moves = QuartzEventTap::maskBit(QuartzEvent::MouseMoved) | QuartzEventTap::maskBit(QuartzEvent::LeftMouseDragged);
    TapLog seen, downsOnly, disabled;
    QuartzEventTap tap(moves, seen.callback());
    // Two taps that must stay silent: this one is enabled but listens for another type, the next
    // listens for the right types but is switched off.
    QuartzEventTap downTap(QuartzEventTap::maskBit(QuartzEvent::LeftMouseDown), downsOnly.callback());
    QuartzEventTap offTap(moves, disabled.callback());
    offTap.setEnabled(false);

    QuartzEvent event(type, posted);
    event.setIntegerField(QuartzEvent::EventSourceUserData, qint64(0x1234567800000003ull));
    event.setIntegerField(QuartzEvent::MouseEventDeltaX, 7);
    QVERIFY(theInput->postQuartzEvent(event));
    QCOMPARE(theWindow.pointer(), landed);

    // The tap is told through the event loop and not from within the post, so the test has to let
    // events run before it looks.
    QTRY_COMPARE_WITH_TIMEOUT(seen.events.size(), 1, kEventTimeoutMs);
    const QuartzEvent reported = seen.events.first();
    QCOMPARE(reported.type, type);
    // For the row beyond the edge this is (0, 70) and not the (-40, 70) posted. The other fields
    // pass through unchanged.
    QCOMPARE(reported.location, QPointF(landed));
    QCOMPARE(reported.integerField(QuartzEvent::EventSourceUserData), qint64(0x1234567800000003ull));
    QCOMPARE(reported.integerField(QuartzEvent::MouseEventDeltaX), qint64(7));
    // The poster fills in the sender: the event was built without this field, and the process that
    // posts is the test itself.
    QCOMPARE(reported.integerField(QuartzEvent::EventSourceUnixProcessID), qint64(getpid()));
    // Past the delivery of the first, nothing came to the others.
    QCoreApplication::processEvents();
    QVERIFY(downsOnly.events.isEmpty());
    QVERIFY(disabled.events.isEmpty());
}

void TestSyntheticInput::quartzEventsWithoutCounterpartPostNothing()
{
    // The other button takes its number from the button field, and a scroll its wheels from the
    // delta fields.
    QuartzEvent down(QuartzEvent::OtherMouseDown, QPointF(20, 30));
    down.setIntegerField(QuartzEvent::MouseEventButtonNumber, 2);
    // Copied with its fields, so the release carries button number 2 like the press. A release
    // that lacked the number would read 0 from that field.
    QuartzEvent up = down;
    up.type = QuartzEvent::OtherMouseUp;
    QuartzEvent scroll(QuartzEvent::ScrollWheel);
    // One step down on the first axis, which the X server should show as one click of button 5.
    scroll.setIntegerField(QuartzEvent::ScrollWheelEventDeltaAxis1, -X11SyntheticInput::kPixelsPerWheelStep);
    QVERIFY(theInput->postQuartzEvent(down));
    QVERIFY(theInput->postQuartzEvent(up));
    QVERIFY(theInput->postQuartzEvent(scroll));
    QCOMPARE(buttonsOf(theWindow.drain(ButtonPress)), (QList<unsigned>{2, 5}));

    TapLog seen;
    // A mask with every bit set, so a report of whatever type would end up in the log and fail the
    // test.
    QuartzEventTap tap(~quint64(0), seen.callback());
    for (int type : {int(QuartzEvent::Gesture), int(QuartzEvent::TabletProximity), int(QuartzEvent::KeyDown)})
        QVERIFY(!theInput->postQuartzEvent(QuartzEvent(type, QPointF(5, 5))));
    // Still where the button events left it: neither the scroll nor the refused events at (5, 5)
    // moved the pointer.
    QCOMPARE(theWindow.pointer(), QPoint(20, 30));
    QCoreApplication::processEvents();
    QVERIFY(seen.events.isEmpty());
}

void TestSyntheticInput::hidMouseEventsGoToTheSystemPointer()
{
    RecordingHidEventPoster hid; // never opened: no uinput device is made for it
    // Puts the recording poster in the system one's place for as long as the guard lives. The
    // mouse events then end up in its list.
    ScopedPlatformFake<HidEventPoster> guard(&hid);
    HidSystemEvent press;
    press.type = HidSystemEvent::LeftMouseDown;
    press.x = 40;
    press.y = 50;
    // This option becomes the last member of the recorded event: true for the press that sets the
    // pointer's place, false for the release, whose options are 0.
    press.options = HidSystemEvent::SetCursorPosition;
    HidSystemEvent release = press;
    release.type = HidSystemEvent::LeftMouseUp;
    release.options = 0;
    HidSystemEvent proximity;
    proximity.type = HidSystemEvent::TabletProximity;
    theInput->postHidEvent(press);
    theInput->postHidEvent(release);
    // A type with no mouse counterpart is answered with false and leaves no record, so the list
    // below has two entries.
    QVERIFY(!theInput->postHidEvent(proximity));
    QCOMPARE(hid.posted(), (QList<HidMouseEvent>{{HidMouseEvent::LeftMouseDown, 40, 50, true},
                                                 {HidMouseEvent::LeftMouseUp, 40, 50, false}}));
    // Mouse events from this side go to the HID poster alone. Raw events from the X server would
    // mean that they had been posted twice.
    QVERIFY(theListener.drain({XI_RawButtonPress, XI_RawKeyPress}).isEmpty());
}

void TestSyntheticInput::hidKeysReachTheServer_data()
{
    QTest::addColumn<QList<HidSystemEvent>>("events");
    QTest::addColumn<bool>("posted");
    // Compared as a set: the modifiers must be down when the key is pressed, in whatever order
    // they went down.
    QTest::addColumn<QList<quint32>>("modifiers"); // held at the key's press
    QTest::addColumn<quint32>("keysym");           // the key pressed and released; 0 for none
    // As the gestures app posts a keystroke: flags, down, up, flags cleared.
    QTest::newRow("Command Shift Z") << keystroke(6, MacKeyTable::Command | MacKeyTable::Shift) << true
                                     << QList<quint32>{XK_Shift_L, XK_Control_L} << quint32(XK_z);
    QTest::newRow("look up: Control Command D") << keystroke(2, 0x140000) << true
                                                << QList<quint32>{XK_Super_L, XK_Control_L} << quint32(XK_d);
    QTest::newRow("sound up, a key code") << keystroke(0x48, 0) << true << QList<quint32>{}
                                          << quint32(XF86XK_AudioRaiseVolume);
    QTest::newRow("play, a special key") << auxKey(16) << true << QList<quint32>{} << quint32(XF86XK_AudioPlay);
    QTest::newRow("eject, a special key") << auxKey(14) << true << QList<quint32>{} << quint32(XF86XK_Eject);
    // mid(1, 2) keeps the key down and key up and leaves out the two flags events around them, so
    // what is answered concerns the unmapped key alone.
    QTest::newRow("Fn: not in the table") << keystroke(63, 0).mid(1, 2) << false << QList<quint32>{} << quint32(0);
    QTest::newRow("help, a special key") << auxKey(5) << true << QList<quint32>{} << quint32(XK_Help);
    QTest::newRow("power, a special key") << auxKey(6) << true << QList<quint32>{} << quint32(XF86XK_PowerOff);
    QTest::newRow("video mirroring: the display key") << auxKey(15) << true << QList<quint32>{} << quint32(XF86XK_Display);
    QTest::newRow("up arrow, a special key") << auxKey(8) << true << QList<quint32>{} << quint32(XK_Up);
    // The lock keys twice, so the lock is as it was for the rows after.
    QTest::newRow("Caps Lock as a special key") << auxKey(4) + auxKey(4) << true << QList<quint32>{} << quint32(XK_Caps_Lock);
    QTest::newRow("Num Lock as a special key") << auxKey(10) + auxKey(10) << true << QList<quint32>{} << quint32(XK_Num_Lock);
    // A special key for which no keysym is known must be refused for both its press and its
    // release, and nothing may reach the server.
    QTest::newRow("contrast up: no key on X") << auxKey(11) << false << QList<quint32>{} << quint32(0);
}

void TestSyntheticInput::hidKeysReachTheServer()
{
    QFETCH(QList<HidSystemEvent>, events);
    QFETCH(bool, posted);
    QFETCH(QList<quint32>, modifiers);
    QFETCH(quint32, keysym);
    // The post stands on the left of the && in the loop. The other way round, the first refusal
    // would keep the remaining events from being posted, and a key could stay down.
    bool all = true;
    for (const HidSystemEvent& event : events)
        all = theInput->postHidEvent(event) && all;
    QCOMPARE(all, posted);
    const QList<XInputListener::Event> keys = theListener.drain({XI_RawKeyPress, XI_RawKeyRelease});
    if (keysym == 0) {
        QVERIFY(keys.isEmpty());
        return;
    }
    // Replays the server's raw key events to know what is down at each moment. For Command Shift Z
    // the set holds Shift and Control when z comes, so pressed becomes 2; then z and both
    // modifiers leave it empty again.
    QSet<KeySym> held;
    int pressed = -1;
    for (const XInputListener::Event& key : keys) {
        if (key.type == XI_RawKeyPress && key.keysym == keysym) {
            pressed = int(held.size());
            for (quint32 modifier : modifiers)
                QVERIFY2(held.contains(modifier), "a modifier was not held at the key's press");
        }
        if (key.type == XI_RawKeyPress)
            held.insert(key.keysym);
        else
            held.remove(key.keysym);
    }
    // Together with the check in the loop this means that exactly the modifiers named were held
    // and no others. A key that was not seen at all leaves -1, which differs even from a row
    // without modifiers.
    QCOMPARE(pressed, modifiers.size());
    QVERIFY2(held.isEmpty(), "a key stayed down");
}

void TestSyntheticInput::gestureEventsTakeTheirNearestForm_data()
{
    QTest::addColumn<QList<QuartzEvent>>("events");
    QTest::addColumn<QList<quint32>>("keys");      // key presses, in order
    QTest::addColumn<QList<unsigned>>("clicks");   // wheel clicks, in order
    const auto zoom = [](std::initializer_list<double> steps) {
        QList<QuartzEvent> events;
        for (double step : steps)
            events << gesture(QuartzEvent::GestureZoom, QuartzEvent::GestureZoomValue, step);
        return events;
    };
    QTest::newRow("magnify 10 %: Control and one click up") << zoom({0.1}) << QList<quint32>{XK_Control_L}
                                                            << QList<unsigned>{4};
    // 0.25 makes two clicks and leaves 0.05, which the second event fills up to a third. Control
    // is pressed anew for each event that clicks, hence twice in the list of keys and not three
    // times.
    QTest::newRow("the rest is carried") << zoom({0.25, 0.05}) << QList<quint32>{XK_Control_L, XK_Control_L}
                                         << QList<unsigned>{4, 4, 4};
    QTest::newRow("shrink 20 %: two clicks down") << zoom({-0.2}) << QList<quint32>{XK_Control_L}
                                                  << QList<unsigned>{5, 5};
    QTest::newRow("less than a step: nothing yet") << zoom({0.05}) << QList<quint32>{} << QList<unsigned>{};
    QTest::newRow("a turn back starts afresh") << zoom({0.09, -0.05}) << QList<quint32>{} << QList<unsigned>{};
    // A value that is not a number must also not spoil what is carried, so it is taken as no
    // amount at all.
    QTest::newRow("no number is no step") << zoom({std::nan("")}) << QList<quint32>{} << QList<unsigned>{};
    QTest::newRow("page swipe right: back")
        << QList<QuartzEvent>{gesture(QuartzEvent::GestureNavigationSwipe, QuartzEvent::GestureSwipeDirection, 8)}
        << QList<quint32>{XF86XK_Back} << QList<unsigned>{};
    QTest::newRow("page swipe left: forward")
        << QList<QuartzEvent>{gesture(QuartzEvent::GestureNavigationSwipe, QuartzEvent::GestureSwipeDirection, 4)}
        << QList<quint32>{XF86XK_Forward} << QList<unsigned>{};
    QTest::newRow("page swipe up: nothing")
        << QList<QuartzEvent>{gesture(QuartzEvent::GestureNavigationSwipe, QuartzEvent::GestureSwipeDirection, 1)}
        << QList<quint32>{} << QList<unsigned>{};
    // A gesture that has no amount becomes a keystroke, not wheel clicks: Control is pressed
    // first, then 0.
    QTest::newRow("smart zoom: Control 0") << QList<QuartzEvent>{gesture(QuartzEvent::GestureZoomToggle, 0, 0)}
                                           << QList<quint32>{XK_Control_L, XK_0} << QList<unsigned>{};
    QuartzEvent dock(QuartzEvent::DockControl);
    dock.setIntegerField(QuartzEvent::GestureHidType, 23);
    // Gestures with no near form on X are dropped: neither a key nor a click may come from them.
    QTest::newRow("rotation, force click, dock swipe: nothing")
        << QList<QuartzEvent>{gesture(5, 114, 0.5), gesture(32, 0, 0), dock} << QList<quint32>{} << QList<unsigned>{};
}

void TestSyntheticInput::gestureEventsTakeTheirNearestForm()
{
    QFETCH(QList<QuartzEvent>, events);
    QFETCH(QList<quint32>, keys);
    QFETCH(QList<unsigned>, clicks);
    X11SyntheticInput input(theServer.displayName()); // what is carried belongs to one poster
    // The answers are not compared, since some rows are made of events that post nothing; what the
    // listener saw decides.
    for (const QuartzEvent& event : events)
        input.postQuartzEvent(event);
    QList<quint32> pressed;
    QList<unsigned> wheel;
    bool control = false;
    // Goes through the raw events in the order in which they came, keeping track of whether
    // Control is down. A wheel click outside that span would scroll the window under the pointer
    // instead of zooming it.
    for (const XInputListener::Event& event : theListener.drain()) {
        if (event.type == XI_RawKeyPress)
            pressed << quint32(event.keysym);
        if (event.keysym == XK_Control_L)
            control = event.type == XI_RawKeyPress;
        if (event.type == XI_RawButtonPress) {
            wheel << unsigned(event.detail);
            QVERIFY2(control, "a zoom click without Control");
        }
    }
    QCOMPARE(pressed, keys);
    QCOMPARE(wheel, clicks);
    // The last Control event must be a release, or the keys and clicks that follow would be taken
    // as shortcuts.
    QVERIFY(!control);
}

void TestSyntheticInput::keysTheKeymapLacksUseASpareCode()
{
    // The server's keymap has no F17, as most keyboards.
    Display* display = theListener.display();
    // What the test rests on: if the keymap had F17, the key would have a code of its own and the
    // poster would not need a spare one.
    QCOMPARE(XKeysymToKeycode(display, XK_F17), KeyCode(0));
    // Asks the server for the mapping each time. A lookup such as XKeysymToKeycode() answers from
    // the mapping that this connection has cached, and would miss the change the poster makes over
    // its own.
    const auto keysymOf = [display](int code) {
        int perCode = 0;
        KeySym* syms = XGetKeyboardMapping(display, KeyCode(code), 1, &perCode); // the server's, not a cache
        const KeySym sym = syms && perCode > 0 ? syms[0] : NoSymbol;
        XFree(syms);
        return sym;
    };

    QVERIFY(theInput->postKeyEvent({0x40, true, 0}));
    const QList<XInputListener::Event> press = theListener.drain({XI_RawKeyPress});
    QCOMPARE(press.size(), 1);
    // The detail of a raw key event is the key code, here the one that the poster picked and
    // bound.
    const int spare = press.first().detail;
    QCOMPARE(keysymOf(spare), KeySym(XK_F17)); // bound while the key is down
    QVERIFY(theInput->postKeyEvent({0x40, false, 0}));
    // The release must use the code of the press. Any other would leave the spare code down, and
    // unbinding it would then hide which key it was.
    QCOMPARE(theListener.drain({XI_RawKeyRelease}), QList<XInputListener::Event>{XInputListener::key(false, spare)});
    QCOMPARE(keysymOf(spare), KeySym(NoSymbol)); // and given back
}

void TestSyntheticInput::nothingStaysDownWhenThePosterGoes()
{
    {
        // The inner scope ends the poster while a key, a mouse button and a modifier are down. The
        // test counts on its destructor to release them, since nothing else here does.
        X11SyntheticInput input(theServer.displayName());
        QVERIFY(input.postKeyEvent({0, true, 0}));
        QVERIFY(input.postMouseEvent(mouse(E::RightMouseDown, QPointF(30, 30))));
        HidSystemEvent shift;
        shift.type = HidSystemEvent::FlagsChanged;
        shift.flags = MacKeyTable::Shift;
        QVERIFY(input.postHidEvent(shift));
        // Empties the queue of the three presses, so that what is drained after the scope was
        // caused by the poster's end.
        theListener.drain();
    }
    const QList<XInputListener::Event> released = theListener.drain({XI_RawKeyRelease, XI_RawButtonRelease});
    // Exactly three, one for each thing left down. They are looked up with contains(), as the
    // order of release is left open.
    QCOMPARE(released.size(), 3);
    QVERIFY(released.contains(XInputListener::button(false, 3)));
    QVERIFY(released.contains(XInputListener::key(false, theListener.keycode(XK_a))));
    QVERIFY(released.contains(XInputListener::key(false, theListener.keycode(XK_Shift_L))));
}

void TestSyntheticInput::modifierFlagsReadTheKeyboard()
{
    // The keys are pressed over the window's connection and not by the poster, so the flags can
    // come just from the keyboard's state on the server and not from what the poster remembers.
    Display* display = theWindow.display();
    const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
    const KeyCode control = XKeysymToKeycode(display, XK_Control_L);
    QCOMPARE(theInput->modifierFlags(), quint64(0));
    XTestFakeKeyEvent(display, shift, True, CurrentTime);
    XTestFakeKeyEvent(display, control, True, CurrentTime);
    XSync(display, False);
    // The reverse of posting: the X Control key reads back as Command, since that is the key
    // Command is posted as.
    QCOMPARE(theInput->modifierFlags(), quint64(MacKeyTable::Shift | MacKeyTable::Command));
    // Released again by hand: the server is shared, and a modifier left down would change every
    // key in the tests that follow.
    XTestFakeKeyEvent(display, shift, False, CurrentTime);
    XTestFakeKeyEvent(display, control, False, CurrentTime);
    XSync(display, False);
    QCOMPARE(theInput->modifierFlags(), quint64(0));
}

void TestSyntheticInput::withoutAServerItAnswersFalse()
{
    const xconnections::UnusedDisplay unused;
    const QByteArray display = unused.name();
    QVERIFY(!display.isEmpty());

    // Must be set up before the poster is made, and it stands for one message: the warning has to
    // come, and a second one would not be swallowed by this line.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("No X server for input, events are dropped: "));
    X11SyntheticInput input(display);
    QVERIFY(!input.isAvailable());
    QVERIFY(!input.postMouseEvent(mouse(E::LeftMouseDown, QPointF(5, 6), 0, 1)));
    QVERIFY(!input.postScrollEvent({30, 0}));
    QVERIFY(!input.postKeyEvent({0, true, 0}));
    // Without a server the location is the one last asked for, even though the press was refused;
    // the warp below changes it in the same way.
    QCOMPARE(input.cursorLocation(), QPointF(5, 6));
    QVERIFY(!input.warpCursor(QPointF(7, 8)));
    QCOMPARE(input.cursorLocation(), QPointF(7, 8));

    // The tests' fake answers the same way, and stands in for the system poster.
    RecordingSyntheticInput fake;
    fake.available = false;
    ScopedPlatformFake<SyntheticInput> guard(&fake);
    QVERIFY(!SyntheticInput::instance().postMouseEvent(mouse(E::MouseMoved, QPointF(1, 2))));
    QCOMPARE(SyntheticInput::instance().cursorLocation(), QPointF(1, 2));
    // The fake keeps a record of the event even while it answers false, so a test can see what was
    // tried without a server.
    QCOMPARE(fake.posted().size(), 1);
}

void TestSyntheticInput::aLostConnectionIsFoundAgain()
{
    // A server of its own, because breaking connections on the shared one would also cut off the
    // window and the listener that the other tests use.
    XvfbServer server;
    QVERIFY2(server.start(), qPrintable(server.error()));
    X11SyntheticInput input(server.displayName());
    QVERIFY(input.postMouseEvent(mouse(E::MouseMoved, QPointF(30, 40))));
    // The count of 1 confirms that the connection cut is the poster's, the one client of this
    // server.
    QCOMPARE(xconnections::breakConnections(server.displayName()), 1);
    // Xlib would end the process here; the poster goes on.
    QVERIFY(!input.postMouseEvent(mouse(E::MouseMoved, QPointF(31, 41))));
    // Said once, and the server is asked again at the next call.
    QTest::ignoreMessage(QtWarningMsg, "The X server for input went away, events are dropped until it is back");
    // This one post gives the expected warning, connects again and lands, so the caller loses the
    // event at (31, 41) and need not do anything to get the server back.
    QVERIFY(input.postMouseEvent(mouse(E::MouseMoved, QPointF(32, 42))));
    QCOMPARE(input.cursorLocation(), QPointF(32, 42));
}

// An application without a GUI is enough: the taps need an event loop, but no Qt windows are
// opened, so Qt itself needs no display.
QTEST_GUILESS_MAIN(TestSyntheticInput)
#include "tst_syntheticinput.moc"
