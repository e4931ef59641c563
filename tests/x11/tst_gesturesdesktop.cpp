// Gestures reaching a desktop: recorded contact sequences go into a touch source, its recogniser
// runs on a platform the test drives, the event-posting thread runs the gesture engine, and what
// it posts goes through XTest into a private X server, where another client sees it arrive: a Tap
// bound to Click as a click, a two-finger drag bound to Scroll as wheel steps, and a Two Finger
// Tap bound to a keystroke as the key with its modifier.

#include "fakegestureshell.h"
#include "manualplatform.h"
#include "outputfixtures.h"
#include "platformfakes.h"
#include "touchsequence.h"
#include "xvfbserver.h"

#include "platform/x11/x11syntheticinput.h"
#include "platform/mackeytable.h"
#include "vorn-gestures/input/touchsources.h"
#include "vorn-gestures/output/eventposting.h"
#include "vorn-gestures/output/eventpostingqueue.h"

#include <QtTest>

#include "xinputlistener.h" // after Qt: Xlib's macros clash with Qt's headers

#include <X11/keysym.h>

#include <atomic>

using namespace outputfixtures;

namespace {
constexpr int kTimeoutMs = 10000;
constexpr int kSource = 10;
const QRect kScreen(0, 0, 1000, 1000);

std::atomic<ManualPlatform*> gPlatform{nullptr};
}

class TestGesturesDesktop : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void aTapClicks();
    void aTwoFingerDragScrolls();
    void aTwoFingerTapTypesItsKeystroke();

private:
    void play(const QVector<TouchReport>& reports);
    // The raw events of the types that came so far, waiting until count of them did.
    QList<XInputListener::Event> waitFor(std::initializer_list<int> types, int count);

    XvfbServer theServer{kScreen.size()};
    XInputListener theListener;
    std::unique_ptr<SyntheticInput> theInput;
    std::unique_ptr<ScopedPlatformFake<SyntheticInput>> theInputGuard;
    FakeGestureShell theShell;
    FakeDisplayList theDisplays;
    ScopedPlatformFake<DisplayList> theDisplayGuard{&theDisplays};
    NullDeviceHidEventPoster theHid; // the HID system's keys go through XTest; no uinput here
    ScopedPlatformFake<HidEventPoster> theHidGuard{&theHid};
    ManualClock theClock;
    double theBase = 0;
    QList<XInputListener::Event> theSeen;
};

void TestGesturesDesktop::initTestCase()
{
    QVERIFY2(theServer.start(), qPrintable(theServer.error()));
    QVERIFY(theListener.open(theServer.displayName()));
    theInput = std::make_unique<X11SyntheticInput>(theServer.displayName());
    QVERIFY(theInput->isAvailable());
    theInputGuard = std::make_unique<ScopedPlatformFake<SyntheticInput>>(theInput.get());
    DisplayInfo display;
    display.geometry = kScreen;
    theDisplays.list = {display};
    setTouchSourcePlatformFactory([] {
        auto* platform = new ManualPlatform;
        gPlatform.store(platform);
        return platform;
    });
    theShell.process.osxMinorVersion = 14;
    QVERIFY(initializeEventPosting());
    initializeTouchSource(kSource, 0, kScreen, 300, 300);
}

void TestGesturesDesktop::cleanupTestCase()
{
    deinitializeEventPosting();
    setTouchSourcePlatformFactory(nullptr);
    theInputGuard.reset();
    theInput.reset();
    theListener.close();
}

void TestGesturesDesktop::init()
{
    releaseAllTouchSources();
    theClock.advance(100000);
    QTRY_COMPARE_WITH_TIMEOUT(queuedTouchEventCount(), 0, kTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(queuedMouseEvents().size(), 0, kTimeoutMs);
    theBase = gPlatform.load()->now() + 10000;
    theListener.drain();
    theSeen.clear();
}

void TestGesturesDesktop::play(const QVector<TouchReport>& reports)
{
    ManualPlatform* platform = gPlatform.load();
    for (const TouchReport& report : reports) {
        platform->advanceTo(theBase + report.time);
        theClock.set(1e6 + theBase + report.time);
        HXStylus contact;
        contact.kind = HXStylusKindFinger;
        contact.state = report.state;
        contact.position = {report.x, report.y};
        contact.screenPosition = {report.x * 1000, report.y * 1000};
        contact.pressure = report.pressure;
        updateTouchSource(report.id, kSource, 0, contact);
    }
}

QList<XInputListener::Event> TestGesturesDesktop::waitFor(std::initializer_list<int> types, int count)
{
    QElapsedTimer timer;
    timer.start();
    while (theSeen.size() < count && timer.elapsed() < kTimeoutMs) {
        theSeen.append(theListener.drain(types));
        if (theSeen.size() < count)
            QTest::qWait(5);
    }
    return theSeen;
}

void TestGesturesDesktop::aTapClicks()
{
    theShell.setGestureAction(QStringLiteral("tap"), QStringLiteral("click"));
    play({{1, HXStylusDown, 0.3, 0.4, -1, 0}, {1, HXStylusUp, 0.3, 0.4, -1, 30}});
    QCOMPARE(waitFor({XI_RawButtonPress, XI_RawButtonRelease}, 1).size(), 1);
    // The release waits out the click's length on the queue's clock, moved on only now.
    QElapsedTimer timer;
    timer.start();
    while (theSeen.size() < 2 && timer.elapsed() < kTimeoutMs) {
        theClock.advance(10);
        QTest::qWait(5);
        theSeen.append(theListener.drain({XI_RawButtonPress, XI_RawButtonRelease}));
    }
    const QList<XInputListener::Event> buttons = theSeen;
    QCOMPARE(buttons, (QList<XInputListener::Event>{XInputListener::button(true, 1), XInputListener::button(false, 1)}));
}

void TestGesturesDesktop::aTwoFingerDragScrolls()
{
    const QString gesture = QStringLiteral("two finger drag");
    theShell.setGestureAction(gesture, QStringLiteral("scroll"));
    theShell.setActionOption(gesture, QStringLiteral("scroll direction natural"), true);
    // Both fingers up the screen: the page follows them, as the wheel turned down moves it.
    play(touches::merged({touches::stroke(1, {0.4, 0.7}, {0.4, 0.3}, 0, 300, 30),
                          touches::stroke(2, {0.6, 0.7}, {0.6, 0.3}, 0, 300, 30)}));
    const QList<XInputListener::Event> wheel = waitFor({XI_RawButtonPress}, 2);
    QVERIFY2(wheel.size() >= 2, "fewer than two wheel steps came");
    for (const XInputListener::Event& step : wheel)
        QCOMPARE(step.detail, 5);
    theShell.setActionOption(gesture, QStringLiteral("scroll direction natural"), QVariant());
}

void TestGesturesDesktop::aTwoFingerTapTypesItsKeystroke()
{
    const QString gesture = QStringLiteral("two finger tap");
    theShell.setGestureAction(gesture, QStringLiteral("keystroke"));
    theShell.setGesturePreference(QStringLiteral("two finger double tap enabled"), false);
    // Command T, stored one higher as the recorder stores it.
    theShell.setActionOption(gesture, QStringLiteral("keystroke code"), 0x11 + 1);
    theShell.setActionOption(gesture, QStringLiteral("keystroke modifiers"), int(MacKeyTable::Command) + 1);
    play({{1, HXStylusDown, 0.2, 0.5, -1, 0},
          {2, HXStylusDown, 0.4, 0.5, -1, 0},
          {1, HXStylusUp, 0.2, 0.5, -1, 40},
          {2, HXStylusUp, 0.4, 0.5, -1, 40}});
    const QList<XInputListener::Event> keys = waitFor({XI_RawKeyPress, XI_RawKeyRelease}, 4);
    const int control = theListener.keycode(XK_Control_L);
    const int t = theListener.keycode(XK_t);
    QCOMPARE(keys, (QList<XInputListener::Event>{XInputListener::key(true, control), XInputListener::key(true, t),
                                                 XInputListener::key(false, t), XInputListener::key(false, control)}));
    theShell.setGesturePreference(QStringLiteral("two finger double tap enabled"), QVariant());
}

QTEST_GUILESS_MAIN(TestGesturesDesktop)
#include "tst_gesturesdesktop.moc"
