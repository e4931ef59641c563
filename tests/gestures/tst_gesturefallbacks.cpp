// The gestures app's shell over its services on this host's own platform layer: each feature that
// needs Accessibility, event taps or macOS programs takes its fallback and says so; KeyUp and the
// Notification Center watch on a fake desktop.

#include "platformfakes.h"

#include "vorn-gestures/services/keystroketap.h"
#include "vorn-gestures/services/onscreenkeyboards.h"
#include "vorn-gestures/services/servicegestureshell.h"

#include <QtTest>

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
    bool closed = false;
    shell.InvokeNotificationCenter([&] { closed = true; }); // without Accessibility: nothing, silently
    QVERIFY(!closed);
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

void TestGestureFallbacks::notificationCenterWatch()
{
    FakeAccessibility ax;
    FakeWorkspace workspace;
    ScopedPlatformFake<Accessibility> axGuard(&ax);
    ScopedPlatformFake<Workspace> workspaceGuard(&workspace);
    ax.trusted = true;
    int closed = 0;
    QTest::ignoreMessage(QtWarningMsg, "Error: wrong number of processes with bundleId: \"com.apple.notificationcenterui\"   Running processes: 0");
    QTest::ignoreMessage(QtWarningMsg, "InvokeNotificationCenter() error: Cannot find Notification Center process");
    theShell.InvokeNotificationCenter([&] { ++closed; });
    QVERIFY(ax.observers.isEmpty());

    workspace.applications = {{80, "com.apple.notificationcenterui", "Notification Center", false, {}, {}}};
    const AccessibilityElement app = ax.add({}, {{"AXRole", "AXApplication"}});
    ax.setApplication(80, app);
    const AccessibilityElement panel = ax.add(app, {{"AXRole", "AXWindow"}});
    // No focused window yet: the first window to gain the focus is watched.
    theShell.InvokeNotificationCenter([&] { ++closed; });
    QCOMPARE(ax.observers.size(), 1);
    QCOMPARE(ax.observers.at(0).notification, QString("AXFocusedWindowChanged"));
    ax.setElementAttribute(app, "AXFocusedWindow", panel);
    ax.observers.takeFirst().callback();
    QCOMPARE(ax.observers.size(), 1);
    QCOMPARE(ax.observers.at(0).notification, QString("AXUIElementDestroyed"));
    QCOMPARE(ax.observers.at(0).element, panel);
    ax.observers.takeFirst().callback();
    QCOMPARE(closed, 1);
    // A focused window: watched directly.
    theShell.InvokeNotificationCenter([&] { ++closed; });
    QCOMPARE(ax.observers.size(), 1);
    QCOMPARE(ax.observers.at(0).notification, QString("AXUIElementDestroyed"));
    ax.observers.takeFirst().callback();
    QCOMPARE(closed, 2);
}

QTEST_GUILESS_MAIN(TestGestureFallbacks)
#include "tst_gesturefallbacks.moc"
