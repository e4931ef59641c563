// Following the frontmost application and the focused element on a fake desktop: the automatic
// on-screen keyboard (debounced focus changes, menus, secure fields, no touch device, a slow
// application that the main thread never waits for), the
// painting-app and web-browser tests with their 40-point and Maps rules, and the swipe-between-
// pages override.

#include "eventloopgaps.h"
#include "fakedriver.h"
#include "fakegestureshell.h"
#include "platformfakes.h"

#include "platform/systempreferences.h"
#include "vorn-gestures/services/preferencecache.h"
#include "vorn-gestures/services/swipeoverride.h"
#include "vorn-gestures/services/uifocusmanager.h"

#include <QtTest>

namespace {
// The shell fake logs calls under these names, and keyboardCalls() filters by the same two words,
// so a rename has to reach both places or the comparisons see an empty list.
const QString kKeyboardOpened = QStringLiteral("displayKeyboardViewer");
const QString kKeyboardClosed = QStringLiteral("dismissKeyboardViewer");

// Holds the setting in memory and logs every write in order, repeats included, so a test can tell
// a skipped write from one that stored the same value again.
class FakeSystemPreferences : public SystemPreferences
{
public:
    bool value = false;
    QList<bool> written;
    bool swipeBetweenPages() const override { return value; }
    void setSwipeBetweenPages(bool newValue) override
    {
        // The value is stored before the notice goes out, so an observer that reads the setting
        // back gets the new one.
        value = newValue;
        written.append(newValue);
        postSwipeBetweenPagesNotice(newValue);
    }
};
}

// The manager is a singleton and the fakes are members, so what a test changes in them outlives
// it. init() and cleanup() put back the driver, caches, device count, call log, application list
// and both toggles; a test that changes pollMs, trusted or answerDelayMs restores it itself.
class TestUIFocus : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void threeFocusChangesInOneIntervalOpenOnce();
    void menusChangeNothing();
    void secureFieldsOnly();
    void noTouchDeviceCloses();
    void anActivatedApplicationIsObserved();
    void aSlowApplicationNeverHoldsTheMainThread();
    void paintingAppsNeedAppTracking();
    void webBrowserPositions_data();
    void webBrowserPositions();
    void mapsContent();
    void withoutAccessibility();

    void swipeOverride();

private:
    AccessibilityElement field(const QString& role, const QString& subrole = QString());
    void focus(const AccessibilityElement& element);
    QStringList keyboardCalls() const;

    FakeGestureShell theShell;
    FakeAccessibility theAx;
    FakeWorkspace theWorkspace;
    // Each guard is declared after the fake it points to, so it is destroyed first and never
    // refers to a dead fake.
    ScopedPlatformFake<Accessibility> theAxGuard{&theAx};
    ScopedPlatformFake<Workspace> theWorkspaceGuard{&theWorkspace};
    // Read through the connectedDevices callback at the time of the call, so a test changes the
    // answer just by assigning here.
    int theDevices = 1;
    AccessibilityElement theSystemWide, theApp, theWindow;
};

void TestUIFocus::initTestCase()
{
    UIFocusManager& manager = UIFocusManager::instance();
    // The waits in the tests build on these two: a focus change is found within about 10 ms and
    // decided 50 ms later, so some 60 ms after focus() the result is due.
    manager.debounceMs = 50;
    manager.pollMs = 10;
    manager.connectedDevices = [this] { return theDevices; };
    theAx.trusted = true;
    theSystemWide = theAx.add({}, {{"AXRole", "AXSystemWide"}});
    theAx.setSystemWide(theSystemWide);
    theApp = theAx.add({}, {{"AXRole", "AXApplication"}});
    // Process 40 is also the frontmost application that init() puts into the workspace; the two
    // have to agree for this element tree to belong to that application.
    theAx.setPid(theApp, 40);
    theAx.setApplication(40, theApp);
    theWindow = theAx.add(theApp, {{"AXRole", "AXWindow"}, {"AXPosition", QPointF(100, 100)}, {"AXSize", QSizeF(800, 600)}});
}

void TestUIFocus::cleanupTestCase()
{
    // Its queries end before the fake does.
    stopUIFocusQueries();
}

// Runs before each test and each data row. The driver's settings are reset before the caches are
// cleared, so nothing cached afterwards can stem from the previous test's settings.
void TestUIFocus::init()
{
    fakedriver::driver().reset();
    clearCaches();
    theDevices = 1;
    theShell.clearCalls();
    theWorkspace.setApplications({{40, "com.example.browser", "Browser", true, {}, {}}});
}

// Qt Test also calls this after a failed test, so a check that returns early does not leave the
// poll or the tracking running into the next one.
void TestUIFocus::cleanup()
{
    disableAutoKeyboardToggle();
    disableAppTracking();
}

AccessibilityElement TestUIFocus::field(const QString& role, const QString& subrole)
{
    QVariantMap values{{"AXRole", role}};
    if (!subrole.isEmpty())
        values.insert("AXSubrole", subrole);
    return theAx.add(theWindow, values);
}

// Only changes what the desktop would answer. Nothing is told to the manager: its poll has to find
// the change, or the test calls pollFocusedUIElement().
void TestUIFocus::focus(const AccessibilityElement& element)
{
    theAx.setElementAttribute(theSystemWide, "AXFocusedUIElement", element);
}

// The pattern is anchored to the whole name and keeps the order, so other shell calls do not
// disturb the comparison while a surplus or missing open or close does.
QStringList TestUIFocus::keyboardCalls() const
{
    QStringList calls = theShell.calls();
    return calls.filter(QRegularExpression("^(displayKeyboardViewer|dismissKeyboardViewer)$"));
}

// Button, text field and text area follow each other without returning to the event loop, so all
// fall into one 50 ms interval. Only the last, the text area, decides: one open, and no close for
// the button.
void TestUIFocus::threeFocusChangesInOneIntervalOpenOnce()
{
    UIFocusManager& manager = UIFocusManager::instance();
    enableAutoKeyboardToggle();
    manager.pollMs = 100000; // the test feeds the focus itself
    const AccessibilityElement button = field("AXButton"), text = field("AXTextField"), area = field("AXTextArea");
    for (const AccessibilityElement& element : {button, text, area}) {
        focus(element);
        manager.pollFocusedUIElement();
    }
    QTRY_COMPARE(keyboardCalls(), QStringList{kKeyboardOpened});
    // The comparison above passes as soon as the first open is there. Waiting twice the debounce
    // interval gives a wrong second one time to show.
    QTest::qWait(100);
    QCOMPARE(keyboardCalls(), QStringList{kKeyboardOpened});
    // The same element again decides nothing; another kind closes.
    manager.pollFocusedUIElement();
    focus(button);
    manager.pollFocusedUIElement();
    // The inner parentheses are needed: the macro would otherwise split its arguments at the comma
    // inside the braces.
    QTRY_COMPARE(keyboardCalls(), (QStringList{kKeyboardOpened, kKeyboardClosed}));
    // The manager is shared and initTestCase() runs only once, so later tests rely on the short
    // interval being put back.
    manager.pollMs = 10;
}

void TestUIFocus::menusChangeNothing()
{
    enableAutoKeyboardToggle();
    focus(field("AXTextField"));
    QTRY_COMPARE(keyboardCalls(), QStringList{kKeyboardOpened});
    for (const char* role : {"AXMenu", "AXMenuBar", "AXMenuItem"}) {
        focus(field(role));
        // Longer than the 10 ms poll and the 50 ms debounce together, so each menu role gets a
        // decision of its own instead of being merged with the next.
        QTest::qWait(80);
    }
    QCOMPARE(keyboardCalls(), QStringList{kKeyboardOpened});
    // The close shows that focus was still being followed after the menus, and that the keyboard
    // had counted as open all along.
    focus(field("AXButton"));
    QTRY_COMPARE(keyboardCalls(), (QStringList{kKeyboardOpened, kKeyboardClosed}));
}

// With the setting on, only the secure subrole opens the keyboard; a plain text field then counts
// like any other element and closes it.
void TestUIFocus::secureFieldsOnly()
{
    fakedriver::setSetting(0, "gesture only toggle keyboard for secure", "1");
    enableAutoKeyboardToggle();
    focus(field("AXTextField", "AXSecureTextField"));
    QTRY_COMPARE(keyboardCalls(), QStringList{kKeyboardOpened});
    focus(field("AXTextField"));
    QTRY_COMPARE(keyboardCalls(), (QStringList{kKeyboardOpened, kKeyboardClosed}));
}

// Without a touch device even a text field asks for a close, and it is sent although no open came
// before it.
void TestUIFocus::noTouchDeviceCloses()
{
    theDevices = 0;
    enableAutoKeyboardToggle();
    focus(field("AXTextField"));
    QTRY_COMPARE(keyboardCalls(), QStringList{kKeyboardClosed});
}

void TestUIFocus::anActivatedApplicationIsObserved()
{
    enableAutoKeyboardToggle();
    UIFocusManager::instance().pollMs = 100000;
    disableAutoKeyboardToggle(); // restart the poll with the long interval
    enableAutoKeyboardToggle();
    // Drops observers registered while the toggle was being enabled, so the count of one below can
    // only come from the activation.
    theAx.clearObservers();
    const AccessibilityElement text = field("AXTextField");
    // Set on the application's element and not on the system-wide one: the open below has to come
    // from asking the activated application.
    theAx.setElementAttribute(theApp, "AXFocusedUIElement", text);
    const int updates = theShell.callsNamed("updateAllTouchInputOutputInterfaces").size();
    Workspace::postActivationNotice({40, "com.example.browser", "Browser", true, {}, {}});
    // Compared at once, without waiting: the update is made while the notice is being delivered.
    // The observer and the keyboard follow later, hence the waiting checks.
    QCOMPARE(theShell.callsNamed("updateAllTouchInputOutputInterfaces").size(), updates + 1);
    QTRY_COMPARE(theAx.observerCount(), 1);
    QTRY_COMPARE(keyboardCalls(), QStringList{kKeyboardOpened}); // the focus found on activation
    // The observer's notice: the next focus, and the next notice is observed again.
    theAx.setElementAttribute(theApp, "AXFocusedUIElement", field("AXButton"));
    const FakeAccessibility::Observer first = theAx.takeObserver();
    QCOMPARE(first.notification, QString("AXFocusedUIElementChanged"));
    first.callback();
    // takeObserver() took the observer out of the fake, so a count of one means a new one was
    // registered after the notice.
    QTRY_COMPARE(theAx.observerCount(), 1);
    QTRY_COMPARE(keyboardCalls(), (QStringList{kKeyboardOpened, kKeyboardClosed}));
    // An application without a process: no identifier, no reload.
    Workspace::postActivationNotice({0, "com.example.ghost", "Ghost", true, {}, {}});
    QCOMPARE(theShell.callsNamed("updateAllTouchInputOutputInterfaces").size(), updates + 1);
    // Tracking is switched on first so that the empty identifier is due to the activation with
    // process 0 and not to tracking being off.
    enableAppTracking();
    QCOMPARE(frontmostBundleIdentifier(), QString());
    // A removed observer's late notice does nothing.
    QCOMPARE(theAx.observerCount(), 1);
    theAx.takeObserver().callback();
    QCOMPARE(theAx.observerCount(), 0);
    UIFocusManager::instance().pollMs = 10;
}

void TestUIFocus::aSlowApplicationNeverHoldsTheMainThread()
{
    // Every read of the focused application's elements takes half a second, and the focus is
    // polled every 10 ms.
    enableAutoKeyboardToggle();
    // The counter runs on across tests, so only the difference counts.
    const int before = theAx.attributeReads;
    theAx.mostReadsAtOnce = 0;
    theAx.answerDelayMs = 500;
    EventLoopGaps gaps;
    focus(field("AXTextField"));
    // Given more than the default five seconds, since each read now costs half a second.
    QTRY_COMPARE_WITH_TIMEOUT(keyboardCalls(), QStringList{kKeyboardOpened}, 10000);
    disableAutoKeyboardToggle();
    // Taken after the toggle is disabled, so a disable that waited for a running read would show
    // up as a gap too.
    const qint64 longest = gaps.longest();
    const int reads = theAx.attributeReads - before;
    // Put back before the checks, as a failing one returns at once and later tests share this
    // fake.
    theAx.answerDelayMs = 0;
    // The main thread ran on; the reads went one at a time, the polls that came meanwhile merged.
    QVERIFY2(longest < 300, qPrintable(QString::number(longest)));
    QCOMPARE(theAx.mostReadsAtOnce.load(), 1);
    // About 50 polls fall due during a single 500 ms read; fewer than 20 reads in all show that
    // they do not each start their own.
    QVERIFY2(reads < 20, qPrintable(QString::number(reads)));
}

// The keyboard toggle alone does not supply the frontmost application. Enabling tracking picks up
// the one already in front without an activation notice; later notices replace it.
void TestUIFocus::paintingAppsNeedAppTracking()
{
    fakedriver::setSetting(0, "gesture painting apps", "com.example.browser/Browser");
    enableAutoKeyboardToggle();
    QVERIFY(!isPaintingAppFrontmost());
    QCOMPARE(frontmostBundleIdentifier(), QString());
    QCOMPARE(frontmostProcessId(), qint64(0));
    enableAppTracking();
    QVERIFY(isPaintingAppFrontmost());
    QCOMPARE(frontmostProcessId(), qint64(40));
    Workspace::postActivationNotice({41, "com.example.other", "Other", true, {}, {}});
    QVERIFY(!isPaintingAppFrontmost());
    QCOMPARE(frontmostBundleIdentifier(), QString("com.example.other"));
}

// The first two rows differ only in the distance, 30 and 50, on either side of the 40-point limit.
// A fourth button or a toolbar turns the answer to no even at 50, while a scroll area overrides
// both: 10 below, with a toolbar, is still yes.
void TestUIFocus::webBrowserPositions_data()
{
    QTest::addColumn<QStringList>("windowChildren");
    QTest::addColumn<bool>("inScrollArea");
    QTest::addColumn<int>("below"); // points below the window's top
    QTest::addColumn<bool>("expected");
    const QStringList buttons{"AXButton", "AXButton", "AXButton"};
    QTest::newRow("title-bar buttons, 30 below") << buttons << false << 30 << false;
    QTest::newRow("title-bar buttons, 50 below") << buttons << false << 50 << true;
    QTest::newRow("no children, 50 below") << QStringList() << false << 50 << true;
    QTest::newRow("four buttons") << (buttons + QStringList{"AXButton"}) << false << 50 << false;
    QTest::newRow("a toolbar among them") << QStringList{"AXButton", "AXToolbar"} << false << 50 << false;
    QTest::newRow("in a scroll area, 10 below") << (buttons + QStringList{"AXToolbar"}) << true << 10 << true;
}

void TestUIFocus::webBrowserPositions()
{
    QFETCH(QStringList, windowChildren);
    QFETCH(bool, inScrollArea);
    QFETCH(int, below);
    QFETCH(bool, expected);
    fakedriver::setSetting(0, "gesture web browsers", "com.example.browser/Browser");
    // A fresh fake for each row, so the window has exactly the row's children; theAx would still
    // carry elements from earlier tests.
    FakeAccessibility ax;
    ax.trusted = true;
    ScopedPlatformFake<Accessibility> guard(&ax);
    ax.setSystemWide(ax.add({}, {{"AXRole", "AXSystemWide"}}));
    const AccessibilityElement app = ax.add({}, {{"AXRole", "AXApplication"}});
    ax.setPid(app, 40);
    const AccessibilityElement window = ax.add(app, {{"AXRole", "AXWindow"}, {"AXPosition", QPointF(100, 200)},
                                                     {"AXSize", QSizeF(800, 600)}});
    for (const QString& role : windowChildren)
        ax.add(window, {{"AXRole", role}});
    // The content is reached through its AXWindow attribute, as a browser's web area is.
    const AccessibilityElement parent = inScrollArea ? ax.add(app, {{"AXRole", "AXScrollArea"}}) : app;
    const AccessibilityElement content = ax.add(parent, {{"AXRole", "AXStaticText"}});
    ax.setElementAttribute(content, "AXWindow", window);
    // The hit area spans the whole window, so the same content is found at any distance and only
    // the height varies: the window's top is 200, so 30 below is asked as y = 230.
    ax.setHit(QRect(100, 200, 800, 600), content);
    enableAppTracking();
    QCOMPARE(screenPositionInWebBrowser({300, 200.0 + below}), expected);
    // Over another application's window: never.
    ax.setPid(app, 41);
    QVERIFY(!screenPositionInWebBrowser({300, 200.0 + below}));
}

void TestUIFocus::mapsContent()
{
    fakedriver::setSetting(0, "gesture web browsers", "com.apple.Maps/Maps");
    // Replaces the application from init() before tracking is enabled, so Maps with process 50 is
    // the one found in front.
    theWorkspace.setApplications({{50, "com.apple.Maps", "Maps", true, {}, {}}});
    FakeAccessibility ax;
    ax.trusted = true;
    ScopedPlatformFake<Accessibility> guard(&ax);
    ax.setSystemWide(ax.add({}, {{"AXRole", "AXSystemWide"}}));
    const AccessibilityElement window = ax.add({}, {{"AXRole", "AXWindow"}});
    // The areas lie side by side, 100 points wide, and are probed at their middles. The first two
    // give an element; the ones at 300 and 400 give only a window owner, so there the process
    // decides: 50 is Maps, 51 is not.
    ax.setHit(QRect(0, 0, 100, 100), ax.add(window, {{"AXRole", "AXImage"}}));
    const AccessibilityElement group = ax.add(window, {{"AXRole", "AXGroup"}});
    ax.setHit(QRect(100, 0, 100, 100), ax.add(group, {{"AXRole", "AXImage"}}));
    ax.setWindowOwner(QRect(300, 0, 100, 100), 50);
    ax.setWindowOwner(QRect(400, 0, 100, 100), 51);
    enableAppTracking();
    QVERIFY(screenPositionInWebBrowser({50, 50}));   // the map image directly in a window
    QVERIFY(!screenPositionInWebBrowser({150, 50})); // an image in a group
    QVERIFY(screenPositionInWebBrowser({350, 50}));  // no element, Maps' own window
    QVERIFY(!screenPositionInWebBrowser({450, 50})); // no element, another's window
}

void TestUIFocus::withoutAccessibility()
{
    theAx.trusted = false;
    fakedriver::setSetting(0, "gesture web browsers", "com.example.browser/Browser");
    enableAppTracking();
    // Also a check: the test fails if this message does not come.
    QTest::ignoreMessage(QtDebugMsg, "Cannot use web browser mode without permission to use Accessibility features");
    QVERIFY(!screenPositionInWebBrowser({300, 400}));
    theAx.trusted = true;
}

void TestUIFocus::swipeOverride()
{
    FakeSystemPreferences preferences;
    ScopedPlatformFake<SystemPreferences> guard(&preferences);
    QList<bool> notices;
    // The observer refers to a local list, so it has to be removed before this function returns.
    SystemPreferences::setSwipeBetweenPagesObserver([&](bool value) { notices.append(value); });
    // The wanted value (true by default) is already the system's: nothing, and no restore.
    preferences.value = true;
    overrideSwipeBetweenPages();
    restoreSwipeBetweenPages();
    QVERIFY(preferences.written.isEmpty());
    // Two overrides write once; the restore writes the saved value.
    preferences.value = false;
    QTest::ignoreMessage(QtDebugMsg, "Temporarily overriding swipe between pages gesture to: true");
    overrideSwipeBetweenPages();
    // The second override must not save the value again: it would store the overridden true, and
    // the restore would then write true instead of the original false.
    overrideSwipeBetweenPages();
    QCOMPARE(preferences.written, QList<bool>{true});
    QTest::ignoreMessage(QtDebugMsg, "Restoring swipe between pages gesture to: false");
    restoreSwipeBetweenPages();
    // The first restore used up the saved value, so this one writes nothing.
    restoreSwipeBetweenPages();
    QCOMPARE(preferences.written, (QList<bool>{true, false}));
    QCOMPARE(notices, (QList<bool>{true, false}));
    // Switched off: nothing.
    fakedriver::setSetting(0, "gesture override swipe between pages", "0");
    // The preference was already read earlier in this test, so the new setting would go unseen
    // without clearing the caches.
    clearCaches();
    overrideSwipeBetweenPages();
    // The system's value is false again and the wanted one true, so an override that was still
    // switched on would have made a third write.
    QCOMPARE(preferences.written.size(), 2);
    SystemPreferences::setSwipeBetweenPagesObserver(nullptr);
}

QTEST_GUILESS_MAIN(TestUIFocus)
#include "tst_uifocus.moc"
