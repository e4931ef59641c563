// A tap becomes a click on a real desktop: a finger injected into the real daemon's virtual
// device, with "tap" set to "click", moves the pointer of a private X server to the tap point and
// presses and releases button 1 there, through the XTest session poster.

#include "daemonlink.h"
#include "fakegestureshell.h"
#include "outputfixtures.h"
#include "platformfakes.h"
#include "xvfbserver.h"

#include "vorn-gestures/input/devicetable.h"
#include "vorn-gestures/input/vornlink.h"
#include "vorn-gestures/output/eventposting.h"
#include "vorn-gestures/output/gesturehandling.h"

#include "platform/x11/x11syntheticinput.h"
#include "platform/syntheticinput.h"

#include <QtTest>

#include "xeventwindow.h" // after Qt: Xlib's macros clash with Qt's headers

#include <X11/Xlib.h>

using namespace outputfixtures;

namespace {
constexpr int kTimeoutMs = 15000;
const QSize kScreen(1920, 1080);

// A window over the whole screen that takes the pointer's buttons.
class ButtonWindow
{
public:
    void close() { theWindow.close(); }
    bool open(const QByteArray& display)
    {
        return theWindow.open(display, QRect(QPoint(), kScreen), ButtonPressMask | ButtonReleaseMask);
    }
    // The button events so far: (type, button, x, y).
    QList<std::tuple<int, unsigned, int, int>> drain()
    {
        for (const XEvent& event : theWindow.drain()) {
            if (event.type == ButtonPress || event.type == ButtonRelease)
                theButtons.append({event.type, event.xbutton.button, event.xbutton.x_root, event.xbutton.y_root});
        }
        return theButtons;
    }
    QPoint pointer() { return theWindow.pointer(); }

private:
    XEventWindow theWindow;
    QList<std::tuple<int, unsigned, int, int>> theButtons;
};
}

class TestGestureClick : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void aTapClicksAtItsPoint();

private:
    XvfbServer theServer{kScreen};
    std::unique_ptr<SyntheticInput> theInput;
    std::unique_ptr<ScopedPlatformFake<SyntheticInput>> theInputGuard;
    ButtonWindow theWindow;
    FakeGestureShell theShell;
    FakeDisplayList theDisplays;
    ScopedPlatformFake<DisplayList> theDisplayGuard{&theDisplays};
    std::unique_ptr<DaemonProcess> theDaemon;
    QMutex theTapsMutex;
    QList<Vector2D> theTaps; // the tap points the gesture engine got
};

void TestGestureClick::initTestCase()
{
    QVERIFY2(theServer.start(), qPrintable(theServer.error()));
    theInput = std::make_unique<X11SyntheticInput>(theServer.displayName());
    QVERIFY(theInput->isAvailable());
    theInputGuard = std::make_unique<ScopedPlatformFake<SyntheticInput>>(theInput.get());
    QVERIFY(theWindow.open(theServer.displayName()));
    theDisplays.list = {{1, "one", QRect(QPoint(0, 0), kScreen), QRect(), 0, QSizeF(500, 280), true}};
    theShell.setGestureAction(QStringLiteral("tap"), QStringLiteral("click"));
    setTouchEntryHandler([this](const TouchMap& touches, HXGestureType type, HXGestureState state, qint32 web,
                                const HXGestureData& data) {
        if (type == HXGestureTap) {
            QMutexLocker lock(&theTapsMutex);
            theTaps.append(data.startPixel1);
        }
        handleTouchEntry(touches, type, state, web, data);
    });

    QString error;
    theDaemon = daemonlink::startDaemon(&error);
    QVERIFY2(theDaemon, qPrintable(error));
    QVERIFY(initializeEventPosting());
    QTest::ignoreMessage(QtWarningMsg, "VORN API version: 06.00.465");
    HXStartVORNThreads();
    HXConnectToVORN();
    QTRY_VERIFY_WITH_TIMEOUT(HXIsConnectedToVORN(), kTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(deviceCount() >= 1, kTimeoutMs);
    HXRegisterPointerEvents();
}

void TestGestureClick::cleanupTestCase()
{
    HXDisconnectFromVORN();
    deinitializeEventPosting();
    setTouchEntryHandler(nullptr);
    if (theDaemon)
        QVERIFY(theDaemon->stop());
    theInputGuard.reset();
    theInput.reset();
    theWindow.close();
    theServer.stop();
}

void TestGestureClick::aTapClicksAtItsPoint()
{
    // The registration reaches the daemon after the call: tap until a click comes.
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < kTimeoutMs) {
        HXApiInjectTouch(daemonlink::kVirtualDevice, 1200, 1500, 0, 1);
        HXApiInjectTouch(daemonlink::kVirtualDevice, 1200, 1500, 0, 0);
        QTest::qWait(200);
        if (!theWindow.drain().isEmpty())
            break;
    }
    QTRY_VERIFY_WITH_TIMEOUT(theWindow.drain().size() >= 2, kTimeoutMs);
    QTest::qWait(100); // let a tap that was still on its way click too
    const QList<std::tuple<int, unsigned, int, int>> buttons = theWindow.drain();
    Vector2D tap;
    {
        QMutexLocker lock(&theTapsMutex);
        QVERIFY(!theTaps.isEmpty());
        tap = theTaps.last();
    }
    const QPoint point = tap.rounded().toPoint();
    QVERIFY(QRect(QPoint(0, 0), kScreen).contains(point));
    QVERIFY(buttons.size() >= 2);
    QCOMPARE(buttons.size() % 2, 0);
    const auto press = buttons.at(buttons.size() - 2);
    const auto release = buttons.last();
    QCOMPARE(std::get<0>(press), int(ButtonPress));
    QCOMPARE(std::get<0>(release), int(ButtonRelease));
    QCOMPARE(std::get<1>(press), 1u);
    QCOMPARE(std::get<1>(release), 1u);
    QCOMPARE(QPoint(std::get<2>(press), std::get<3>(press)), point);
    QCOMPARE(QPoint(std::get<2>(release), std::get<3>(release)), point);
    QCOMPARE(theWindow.pointer(), point);
}

QTEST_GUILESS_MAIN(TestGestureClick)
#include "tst_gestureclick.moc"
