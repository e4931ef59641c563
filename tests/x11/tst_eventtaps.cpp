// Listen-only event taps on a private X server: what another client's XTest input (the user's
// mouse and keyboard) and this process's own posts look like to a tap; filtering taps refused;
// two taps of the same kind; a tap that outlives the service; the keyboard taken from the
// desktop's shortcuts and given back; a lost connection, and no server at all.

#include "messagelog.h"
#include "platformfakes.h"
#include "xvfbserver.h"

#include "platform/x11/x11syntheticinput.h"
#include "platform/x11/x11eventtaps.h"
#include "platform/eventtaps.h"
#include "platform/mackeytable.h"
#include "platform/quartzeventtap.h"
#include "platform/syntheticinput.h"
#include "platform/x11/xkbinputsources.h"

#include <QtTest>

#include "xconnections.h"
#include "xuserinput.h" // after Qt: Xlib's macros clash with Qt's headers

#include <unistd.h>

namespace {
constexpr int kTimeoutMs = 5000;
using E = MacEventType;

constexpr quint64 kMouseTypes = QuartzEventTap::maskBit(E::MouseMoved) | QuartzEventTap::maskBit(E::LeftMouseDragged)
    | QuartzEventTap::maskBit(E::RightMouseDragged) | QuartzEventTap::maskBit(E::OtherMouseDragged)
    | QuartzEventTap::maskBit(E::LeftMouseDown) | QuartzEventTap::maskBit(E::LeftMouseUp)
    | QuartzEventTap::maskBit(E::RightMouseDown) | QuartzEventTap::maskBit(E::RightMouseUp)
    | QuartzEventTap::maskBit(E::OtherMouseDown) | QuartzEventTap::maskBit(E::OtherMouseUp)
    | QuartzEventTap::maskBit(E::ScrollWheel);
constexpr quint64 kKeyTypes = QuartzEventTap::maskBit(E::KeyDown) | QuartzEventTap::maskBit(E::KeyUp)
    | QuartzEventTap::maskBit(E::FlagsChanged);

// What one tap saw, on the thread that made it.
struct Seen
{
    QList<QuartzEvent> events;
    QList<QThread*> threads;
    EventTaps::Callback callback()
    {
        return [this](const QuartzEvent& event) {
            events.append(event);
            threads.append(QThread::currentThread());
            return EventTaps::PassOn;
        };
    }
    QList<int> types() const
    {
        QList<int> all;
        for (const QuartzEvent& event : events)
            all << event.type;
        return all;
    }
};

struct MouseCase
{
    QList<int> types;
    QList<qint64> buttons; // the button-number field of each, -1 where it is not set
};
}

Q_DECLARE_METATYPE(std::function<void(XUserInput&)>)

class TestEventTaps : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void theUsersMouseAsATapSeesIt_data();
    void theUsersMouseAsATapSeesIt();
    void theUsersKeysWithTheirFlags();
    void thisProcesssOwnPostsAreMarked();
    void filteringTapsAreRefused();
    void twoTapsOfOneKindAndADisabledOne();
    void aTapOutlivesTheTapsThatMadeIt();
    void theKeyboardTakenFromTheShortcuts();
    void aKeyboardHeldElsewhereIsRefused();
    void aLostConnectionAndTapsWithoutAServer();

private:
    XvfbServer theServer;
    XUserInput theUser;
    std::unique_ptr<EventTaps> theTaps;
    std::unique_ptr<XkbInputSources> theKeyboard;
    std::unique_ptr<ScopedPlatformFake<InputSources>> theKeyboardGuard;
};

void TestEventTaps::initTestCase()
{
    QVERIFY2(theServer.start(), qPrintable(theServer.error()));
    QVERIFY(theUser.open(theServer.displayName()));
    theTaps = std::make_unique<X11EventTaps>(theServer.displayName());
    // Key codes go through the server's keymap.
    theKeyboard = std::make_unique<XkbInputSources>(theServer.displayName());
    theKeyboardGuard = std::make_unique<ScopedPlatformFake<InputSources>>(theKeyboard.get());
}

void TestEventTaps::init()
{
    theUser.move(QPoint(500, 500));
}

void TestEventTaps::cleanupTestCase()
{
    theKeyboardGuard.reset();
    theTaps.reset();
    theUser.close();
}

void TestEventTaps::theUsersMouseAsATapSeesIt_data()
{
    QTest::addColumn<std::function<void(XUserInput&)>>("act");
    QTest::addColumn<QList<int>>("types");
    QTest::addColumn<QList<qint64>>("buttons"); // the button-number field, -1 where it is not set
    QTest::addColumn<QPoint>("location");       // of the last event
    using Act = std::function<void(XUserInput&)>;
    QTest::newRow("a move") << Act([](XUserInput& u) { u.move({120, 80}); }) << QList<int>{E::MouseMoved}
                            << QList<qint64>{-1} << QPoint(120, 80);
    QTest::newRow("a left click") << Act([](XUserInput& u) { u.click(1); })
                                  << QList<int>{E::LeftMouseDown, E::LeftMouseUp} << QList<qint64>{0, 0}
                                  << QPoint(500, 500);
    QTest::newRow("a left drag") << Act([](XUserInput& u) {
        u.button(1, true);
        u.move({510, 520});
        u.button(1, false);
    }) << QList<int>{E::LeftMouseDown, E::LeftMouseDragged, E::LeftMouseUp} << QList<qint64>{0, -1, 0}
                                 << QPoint(510, 520);
    QTest::newRow("a right drag") << Act([](XUserInput& u) {
        u.button(3, true);
        u.move({505, 505});
        u.button(3, false);
    }) << QList<int>{E::RightMouseDown, E::RightMouseDragged, E::RightMouseUp} << QList<qint64>{1, -1, 1}
                                  << QPoint(505, 505);
    QTest::newRow("the middle button") << Act([](XUserInput& u) { u.click(2); })
                                       << QList<int>{E::OtherMouseDown, E::OtherMouseUp} << QList<qint64>{2, 2}
                                       << QPoint(500, 500);
    QTest::newRow("back, after the wheel buttons") << Act([](XUserInput& u) { u.click(8); })
                                                   << QList<int>{E::OtherMouseDown, E::OtherMouseUp}
                                                   << QList<qint64>{3, 3} << QPoint(500, 500);
    // A wheel click is one line, counted once.
    QTest::newRow("the wheel, down then up") << Act([](XUserInput& u) {
        u.click(5);
        u.click(4);
    }) << QList<int>{E::ScrollWheel, E::ScrollWheel} << QList<qint64>{-1, -1} << QPoint(500, 500);
}

void TestEventTaps::theUsersMouseAsATapSeesIt()
{
    QFETCH(std::function<void(XUserInput&)>, act);
    QFETCH(QList<int>, types);
    QFETCH(QList<qint64>, buttons);
    QFETCH(QPoint, location);
    Seen seen;
    std::unique_ptr<EventTaps::Tap> tap = theTaps->createTap(kMouseTypes, EventTaps::ListenOnly, seen.callback());
    QVERIFY(tap);
    QVERIFY(tap->isEnabled());
    act(theUser);
    QTRY_COMPARE_WITH_TIMEOUT(seen.types(), types, kTimeoutMs);
    for (int i = 0; i < types.size(); ++i) {
        const QuartzEvent& event = seen.events.at(i);
        QCOMPARE(event.hasField(QuartzEvent::MouseEventButtonNumber) ? event.integerField(QuartzEvent::MouseEventButtonNumber)
                                                                     : -1,
                 buttons.at(i));
        // The user's own: no process of this suite posted it.
        QVERIFY(!event.hasField(QuartzEvent::EventSourceUnixProcessID));
        QCOMPARE(seen.threads.at(i), QThread::currentThread());
    }
    QCOMPARE(seen.events.last().location, QPointF(location));
    if (QTest::currentDataTag() == QLatin1String("the wheel, down then up")) {
        QCOMPARE(seen.events.at(0).integerField(QuartzEvent::ScrollWheelEventDeltaAxis1), qint64(-1));
        QCOMPARE(seen.events.at(1).integerField(QuartzEvent::ScrollWheelEventDeltaAxis1), qint64(1));
    }
}

void TestEventTaps::theUsersKeysWithTheirFlags()
{
    Seen seen;
    std::unique_ptr<EventTaps::Tap> tap = theTaps->createTap(kKeyTypes, EventTaps::ListenOnly, seen.callback());
    QVERIFY(tap);
    // Shift+1: the key is the 1 key, Shift a flag; a modifier alone only changes the flags.
    theUser.type({XK_Shift_L}, XK_1);
    theUser.type({XK_Control_L, XK_Alt_L}, XK_t);
    const QList<int> types{E::FlagsChanged, E::KeyDown, E::KeyUp, E::FlagsChanged,
                           E::FlagsChanged, E::FlagsChanged, E::KeyDown, E::KeyUp, E::FlagsChanged, E::FlagsChanged};
    QTRY_COMPARE_WITH_TIMEOUT(seen.types(), types, kTimeoutMs);
    const auto code = [&](int i) { return seen.events.at(i).integerField(QuartzEvent::KeyboardEventKeycode); };
    QCOMPARE(code(1), qint64(0x12));
    QCOMPARE(seen.events.at(1).flags, quint64(MacKeyTable::Shift));
    QCOMPARE(code(0), qint64(0x38)); // Shift's own code
    QCOMPARE(seen.events.at(3).flags, quint64(0));
    QCOMPARE(code(6), qint64(0x11));
    QCOMPARE(seen.events.at(6).flags, quint64(MacKeyTable::Command | MacKeyTable::Option));
    QCOMPARE(seen.events.last().flags, quint64(0));
}

void TestEventTaps::thisProcesssOwnPostsAreMarked()
{
    Seen seen;
    std::unique_ptr<EventTaps::Tap> tap =
        theTaps->createTap(kMouseTypes | kKeyTypes, EventTaps::ListenOnly, seen.callback());
    X11SyntheticInput input(theServer.displayName());
    SyntheticMouseEvent move;
    move.position = QPointF(300, 200);
    QVERIFY(input.postMouseEvent(move));
    QVERIFY(input.postKeyEvent({0, true, 0}));
    QVERIFY(input.postKeyEvent({0, false, 0}));
    theUser.move({301, 201}); // and the user's, at once after
    QTRY_COMPARE_WITH_TIMEOUT(seen.events.size(), 4, kTimeoutMs);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(seen.events.at(i).integerField(QuartzEvent::EventSourceUnixProcessID), qint64(getpid()));
    QCOMPARE(seen.events.at(1).integerField(QuartzEvent::KeyboardEventKeycode), qint64(0));
    QVERIFY(!seen.events.at(3).hasField(QuartzEvent::EventSourceUnixProcessID));
}

void TestEventTaps::filteringTapsAreRefused()
{
    Seen seen;
    QVERIFY(!theTaps->createTap(kKeyTypes, EventTaps::ActiveFilter, seen.callback()));
}

void TestEventTaps::twoTapsOfOneKindAndADisabledOne()
{
    Seen first, second, off;
    std::unique_ptr<EventTaps::Tap> one = theTaps->createTap(kMouseTypes, EventTaps::ListenOnly, first.callback());
    std::unique_ptr<EventTaps::Tap> two = theTaps->createTap(kMouseTypes, EventTaps::ListenOnly, second.callback());
    std::unique_ptr<EventTaps::Tap> three = theTaps->createTap(kMouseTypes, EventTaps::ListenOnly, off.callback());
    three->setEnabled(false);
    QVERIFY(!three->isEnabled());
    theUser.click(1);
    QTRY_COMPARE_WITH_TIMEOUT(first.events.size(), 2, kTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(second.events.size(), 2, kTimeoutMs);
    // The first goes; the second keeps listening, and the third hears again once enabled.
    one.reset();
    three->setEnabled(true);
    theUser.click(3);
    QTRY_COMPARE_WITH_TIMEOUT(second.events.size(), 4, kTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(off.types(), (QList<int>{E::RightMouseDown, E::RightMouseUp}), kTimeoutMs);
    QCOMPARE(first.events.size(), 2);
}

// As a holder that the process's end destroys after the service: the tap hears nothing from the
// service's end on, and neither enabling it again nor its own end reaches the service.
void TestEventTaps::aTapOutlivesTheTapsThatMadeIt()
{
    Seen orphan, witness;
    auto taps = std::make_unique<X11EventTaps>(theServer.displayName());
    std::unique_ptr<EventTaps::Tap> tap = taps->createTap(kMouseTypes, EventTaps::ListenOnly, orphan.callback());
    QVERIFY(tap);
    theUser.click(1);
    QTRY_COMPARE_WITH_TIMEOUT(orphan.events.size(), 2, kTimeoutMs);

    taps.reset();
    tap->setEnabled(true);
    const std::unique_ptr<EventTaps::Tap> listening =
        theTaps->createTap(kMouseTypes, EventTaps::ListenOnly, witness.callback());
    theUser.click(1);
    QTRY_COMPARE_WITH_TIMEOUT(witness.events.size(), 2, kTimeoutMs);
    QCoreApplication::processEvents();
    QCOMPARE(orphan.events.size(), 2);
    tap.reset();
}

void TestEventTaps::theKeyboardTakenFromTheShortcuts()
{
    // The desktop's shortcut Control+Alt+T, held by another client as a window manager holds it.
    XUserInput desktop;
    QVERIFY(desktop.open(theServer.displayName()));
    Display* wm = desktop.display();
    const KeyCode t = XKeysymToKeycode(wm, XK_t);
    XGrabKey(wm, t, ControlMask | Mod1Mask, DefaultRootWindow(wm), False, GrabModeAsync, GrabModeAsync);
    XSync(wm, False);
    const auto shortcutsFired = [wm] {
        XSync(wm, False);
        int presses = 0;
        while (XPending(wm) > 0) {
            XEvent event;
            XNextEvent(wm, &event);
            presses += event.type == KeyPress;
        }
        return presses;
    };

    Seen seen;
    std::unique_ptr<EventTaps::Tap> tap = theTaps->createTap(QuartzEventTap::maskBit(E::KeyDown), EventTaps::ListenOnly,
                                                             seen.callback());
    QString reason;
    QVERIFY2(theTaps->grabKeyboard(&reason), qPrintable(reason));
    QVERIFY(theTaps->grabKeyboard(&reason)); // held already
    theUser.type({XK_Control_L, XK_Alt_L}, XK_t);
    QTRY_COMPARE_WITH_TIMEOUT(seen.events.size(), 1, kTimeoutMs);
    QCOMPARE(seen.events.first().flags, quint64(MacKeyTable::Command | MacKeyTable::Option));
    QCOMPARE(shortcutsFired(), 0);

    theTaps->releaseKeyboard();
    theTaps->releaseKeyboard(); // harmless
    theUser.type({XK_Control_L, XK_Alt_L}, XK_t);
    QCOMPARE(shortcutsFired(), 1);
}

void TestEventTaps::aKeyboardHeldElsewhereIsRefused()
{
    XUserInput other;
    QVERIFY(other.open(theServer.displayName()));
    Display* display = other.display();
    QCOMPARE(XGrabKeyboard(display, DefaultRootWindow(display), False, GrabModeAsync, GrabModeAsync, CurrentTime),
             GrabSuccess);
    XSync(display, False);
    QString reason;
    QVERIFY(!theTaps->grabKeyboard(&reason));
    QCOMPARE(reason, QStringLiteral("another program holds the keyboard"));
    theTaps->releaseKeyboard();
    other.close(); // its grab ends with it
    QVERIFY2(theTaps->grabKeyboard(&reason), qPrintable(reason));
    theTaps->releaseKeyboard();
}

void TestEventTaps::aLostConnectionAndTapsWithoutAServer()
{
    XvfbServer server;
    QVERIFY2(server.start(), qPrintable(server.error()));
    X11EventTaps taps(server.displayName());
    Seen seen;
    std::unique_ptr<EventTaps::Tap> tap = taps.createTap(kMouseTypes, EventTaps::ListenOnly, seen.callback());
    QVERIFY(tap);
    // Broken from below: the listener notices by itself and says so once.
    MessageLog log;
    QCOMPARE(xconnections::breakConnections(server.displayName()), 1);
    QTRY_COMPARE_WITH_TIMEOUT(log.count(QStringLiteral("The X server went away: input is no longer watched")), 1,
                              kTimeoutMs);
    // Enabling the tap again listens anew, and it hears the user.
    tap->setEnabled(true);
    XUserInput user;
    QVERIFY(user.open(server.displayName()));
    user.click(1);
    QTRY_COMPARE_WITH_TIMEOUT(seen.types(), (QList<int>{E::LeftMouseDown, E::LeftMouseUp}), kTimeoutMs);
    user.close();
    tap.reset();

    // Without a server no tap is made, said once however often it is asked.
    const xconnections::UnusedDisplay unused;
    X11EventTaps nowhere(unused.name());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^No event taps: cannot connect to the X server"));
    QVERIFY(!nowhere.createTap(kMouseTypes, EventTaps::ListenOnly, seen.callback()));
    QVERIFY(!nowhere.createTap(kKeyTypes, EventTaps::ListenOnly, seen.callback()));
}

QTEST_GUILESS_MAIN(TestEventTaps)
#include "tst_eventtaps.moc"
