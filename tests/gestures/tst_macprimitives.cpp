// The desktop action primitives on the recorders: the click state of Quartz mouse events, the
// posting method fixed at the first post, the HID events' options and tablet data, the system
// features (Notification Center among them) as the desktop's own, the window actions through the
// window manager or the accessibility tree, and the application switcher.

#include "fakegestureshell.h"
#include "platformfakes.h"

#include "vorn-gestures/output/appeventtag.h"
#include "vorn-gestures/output/macprimitives.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// The values are plain ints because Post and postMouseEvent take the event type as an int. The
// short names keep the rows of the data tables on one line.
enum : int {
    Down = QuartzEvent::LeftMouseDown,
    Up = QuartzEvent::LeftMouseUp,
    RightDown = QuartzEvent::RightMouseDown,
    Moved = QuartzEvent::MouseMoved,
    Dragged = QuartzEvent::LeftMouseDragged,
};

// One mouse event to be posted by a data row: its type and its position in screen pixels. Being an
// aggregate, it can be written as {Down, 100, 100}.
struct Post
{
    int type;
    int x;
    int y;
};
}

// QTest::addColumn and QFETCH keep the column in a QVariant, which needs the list registered as a
// metatype. The macro specialises a Qt template, so it must stand at global scope, outside the
// unnamed namespace, and after Post is complete.
Q_DECLARE_METATYPE(QList<Post>)

class TestMacPrimitives : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void clicksCountByDistanceAndButton_data();
    void clicksCountByDistanceAndButton();
    void tabletPointsCarryPressure();
    void theMouseMethodIsFixedAtTheFirstPost();
    void hidMouseEventsMoveTheCursorButOnRelease_data();
    void hidMouseEventsMoveTheCursorButOnRelease();
    void mouseEventsStayBelowTheMinimumY();
    void systemFeaturesAreTheDesktopsOwn();
    void windowActionsGoToTheWindowManagerFirst();
    void windowActionsThroughTheAccessibilityTree();
    void fullScreenThroughTheAccessibilityTree();
    void theApplicationSwitcherIsTheDesktops();
    void withoutAccessibilityOnlyWarnings();
    void filesGoToTheDesktop();
    void quitAndDesktopSwitchesGoToTheDesktop();

private:
    // Shared by all tests of the class: preferences, the process's macOS version, the
    // accessibility switch and a log of calls. A value changed here stays for the next test unless
    // init() or the test itself puts it back.
    FakeGestureShell theShell;
    RecordingSyntheticInput theInput;
    // Each guard is declared after the fake it points to. Members are destroyed in reverse order,
    // so the guard goes first and never outlives its fake. The primitives are not handed the
    // fakes; they reach them while the guards exist.
    ScopedPlatformFake<SyntheticInput> theInputGuard{&theInput};
    RecordingDesktopActions theDesktop;
    ScopedPlatformFake<DesktopActions> theDesktopGuard{&theDesktop};
    FakeWorkspace theWorkspace;
    ScopedPlatformFake<Workspace> theWorkspaceGuard{&theWorkspace};
    // Kept so that a test can prove that no command was run for an action.
    RecordingCommandRunner theRunner;
    ScopedPlatformFake<CommandRunner> theRunnerGuard{&theRunner};
    NullDeviceHidEventPoster theHid;
    ScopedPlatformFake<HidEventPoster> theHidGuard{&theHid};
    RecordingSystemActions theSystem;
    ScopedPlatformFake<SystemActions> theSystemGuard{&theSystem};
    QTemporaryDir theRoot;
};

// QtTest runs this once before the first test. An invalid temporary directory stops the whole run
// here, before the environment variable could point to a path that does not exist.
void TestMacPrimitives::initTestCase()
{
    QVERIFY(theRoot.isValid());
    // An environment variable holds bytes, so the path goes through the file name encoding and not
    // through a fixed one.
    qputenv("VORN_ROOT", QFile::encodeName(theRoot.path()));
}

// Runs before each test function and before each data row. It does not clear the desktop's request
// list, so the tests look at the last entries of that list with mid(size - n). Settings missing
// here, such as osxMinorVersion and openResult, are put back by the test that changes them.
void TestMacPrimitives::init()
{
    theInput.clearPosted();
    // An invalid QVariant replaces whatever value an earlier test gave the preference, so a test
    // that needs one has to set it before its first post.
    theShell.setPreference("gestureuseiohidinterface", QVariant());
    theShell.setPreference("gesture mouse min y", QVariant());
    theShell.desktop.accessibilityEnabled = true;
    theDesktop.windowResult = true;
    theSystem.reasons.clear();
    // Taking the requests empties the list; the result is dropped on purpose, so a later
    // comparison sees only what its own test asked for.
    theSystem.takeRequests();
}

void TestMacPrimitives::clicksCountByDistanceAndButton_data()
{
    QTest::addColumn<QList<Post>>("posts");
    QTest::addColumn<QList<qint64>>("clickStates");
    // The second press lies 116 - 100 = 16 px from the first and still counts as a double click,
    // so its state is 2. The next row moves it by one more pixel, which starts a new count at 1.
    QTest::newRow("two presses 16 px apart")
        << QList<Post>{{Down, 100, 100}, {Up, 100, 100}, {Down, 116, 100}} << QList<qint64>{1, 1, 2};
    QTest::newRow("17 px apart") << QList<Post>{{Down, 100, 100}, {Up, 100, 100}, {Down, 117, 100}}
                                 << QList<qint64>{1, 1, 1};
    // The release is 117 - 100 = 17 px below its press and gets state 0. The press after it is at
    // the very point of the release, yet it starts again at 1.
    QTest::newRow("a release 17 px away") << QList<Post>{{Down, 100, 100}, {Up, 100, 117}, {Down, 100, 117}}
                                          << QList<qint64>{1, 0, 1};
    // The position is the same, but a press of the other button does not continue the left
    // button's count.
    QTest::newRow("another button") << QList<Post>{{Down, 100, 100}, {Up, 100, 100}, {RightDown, 100, 100}}
                                    << QList<qint64>{1, 1, 1};
    // The distance matters for presses and releases, not for moves: the move to 50, 50 is far from
    // the clicks at 5, 5 and still carries the last count, 2.
    QTest::newRow("moves carry the count") << QList<Post>{{Down, 5, 5}, {Up, 5, 5}, {Down, 5, 5}, {Moved, 50, 50}}
                                           << QList<qint64>{1, 1, 2, 2};
}

void TestMacPrimitives::clicksCountByDistanceAndButton()
{
    QFETCH(QList<Post>, posts);
    QFETCH(QList<qint64>, clickStates);
    // The count lives in the object, so each row gets a fresh one and starts without an earlier
    // click.
    MacPrimitives primitives;
    for (const Post& post : posts)
        primitives.postMouseEvent(post.type, post.x, post.y, false, 0, 1.0);
    // The states are read back in posting order. As whole lists are compared, an event too many or
    // too few fails the row as well.
    QList<qint64> states;
    for (const QuartzEvent& event : theInput.quartzEvents())
        states << event.integerField(QuartzEvent::MouseEventClickState);
    QCOMPARE(states, clickStates);
}

void TestMacPrimitives::tabletPointsCarryPressure()
{
    MacPrimitives primitives;
    // The deltas of the drag are measured from the cursor: from 90, 95 to 100, 100 gives 10 and 5,
    // as checked below. The recorder is cleared after the warp so that index 0 is the drag.
    theInput.warpCursor(QPointF(90, 95));
    theInput.clearPosted();
    primitives.postMouseEvent(Dragged, 100, 100, true, appEventTag(kLandingProbe), 0.5);
    primitives.postMouseEvent(RightDown, 100, 100, true, 0, 2.0);
    const QList<QuartzEvent> posted = theInput.quartzEvents();
    const QuartzEvent drag = posted.at(0);
    QCOMPARE(drag.integerField(QuartzEvent::MouseEventSubtype), qint64(1));
    // A pressure of 0.5 appears on two scales, both cut down to whole numbers: 0.5 * 65535 =
    // 32767.5 becomes 32767 in the tablet field, and 0.5 * 255 = 127.5 becomes 127 in the mouse
    // field.
    QCOMPARE(drag.integerField(QuartzEvent::TabletEventPointPressure), qint64(32767));
    QCOMPARE(drag.integerField(QuartzEvent::MouseEventPressure), qint64(127));
    QCOMPARE(drag.integerField(QuartzEvent::TabletEventPointButtons), qint64(1));
    QCOMPARE(drag.integerField(QuartzEvent::MouseEventDeltaX), qint64(10));
    QCOMPARE(drag.integerField(QuartzEvent::MouseEventDeltaY), qint64(5));
    // The tag passed with the post travels in the user data of the event. Fields are signed, hence
    // the cast to quint64 before comparing. A tag of 0, as for the right press, is replaced by the
    // plain app tag.
    QCOMPARE(quint64(drag.integerField(QuartzEvent::EventSourceUserData)), appEventTag(kLandingProbe));
    // The right button carries no tablet point; an ordinary event the plain app tag.
    QVERIFY(!posted.at(1).hasField(QuartzEvent::MouseEventSubtype));
    QCOMPARE(posted.at(1).integerField(QuartzEvent::MouseEventButtonNumber), qint64(1));
    QCOMPARE(quint64(posted.at(1).integerField(QuartzEvent::EventSourceUserData)), appEventTag());
    QVERIFY(primitives.isEventPostedByThisApp(posted.at(1)));
    // An event with some other number in its user data must not be taken for one of the app's own.
    QuartzEvent foreign(Moved);
    foreign.setIntegerField(QuartzEvent::EventSourceUserData, 12345);
    QVERIFY(!primitives.isEventPostedByThisApp(foreign));
}

// The preference is read when an object posts its first mouse event and then kept, so a change in
// mid-session affects only objects that have not posted yet. Three objects show it: one fixed to
// HID, one fixed to Quartz, and one on an old system.
void TestMacPrimitives::theMouseMethodIsFixedAtTheFirstPost()
{
    theShell.setPreference("gestureuseiohidinterface", 1);
    MacPrimitives hid;
    hid.postMouseEvent(Moved, 10, 10, false, 0, 0);
    theShell.setPreference("gestureuseiohidinterface", 0);
    hid.postMouseEvent(Moved, 20, 20, false, 0, 0);
    // Both events went the HID way although the preference was 0 by the time of the second.
    QCOMPARE(theInput.hidEvents().size(), 2);
    QVERIFY(theInput.quartzEvents().isEmpty());

    MacPrimitives quartz;
    quartz.postMouseEvent(Moved, 30, 30, false, 0, 0);
    theShell.setPreference("gestureuseiohidinterface", 1);
    quartz.postMouseEvent(Moved, 40, 40, false, 0, 0);
    QCOMPARE(theInput.quartzEvents().size(), 2);

    // Before 10.7 the HID path posts through Quartz.
    theShell.process.osxMinorVersion = 6;
    MacPrimitives old;
    old.postMouseEvent(Moved, 50, 50, false, 0, 0);
    // Put back before the checks, because a failing QCOMPARE leaves the function at once and
    // init() does not reset the version. The preference is still 1 here, so only the version sent
    // this event to Quartz.
    theShell.process.osxMinorVersion = 14;
    QCOMPARE(theInput.quartzEvents().size(), 3);
    QCOMPARE(theInput.hidEvents().size(), 2);
}

// The numbers are Quartz event types. Presses, moves and drags set the cursor position; the
// releases 2, 4 and 26 do not. The button number is 2 for the types from 25 on and 0 for the rest,
// the right button's 3, 4 and 7 included.
void TestMacPrimitives::hidMouseEventsMoveTheCursorButOnRelease_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("setsPosition");
    QTest::addColumn<int>("button");
    for (int type : {1, 3, 5, 6, 7, 25, 27})
        QTest::newRow(qPrintable(QString::number(type))) << type << true << (type >= 25 ? 2 : 0);
    for (int type : {2, 4, 26})
        QTest::newRow(qPrintable(QString::number(type))) << type << false << (type >= 25 ? 2 : 0);
}

void TestMacPrimitives::hidMouseEventsMoveTheCursorButOnRelease()
{
    QFETCH(int, type);
    QFETCH(bool, setsPosition);
    QFETCH(int, button);
    MacPrimitives primitives;
    // Called directly, past the choice of method, so the preference plays no part. Each row asks
    // for a tablet point with pressure 0.5, and the type alone decides whether the event gets one.
    primitives.postIOHIDMouseEvent(type, 300, 400, true, 0.5);
    const HidSystemEvent event = theInput.hidEvents().first();
    // Two checks, as one would not be enough: the options must be exactly the cursor flag or
    // exactly 0, so a further flag fails in either case.
    QCOMPARE(event.options == HidSystemEvent::SetCursorPosition, setsPosition);
    QCOMPARE(event.options == 0, !setsPosition);
    QCOMPARE(int(event.data.buttonNumber), button);
    // Tablet points only on left presses, releases and drags.
    const bool tablet = type == 1 || type == 2 || type == 6;
    QCOMPARE(int(event.data.subType), tablet ? 1 : 0);
    QCOMPARE(int(event.data.tabletPressure), tablet ? 32767 : 0);
    // The ordinary pressure is set for left press and release only. A left drag, type 6, has the
    // tablet pressure 32767 but 0 here.
    QCOMPARE(int(event.data.pressure), type <= 2 ? 127 : 0);
}

// The y axis grows downwards, so the minimum keeps events off a strip at the top of the screen.
// With 25, a y of 5 is raised to 25, a y of 30 passes unchanged, and x is not touched.
void TestMacPrimitives::mouseEventsStayBelowTheMinimumY()
{
    theShell.setPreference("gesture mouse min y", 25);
    MacPrimitives primitives;
    primitives.postMouseEvent(Moved, 10, 5, false, 0, 0);
    primitives.postMouseEvent(Moved, 10, 30, false, 0, 0);
    QCOMPARE(theInput.quartzEvents().at(0).location, QPointF(10, 25));
    QCOMPARE(theInput.quartzEvents().at(1).location, QPointF(10, 30));
}

void TestMacPrimitives::systemFeaturesAreTheDesktopsOwn()
{
    MacPrimitives primitives;
    // Pairs each method with the action it must request, so a new feature needs only one more row.
    // The methods are called through member pointers and so must all have the signature void ().
    const QList<QPair<void (MacPrimitives::*)(), SystemActions::Action>> features{
        {&MacPrimitives::showMissionControl, SystemActions::Overview},
        {&MacPrimitives::showApplicationWindows, SystemActions::ApplicationWindows},
        {&MacPrimitives::showDesktop, SystemActions::ShowDesktop},
        {&MacPrimitives::showLaunchpad, SystemActions::ApplicationGrid},
        {&MacPrimitives::showDashboard, SystemActions::Dashboard},
        {&MacPrimitives::lookUpInDictionary, SystemActions::LookUp},
        {&MacPrimitives::toggleNotificationCenter, SystemActions::Notifications},
    };
    for (const auto& feature : features) {
        (primitives.*feature.first)();
        // Taking the requests in each round empties the list, so a method that asked for two
        // actions, or for the wrong one, fails in its own round.
        QCOMPARE(theSystem.takeRequests(), QStringList{QString("perform %1").arg(int(feature.second))});
    }
    // No macOS chord, no executable, no click on a menu bar: on Linux they mean something else.
    QVERIFY(theInput.posted().isEmpty());
    QVERIFY(theRunner.calls().isEmpty());

    // Where the desktop has no counterpart, nothing is posted and the reason is logged.
    theSystem.reasons.insert(SystemActions::Overview, "Openbox has no overview of all windows.");
    // The expected message has to be registered before the call that logs it. QtTest also fails
    // the test if the message never comes, so this line checks the text as well as hiding it.
    QTest::ignoreMessage(QtDebugMsg,
                         "System action \"mission control\" not available here: Openbox has no overview of all windows.");
    primitives.showMissionControl();
    QVERIFY(theInput.posted().isEmpty());
}

void TestMacPrimitives::windowActionsGoToTheWindowManagerFirst()
{
    FakeAccessibility tree;
    ScopedPlatformFake<Accessibility> guard(&tree);
    MacPrimitives primitives;
    // The fractions are cut off, not rounded: 150.7 and 160.2 reach the window manager as 150 and
    // 160.
    primitives.performWindowAction(MacPrimitives::kCloseButton, {150.7, 160.2});
    primitives.performWindowAction(MacPrimitives::kMinimiseButton, {1, 2});
    primitives.toggleFullScreenAt({3, 4});
    QCOMPARE(theDesktop.requests().mid(theDesktop.requests().size() - 3),
             (QStringList{"close 150 160", "minimise 1 2", "fullscreen 3 4"}));
    // init() lets the window manager succeed, and after a success the accessibility tree must be
    // left alone, or the action would happen twice.
    QVERIFY(tree.performed().isEmpty());
}

void TestMacPrimitives::windowActionsThroughTheAccessibilityTree()
{
    theDesktop.windowResult = false; // no window manager answers
    FakeAccessibility tree;
    ScopedPlatformFake<Accessibility> guard(&tree);
    const AccessibilityElement application = tree.add({}, {{"AXRole", "AXApplication"}});
    const AccessibilityElement window = tree.add(application, {{"AXRole", "AXWindow"}});
    const AccessibilityElement content = tree.add(window, {{"AXRole", "AXGroup"}});
    // The window has no AXZoomButton attribute; this button can be found only by its subrole among
    // the window's children. The close button below is the reverse case: it has no subrole and is
    // reached through the attribute.
    const AccessibilityElement zoom = tree.add(window, {{"AXRole", "AXButton"}, {"AXSubrole", "AXZoomButton"}});
    const AccessibilityElement close = tree.add(window, {{"AXRole", "AXButton"}});
    tree.setElementAttribute(window, "AXCloseButton", close);
    // For minimising there is neither attribute nor child button, which leaves writing AXMinimized
    // on the window itself.
    tree.setSettable(window, "AXMinimized");
    // The hit is the group inside the window, as with a real click on content, so the window has
    // to be found by going up through the parents.
    tree.setHit(QRect(0, 0, 500, 500), content);
    MacPrimitives primitives;
    // The button attribute, a child with the button's subrole, the fallback attribute.
    primitives.performWindowAction(MacPrimitives::kCloseButton, {10, 10});
    primitives.performWindowAction(MacPrimitives::kZoomButton, {10, 10});
    primitives.performWindowAction(MacPrimitives::kMinimiseButton, {10, 10});
    QCOMPARE(tree.performed(), (QStringList{QString("%1 AXPress").arg(close.id), QString("%1 AXPress").arg(zoom.id),
                                            QString("%1 AXMinimized=true").arg(window.id)}));
    // Nothing to press and no fallback.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Could not trigger window action! Error code:"));
    // The point lies outside the 500 by 500 hit area, so there is no element and thus no window to
    // act on.
    primitives.performWindowAction(MacPrimitives::kCloseButton, {900, 900});
}

void TestMacPrimitives::fullScreenThroughTheAccessibilityTree()
{
    theDesktop.windowResult = false;
    FakeAccessibility tree;
    ScopedPlatformFake<Accessibility> guard(&tree);
    const AccessibilityElement settable = tree.add({}, {{"AXRole", "AXWindow"}, {"AXFullScreen", false}});
    tree.setSettable(settable, "AXFullScreen");
    // This window reports AXFullScreen but does not allow writing it, so being able to read the
    // attribute is not enough to toggle it.
    const AccessibilityElement fixed = tree.add({}, {{"AXRole", "AXWindow"}, {"AXFullScreen", false}});
    tree.setHit(QRect(0, 0, 100, 100), settable);
    tree.setHit(QRect(100, 0, 100, 100), fixed);
    MacPrimitives primitives;
    // The new value is the opposite of the one read from the window: false becomes true, and the
    // same call at the same point then turns it back to false.
    primitives.toggleFullScreenAt({50, 50});
    QCOMPARE(tree.value(settable, "AXFullScreen"), QVariant(true));
    primitives.toggleFullScreenAt({50, 50});
    QCOMPARE(tree.value(settable, "AXFullScreen"), QVariant(false));
    QTest::ignoreMessage(QtWarningMsg, "(Can't toggle full screen on that window.)");
    primitives.toggleFullScreenAt({150, 50});
}

void TestMacPrimitives::theApplicationSwitcherIsTheDesktops()
{
    MacPrimitives primitives;
    primitives.invokeAppSwitcher();
    primitives.invokeAppSwitcher();
    primitives.releaseAppSwitcher();
    // Each invocation is a request of its own, so a repeated call can move on in the open
    // switcher; the single release ends it. The order matters and is compared as a whole.
    QCOMPARE(theSystem.takeRequests(), (QStringList{"perform 6", "perform 6", "release"}));
    QVERIFY(theInput.posted().isEmpty());

    theSystem.reasons.insert(SystemActions::Switcher, "Xfwm4 has no application switcher key that can be read.");
    QTest::ignoreMessage(QtDebugMsg, "System action \"app switcher\" not available here: Xfwm4 has no application "
                                     "switcher key that can be read.");
    primitives.invokeAppSwitcher();
    QVERIFY(theInput.posted().isEmpty());
}

void TestMacPrimitives::withoutAccessibilityOnlyWarnings()
{
    theShell.desktop.accessibilityEnabled = false;
    // The window manager is asked before accessibility matters, so it must refuse here; otherwise
    // the window actions would succeed without a warning.
    theDesktop.windowResult = false;
    MacPrimitives primitives;
    const QStringList warnings{"Cannot invoke application switcher if Accessibility is disabled.",
                               "Cannot perform window action if Accessibility is disabled.",
                               "Cannot toggle full screen if Accessibility is disabled.",
                               "Could not hide the current application: the window manager names no front application",
                               "Opening the on-screen keyboard requires Accessibility; cannot continue"};
    // One warning for each of the five calls below, in the same order. They are registered first,
    // and one that never comes fails the test.
    for (const QString& warning : warnings)
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    primitives.invokeAppSwitcher();
    primitives.performWindowAction(MacPrimitives::kCloseButton, {1, 1});
    primitives.toggleFullScreenAt({1, 1});
    primitives.hideFrontApplication();
    primitives.openOnScreenKeyboard();
    QVERIFY(theInput.posted().isEmpty());
    QVERIFY(theShell.callsNamed("displayKeyboardViewer").isEmpty());
}

void TestMacPrimitives::filesGoToTheDesktop()
{
    MacPrimitives primitives;
    primitives.openFile("/home/user/notes.txt");
    // The request still reaches the desktop and is recorded; the failure shows only as the
    // warning. The result is set back afterwards because init() does not do it.
    theDesktop.openResult = false;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Open file error: "));
    primitives.openFile("/tmp/other.txt");
    theDesktop.openResult = true;
    QCOMPARE(theDesktop.requests().mid(theDesktop.requests().size() - 2),
             (QStringList{"open /home/user/notes.txt", "open /tmp/other.txt"}));
    QVERIFY(theInput.posted().isEmpty());
}

void TestMacPrimitives::quitAndDesktopSwitchesGoToTheDesktop()
{
    MacPrimitives primitives;
    RunningApplication editor;
    editor.pid = 4100;
    RunningApplication front;
    front.pid = 4200;
    front.active = true;
    // Only the application marked active may be quit. The inactive one comes first in the list, so
    // code that simply took the first entry would quit 4100 and fail.
    theWorkspace.applications = {editor, front};
    primitives.quitFrontApplication();
    QCOMPARE(theShell.callsNamed("sendQuitAppleEvent"), QStringList{"sendQuitAppleEvent 4200"});

    theWorkspace.applications = {editor}; // nothing in front: nothing to quit
    primitives.quitFrontApplication();
    // The log still holds the one call from before, so the second quit sent nothing.
    QCOMPARE(theShell.callsNamed("sendQuitAppleEvent").size(), 1);

    // The sign is handed on as it is, for steps in either direction.
    primitives.switchDesktop(1);
    primitives.switchDesktop(-1);
    QCOMPARE(theDesktop.requests().mid(theDesktop.requests().size() - 2), (QStringList{"desktop 1", "desktop -1"}));
}

// Runs with a QCoreApplication and so needs no display. The moc file is included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestMacPrimitives)
#include "tst_macprimitives.moc"
