// The gestures app's accessibility features over AT-SPI on a private accessible desktop with a
// GTK window: click nearest from beside the button, and the automatic keyboard when the text
// field takes the focus (onboard's stand-in on the same bus shows and hides).

#include "accessibilitydesktop.h"
#include "fakedriver.h"
#include "fakegestureshell.h"
#include "platformfakes.h"

#include "platform/atspi/atspiaccessibility.h"
#include "platform/keyboard/onboardkeyboard.h"
#include "platform/systemversion.h"
#include "vorn-gestures/services/accessibilityelements.h"
#include "vorn-gestures/services/clicknearest.h"
#include "vorn-gestures/services/keyboardviewermanager.h"
#include "vorn-gestures/services/preferencecache.h"
#include "vorn-gestures/services/uifocusmanager.h"
#include "vorn-gestures/shell/uielementhelpers.h"

#include <QtTest>

namespace {
// The button spans x 20 to 140 and y 20 to 60, so (80, 40), the point used below to look it up, is
// its centre. The rows of clickNearest_data are measured from these edges.
const QRectF kButton(20, 20, 120, 40);
const QPoint kFieldCentre(100, 115);
constexpr int kGenerousMs = 10000;

class FakeSystemVersion : public SystemVersion
{
public:
    QVersionNumber version() const override { return {10, 14, 0}; }
};

// The shell's Keyboard Viewer is the manager's, as in the app.
class ManagedKeyboards : public FakeShellKeyboards
{
public:
    using FakeShellKeyboards::FakeShellKeyboards;
    KeyboardViewerManager manager;
    bool isKeyboardViewerOpen() override { return manager.isKeyboardViewerOpen(); }
    void displayKeyboardViewer() override { manager.displayKeyboardViewer(); }
    void dismissKeyboardViewer() override { manager.dismissKeyboardViewer(); }
};

// The fake shell with those keyboards in place of its own.
struct KeyboardShell : FakeGestureShell
{
    // Takes the base's log, which is already built because a base class is constructed before the
    // members of the derived struct.
    ManagedKeyboards managed{log};
};
}

class TestAtspiGestures : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void clickNearest_data();
    void clickNearest();
    void textFocusShowsTheKeyboard();

private:
    AccessibilityDesktop theDesktop;
    std::unique_ptr<AtspiAccessibility> theAx;
    std::unique_ptr<OnboardKeyboard> theKeyboard;
    std::unique_ptr<KeyboardShell> theShell;
    FakeDisplayList theDisplays;
    FakeSystemVersion theVersion;
    FakeWorkspace theWorkspace;
    QByteArray thePath;
};

void TestAtspiGestures::initTestCase()
{
    // A non-empty text says what the machine lacks. QSKIP in initTestCase leaves out the test
    // functions, so such a machine reports a skip and not a failure.
    const QString missing = AccessibilityDesktop::missing();
    if (!missing.isEmpty())
        QSKIP(qPrintable(missing));
    QVERIFY2(theDesktop.start(), qPrintable(theDesktop.error()));
    QVERIFY2(theDesktop.startWindow(), qPrintable(theDesktop.error()));
    thePath = qgetenv("PATH");
    qputenv("PATH", theDesktop.onboardFolder().toUtf8() + ':' + thePath);

    fakedriver::driver().reset();
    clearCaches();
    fakedriver::setSetting(0, "gesture click nearest timeout", "5000");
    DisplayInfo display;
    display.geometry = QRect(0, 0, 1024, 768);
    theDisplays.list = {display};
    DisplayList::setInstance(&theDisplays);
    SystemVersion::setInstance(&theVersion);
    Workspace::setInstance(&theWorkspace);
    theAx = std::make_unique<AtspiAccessibility>();
    theAx->bus().recheckMs = 0;
    QVERIFY(theAx->isProcessTrusted(true)); // switches the private bus on
    // setInstance gets a plain pointer while the unique_ptr member stays the owner, so
    // cleanupTestCase has to put null back before it deletes the object.
    Accessibility::setInstance(theAx.get());
    theKeyboard = std::make_unique<OnboardKeyboard>();
    OnScreenKeyboard::setInstance(theKeyboard.get());
    theShell = std::make_unique<KeyboardShell>();
    theShell->managed.manager.showGuardMs = 50;
    theShell->managed.manager.hideGuardMs = 50;

    // The window is on the bus once its button is found.
    QTRY_VERIFY_WITH_TIMEOUT(uiElementRole(copyUIElementAtScreenPosition(80, 40)) == QLatin1String("AXButton"),
                             kGenerousMs);
}

// Stops the work that still uses the services first, then drops the shell, then the registered
// pointers, and last the keyboard and accessibility objects behind them. Deleting those two
// earlier would leave a registered pointer to freed memory.
void TestAtspiGestures::cleanupTestCase()
{
    disableAutoKeyboardToggle();
    stopUIFocusQueries(); // before the accessibility service goes
    theShell.reset();
    OnScreenKeyboard::setInstance(nullptr);
    Accessibility::setInstance(nullptr);
    Workspace::setInstance(nullptr);
    SystemVersion::setInstance(nullptr);
    DisplayList::setInstance(nullptr);
    theKeyboard.reset();
    theAx.reset();
    qputenv("PATH", thePath);
}

void TestAtspiGestures::clickNearest_data()
{
    QTest::addColumn<QPoint>("touch");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("role");
    // The right edge is at x 140, so a touch at 160 is 20 pixels out and inside the radius of 30
    // that clickNearest passes. On the left the edge is at 20 and the touch at 0. The point (260,
    // 180) is 120 pixels beyond the button both ways.
    QTest::newRow("20 px beside the button") << QPoint(160, 40) << true << "AXButton";
    QTest::newRow("20 px left of the button") << QPoint(0, 40) << true << "AXButton";
    QTest::newRow("on the button") << QPoint(80, 40) << true << "AXButton";
    QTest::newRow("on the text field: a plain click") << kFieldCentre << false << "";
    QTest::newRow("far from both") << QPoint(260, 180) << false << "";
}

void TestAtspiGestures::clickNearest()
{
    QFETCH(QPoint, touch);
    QFETCH(bool, found);
    QFETCH(QString, role);
    AccessibilityElement element;
    Vector2D clickPoint;
    bool pointFound = false;
    QCOMPARE(findNearestClickableUIElement(Vector2D{double(touch.x()), double(touch.y())}, 30, element, clickPoint,
                                           pointFound),
             found);
    if (!found)
        return;
    QCOMPARE(uiElementRole(element), role);
    QCOMPARE(textAttribute(element, "AXTitle"), QStringLiteral("Press me"));
    QVERIFY(pointFound);
    // A touch beside the button must give a point on the button, not the touch itself; the failure
    // message prints the point that came back.
    QVERIFY2(kButton.contains(clickPoint.toPointF()), qPrintable(QString("%1,%2").arg(clickPoint.x).arg(clickPoint.y)));
}

void TestAtspiGestures::textFocusShowsTheKeyboard()
{
    UIFocusManager& focus = UIFocusManager::instance();
    focus.debounceMs = 50;
    // Ten times the 10 seconds that the waits below allow, so a poll cannot be what makes them
    // pass.
    focus.pollMs = 100000; // only the focus notices count
    focus.connectedDevices = [] { return 1; };
    enableAutoKeyboardToggle();
    const qint64 pid = theDesktop.windowPid();
    Workspace::postActivationNotice({pid, "org.example.probe", "Probe", true, {}, {}});

    const AccessibilityElement field = copyUIElementAtScreenPosition(kFieldCentre.x(), kFieldCentre.y());
    QCOMPARE(uiElementRole(field), QStringLiteral("AXTextField"));
    QCOMPARE(Accessibility::instance().setAttributeValue(field, "AXFocused", true), int(Accessibility::Success));
    QTRY_VERIFY_WITH_TIMEOUT(theDesktop.onboardRecord().contains("Show"), kGenerousMs);
    QTRY_VERIFY(theKeyboard->isVisible());

    // The button takes the focus: the keyboard goes.
    const AccessibilityElement button = copyUIElementAtScreenPosition(80, 40);
    QCOMPARE(Accessibility::instance().setAttributeValue(button, "AXFocused", true), int(Accessibility::Success));
    // last() needs a list with entries, which the wait for "Show" above ensures. Looking at the
    // last entry, not just for a "Hide" somewhere, proves that hiding came after showing.
    QTRY_COMPARE_WITH_TIMEOUT(theDesktop.onboardRecord().last(), QStringLiteral("Hide"), kGenerousMs);
    QTRY_VERIFY(!theKeyboard->isVisible());
    disableAutoKeyboardToggle();
}

QTEST_MAIN(TestAtspiGestures)
#include "tst_atspigestures.moc"
