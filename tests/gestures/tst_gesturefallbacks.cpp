// The gestures app's shell over its services on this host's own platform layer: each feature that
// needs Accessibility, event taps or macOS programs takes its fallback and says so; KeyUp on a
// fake desktop; the notification list's watch, which has no window to watch.

#include "platformfakes.h"

#include "vorn-gestures/services/keystroketap.h"
#include "vorn-gestures/services/onscreenkeyboards.h"
#include "vorn-gestures/services/servicegestureshell.h"

#include <QThread>
#include <QtTest>

#include <memory>

class TestGestureFallbacks : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void onThisHost();
    void keyUp();
    void notificationCenterWatch();

private:
    ServiceGestureShell theShell;
};

void TestGestureFallbacks::initTestCase()
{
    GestureShell::setInstance(&theShell);
}

void TestGestureFallbacks::cleanupTestCase()
{
    GestureShell::setInstance(nullptr);
}

void TestGestureFallbacks::onThisHost()
{
    ServiceGestureShell& shell = theShell;
    QCOMPARE(shell.getOSXMinorVersionNumber(), 14);
    QCOMPARE(shell.gestureDisplayName("splay"), QString("Five Finger Splay")); // the 10.14 data
    QVERIFY(!shell.isAccessibilityEnabled());

    QTest::ignoreMessage(QtDebugMsg, "Cannot click nearby UI elements if accessibility is disabled.");
    QVERIFY(!shell.findNearestClickableUIElement({10, 10}, 30).ok);
    QVERIFY(!shell.isShiftKeyDown());
    QCOMPARE(shell.defaultActionOptionValue("tap", "click nearest"), QVariant(true));
    QTest::ignoreMessage(QtDebugMsg, "Cannot use web browser mode without permission to use Accessibility features");
    QVERIFY(!shell.screenPositionInWebBrowser({10, 10}));
    QTest::ignoreMessage(QtDebugMsg, "Cannot automatically hide the mouse cursor if accessibility features are unavailable");
    shell.hideCursor();
    QVERIFY(!shell.isCursorHidden());
    QTest::ignoreMessage(QtDebugMsg, "Cannot automatically hide the mouse cursor if accessibility features are unavailable");
    shell.startMouseTrackingThread();
    shell.stopMouseTrackingThread();
    QTest::ignoreMessage(QtWarningMsg, "Cannot find KeyUp.app");
    shell.showKeyUp();
    QVERIFY(!isKeyUpInstalled());
    QTest::ignoreMessage(QtWarningMsg, "Accessibility Keyboard: not available on this host");
    QVERIFY(!shell.isAccessibilityKeyboardEnabled());
    QTest::ignoreMessage(QtWarningMsg, "Accessibility Keyboard: not available on this host, it cannot be shown");
    shell.showAccessibilityKeyboard();
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Warning: could not create keyboard event tap"));
    shell.startEventFilteringWorker();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Unable to intercept all keystrokes\\."));
    beginInterceptingKeystrokes(this, "deleteLater");
    finishInterceptingKeystrokes();
    shell.stopEventFilteringWorker();
    QVERIFY(!isKeystrokeTapCreated());
    QTest::ignoreMessage(QtWarningMsg, "Warning: Couldn't find VORN inking python scripts in application bundle.");
    shell.installInkingPrefPane();
}

void TestGestureFallbacks::keyUp()
{
    FakeAccessibility ax;
    FakeWorkspace workspace;
    ScopedPlatformFake<Accessibility> axGuard(&ax);
    ScopedPlatformFake<Workspace> workspaceGuard(&workspace);
    workspace.installed.insert("com.irradiatedsoftware.KeyUp", "/Applications/KeyUp.app");
    QVERIFY(isKeyUpInstalled());
    QTest::ignoreMessage(QtWarningMsg, "Cannot launch KeyUp.app. Error: the application could not be started");
    showKeyUp();
    QCOMPARE(workspace.requests(), QStringList{"launch /Applications/KeyUp.app"});
    // Running but hidden: only AXHidden is cleared.
    const AccessibilityElement app = ax.add({}, {{"AXRole", "AXApplication"}, {"AXHidden", true}});
    ax.setSettable(app, "AXHidden");
    ax.setApplication(70, app);
    workspace.applications = {{70, "com.irradiatedsoftware.KeyUp", "KeyUp", false, {}, {}}};
    QVERIFY(!isKeyUpVisible());
    showKeyUp();
    QVERIFY(isKeyUpVisible());
    QCOMPARE(workspace.requests().size(), 1);
    hideKeyUp();
    QVERIFY(!isKeyUpVisible());
    QCOMPARE(ax.performed(), (QStringList{QString("%1 AXHidden=false").arg(app.id), QString("%1 AXHidden=true").arg(app.id)}));
}

// No desktop shows a window of its notification list to watch, whatever the accessibility tree
// holds: the caller hears of its closing once, on the main thread's next turn, also when it asks
// from the event-posting thread, so a reverse lock waiting for it is never held for good.
void TestGestureFallbacks::notificationCenterWatch()
{
    FakeAccessibility ax;
    FakeWorkspace workspace;
    ScopedPlatformFake<Accessibility> axGuard(&ax);
    ScopedPlatformFake<Workspace> workspaceGuard(&workspace);
    ax.trusted = true;
    workspace.applications = {{80, "com.apple.notificationcenterui", "Notification Center", false, {}, {}}};
    const AccessibilityElement app = ax.add({}, {{"AXRole", "AXApplication"}});
    ax.setApplication(80, app);
    ax.setElementAttribute(app, "AXFocusedWindow", ax.add(app, {{"AXRole", "AXWindow"}}));

    QList<QThread*> calledOn;
    theShell.InvokeNotificationCenter([&] { calledOn << QThread::currentThread(); });
    QVERIFY(calledOn.isEmpty()); // never inside the call
    std::unique_ptr<QThread> posting(QThread::create([&] {
        theShell.InvokeNotificationCenter([&] { calledOn << QThread::currentThread(); });
    }));
    posting->start();
    QVERIFY(posting->wait(5000));
    QTRY_COMPARE(calledOn.size(), 2);
    QCOMPARE(calledOn, (QList<QThread*>{QThread::currentThread(), QThread::currentThread()}));
    QCoreApplication::processEvents();
    QCOMPARE(calledOn.size(), 2); // once each
    QVERIFY(ax.observers.isEmpty());
    theShell.InvokeNotificationCenter(nullptr); // no callback: nothing to call
    QCoreApplication::processEvents();
}

QTEST_GUILESS_MAIN(TestGestureFallbacks)
#include "tst_gesturefallbacks.moc"
