// The shared "hide cursor during touches" core on a private X server with the desktop's own
// services: the cursor hidden on the server's screen, kept hidden while the app's own pointer
// motion and clicks go on, and shown again by the user's mouse movement or click.

#include "platformfakes.h"
#include "xvfbserver.h"

#include "appkit/cursorhiding/cursorhiding.h"
#include "vorn-tuio/eventtapthreads.h"

#include "platform/x11/x11syntheticinput.h"
#include "platform/x11/x11eventtaps.h"
#include "platform/eventtaps.h"
#include "platform/syntheticinput.h"
#include "platform/x11/x11accessibility.h"
#include "platform/x11/xfixescursorcontrol.h"

#include <QMutex>
#include <QTemporaryDir>
#include <QtTest>

#include "xuserinput.h" // after Qt: Xlib's macros clash with Qt's headers
#include "xvfbframebuffer.h"

#include <X11/cursorfont.h>

#include <unistd.h>

using namespace vorntuio;

namespace {
constexpr int kTimeoutMs = 5000;
const QPoint kPointer(300, 300);

// One mouse event as the core asked whether it was the user's, with the cursor's state then.
struct Asked
{
    int type;
    bool own;
    bool hiddenThen;
};
}

class TestCursorHidingDesktop : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void theAppsOwnMotionKeepsItHiddenTheUsersShowsIt();
    void theUsersClickShowsIt();

private:
    QList<Asked> asked() const
    {
        QMutexLocker lock(&theAskedMutex);
        return theAsked;
    }
    QRect aroundThePointer() const;

    QTemporaryDir theFramebuffer;
    XvfbServer theServer;
    XUserInput theUser;
    std::unique_ptr<XvfbFramebuffer> theScreen;
    std::unique_ptr<EventTaps> theTaps;
    std::unique_ptr<XFixesCursorControl> theCursor;
    std::unique_ptr<X11Accessibility> theTrust;
    std::unique_ptr<SyntheticInput> theInput;
    FakeDisplayList theDisplays;
    std::unique_ptr<ScopedPlatformFake<EventTaps>> theTapsGuard;
    std::unique_ptr<ScopedPlatformFake<CursorControl>> theCursorGuard;
    std::unique_ptr<ScopedPlatformFake<Accessibility>> theTrustGuard;
    std::unique_ptr<ScopedPlatformFake<DisplayList>> theDisplaysGuard;
    mutable QMutex theAskedMutex;
    QList<Asked> theAsked;
};

QRect TestCursorHidingDesktop::aroundThePointer() const
{
    Window root = 0, child = 0;
    int x = 0, y = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    XQueryPointer(theUser.display(), DefaultRootWindow(theUser.display()), &root, &child, &x, &y, &wx, &wy, &mask);
    return QRect(QPoint(x, y) - QPoint(20, 20), QSize(40, 40));
}

void TestCursorHidingDesktop::initTestCase()
{
    QVERIFY(theFramebuffer.isValid());
    theServer.setFramebufferDirectory(theFramebuffer.path());
    QVERIFY2(theServer.start(), qPrintable(theServer.error()));
    theScreen = std::make_unique<XvfbFramebuffer>(theFramebuffer.path());
    QVERIFY(theUser.open(theServer.displayName()));
    Display* display = theUser.display();
    XDefineCursor(display, DefaultRootWindow(display), XCreateFontCursor(display, XC_crosshair));

    const QByteArray name = theServer.displayName();
    theTaps = std::make_unique<X11EventTaps>(name);
    theCursor = std::make_unique<XFixesCursorControl>(name);
    theTrust = std::make_unique<X11Accessibility>(name);
    theInput = std::make_unique<X11SyntheticInput>(name);
    DisplayInfo screen;
    screen.id = 1;
    screen.geometry = QRect(0, 0, 1280, 1024);
    theDisplays.list = {screen};
    theTapsGuard = std::make_unique<ScopedPlatformFake<EventTaps>>(theTaps.get());
    theCursorGuard = std::make_unique<ScopedPlatformFake<CursorControl>>(theCursor.get());
    theTrustGuard = std::make_unique<ScopedPlatformFake<Accessibility>>(theTrust.get());
    theDisplaysGuard = std::make_unique<ScopedPlatformFake<DisplayList>>(&theDisplays);

    // The gestures app's rule: its own events are those this process posted.
    QVERIFY(startMouseTrackingThread([this](const QuartzEvent& event) {
        const bool own = event.integerField(QuartzEvent::EventSourceUnixProcessID) == getpid();
        QMutexLocker lock(&theAskedMutex);
        theAsked.append({event.type, own, isCursorHidden()});
        return own;
    }));
    QTRY_VERIFY_WITH_TIMEOUT(areMouseTrackingTapsCreated(), kTimeoutMs);
}

void TestCursorHidingDesktop::init()
{
    // The user's move is through the listener before the case begins: a tap of the same listener
    // has seen it.
    bool seen = false;
    std::unique_ptr<EventTaps::Tap> barrier =
        theTaps->createTap(kMouseMovementTapMask, EventTaps::ListenOnly, [&seen](const QuartzEvent&) {
            seen = true;
            return EventTaps::PassOn;
        });
    theUser.move(kPointer);
    QTRY_VERIFY_WITH_TIMEOUT(seen, kTimeoutMs);
    QVERIFY(theScreen->waitFor(aroundThePointer(), true));
    QMutexLocker lock(&theAskedMutex);
    theAsked.clear();
}

void TestCursorHidingDesktop::cleanupTestCase()
{
    showCursor();
    stopMouseTrackingThread();
    setMouseEventFilter(MouseEventFilter());
    theDisplaysGuard.reset();
    theTrustGuard.reset();
    theCursorGuard.reset();
    theTapsGuard.reset();
    QTRY_COMPARE(liveMouseTrackingThreads(), 0);
}

void TestCursorHidingDesktop::theAppsOwnMotionKeepsItHiddenTheUsersShowsIt()
{
    QTest::ignoreMessage(QtDebugMsg, "Cursor: hiding");
    hideCursor();
    QVERIFY(isCursorHidden());
    QVERIFY(theScreen->waitFor(aroundThePointer(), false));

    // Touches drive the pointer: the app's own moves and a click.
    SyntheticMouseEvent event;
    for (const QPointF& at : {QPointF(320, 310), QPointF(340, 320)}) {
        event.type = SyntheticMouseEvent::MouseMoved;
        event.position = at;
        QVERIFY(theInput->postMouseEvent(event));
    }
    event.type = SyntheticMouseEvent::LeftMouseDown;
    QVERIFY(theInput->postMouseEvent(event));
    event.type = SyntheticMouseEvent::LeftMouseUp;
    QVERIFY(theInput->postMouseEvent(event));
    // Each button event comes with its move to where it is.
    const auto released = [this] {
        const QList<Asked> all = asked();
        return !all.isEmpty() && all.last().type == MacEventType::LeftMouseUp;
    };
    QTRY_VERIFY_WITH_TIMEOUT(released(), kTimeoutMs);
    const int own = asked().size();
    for (const Asked& one : asked())
        QVERIFY(one.own && one.hiddenThen);
    QVERIFY(theScreen->waitFor(aroundThePointer(), false));

    // The user's mouse moves: the cursor is back where the pointer is.
    QTest::ignoreMessage(QtDebugMsg, "Cursor: showing due to mouse movement");
    theUser.move({360, 330});
    QTRY_VERIFY_WITH_TIMEOUT(!isCursorHidden(), kTimeoutMs);
    const Asked users = asked().value(own);
    QCOMPARE(users.type, int(MacEventType::MouseMoved));
    QVERIFY(!users.own);
    QVERIFY(users.hiddenThen); // the app's own had not shown it
    QVERIFY(theScreen->waitFor(aroundThePointer(), true));
    QVERIFY(theCursor->isVisible());
}

void TestCursorHidingDesktop::theUsersClickShowsIt()
{
    QTest::ignoreMessage(QtDebugMsg, "Cursor: hiding");
    hideCursor();
    QVERIFY(theScreen->waitFor(aroundThePointer(), false));
    QTest::ignoreMessage(QtDebugMsg, "Cursor: showing due to mouse movement");
    theUser.click(1);
    QTRY_VERIFY_WITH_TIMEOUT(!isCursorHidden(), kTimeoutMs);
    QVERIFY(theScreen->waitFor(aroundThePointer(), true));
}

QTEST_GUILESS_MAIN(TestCursorHidingDesktop)
#include "tst_cursorhidingdesktop.moc"
