// The Accessibility element functions and the click-nearest search on a fake element tree: the
// window of a sheet, log texts, window activation, the permission requests and signals; a touch
// on a button, on a text field, between two buttons of one ring, beside a narrow button, with no
// time and with radius 0; and each feature's fallback without Accessibility.

#include "fakedriver.h"
#include "platformfakes.h"

#include "platform/systemversion.h"
#include "vorn-gestures/services/accessibilityelements.h"
#include "vorn-gestures/services/clicknearest.h"
#include "vorn-gestures/services/preferencecache.h"
#include "vorn-gestures/services/systemhelpers.h"

#include <QtTest>

namespace {
// Stands in for the system's version, so the rules that depend on the release do not follow the
// machine running the tests. 10.14.0 gives the minor version 14 that permissionByRelease expects.
class FakeSystemVersion : public SystemVersion
{
public:
    QVersionNumber answer{10, 14, 0};
    QVersionNumber version() const override { return answer; }
};

// A desktop of one display, an application (pid 20) with a window of the given elements, a
// system-wide element focused on focusedPid's window.
struct Desktop
{
    FakeAccessibility ax;
    FakeDisplayList displays;
    FakeWorkspace workspace;
    // The parent links run from window to application, so a walk up from an element added below
    // passes the window first. The system-wide element stands apart and carries the focused
    // element that windowActivation changes.
    AccessibilityElement systemWide, application, window;

    Desktop()
    {
        // Tests begin with the permission granted; those about its absence set this back to false.
        ax.trusted = true;
        DisplayInfo display;
        display.geometry = QRect(0, 0, 1920, 1080);
        displays.list = {display};
        systemWide = ax.add({}, {{"AXRole", "AXSystemWide"}});
        ax.setSystemWide(systemWide);
        application = ax.add({}, {{"AXRole", "AXApplication"}});
        ax.setPid(application, 20);
        window = ax.add(application, {{"AXRole", "AXWindow"}, {"AXRoleDescription", "standard window"}});
        workspace.applications = {{20, "com.example.editor", "Editor", false, {}, {}}};
    }
    // An element of the window covering the rectangle; hit tests find it (first added wins).
    AccessibilityElement add(const QRect& area, const QString& role, const QStringList& actions = {"AXPress"},
                             const AccessibilityElement& parent = {})
    {
        // A null parent means the desktop's window. The texts follow from the arguments:
        // "AXButton" at x 100 gets the role description "button" and the title "AXButton100",
        // which keeps elements apart in log texts.
        const AccessibilityElement element =
            ax.add(parent.isNull() ? window : parent,
                   {{"AXRole", role}, {"AXRoleDescription", role.mid(2).toLower()}, {"AXPosition", QPointF(area.topLeft())},
                    {"AXSize", QSizeF(area.size())}, {"AXTitle", role + QString::number(area.x())}});
        ax.setActions(element, actions);
        // Because the first area added wins, a later element cannot cover an earlier one made
        // here. A test that needs a covered element adds it through ax.add, without an area.
        ax.setHit(area, element);
        return element;
    }
};

// What one search returns. ok and pointFound are separate answers: an element can be chosen
// without a point on it that can be clicked, so tests check both before they use the point.
struct Search
{
    bool ok = false;
    AccessibilityElement element;
    Vector2D point;
    bool pointFound = false;
};

QStringList theMessages;
// Collects texts for tests that must wait until a message has come. It replaces the usual handler
// while installed, so whoever installs it has to put the previous one back.
void recordMessage(QtMsgType, const QMessageLogContext&, const QString& text)
{
    theMessages.append(text);
}

Search search(const Vector2D& touch, double radius)
{
    Search result;
    result.ok = findNearestClickableUIElement(touch, radius, result.element, result.point, result.pointFound);
    return result;
}
}

class TestClickNearest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void theWindowOfASheetIsTheOuterWindow();
    void logTexts();
    void permissionByRelease_data();
    void permissionByRelease();
    void theDialogSignalOnlyAtOne_data();
    void theDialogSignalOnlyAtOne();
    void watchingThePermission();
    void windowActivation();
    void menuHoverTargets();

    void searchOffsetsByRing();
    void aTouchOnAButton();
    void aTouchOnATextField();
    void twoButtonsOnOneRing();
    void aNarrowButtonsStrip();
    void aTextAreaNearby();
    void timeLimitZero();
    void radiusZeroStillSearchesTheNeighbours();
    void clickabilityRules_data();
    void clickabilityRules();
    void withoutAccessibility();

private:
    // The guards below hold pointers into this desktop. It is declared before them and so outlives
    // them, also when cleanup has not run.
    std::unique_ptr<Desktop> theDesktop;
    std::unique_ptr<ScopedPlatformFake<Accessibility>> theAx;
    std::unique_ptr<ScopedPlatformFake<DisplayList>> theDisplays;
    std::unique_ptr<ScopedPlatformFake<Workspace>> theWorkspace;
    FakeSystemVersion theVersion;
    std::unique_ptr<ScopedPlatformFake<SystemVersion>> theVersionGuard;
};

void TestClickNearest::init()
{
    // Settings and cached preferences are both cleared, so that a value set by an earlier test,
    // such as the timeout of 0 in timeLimitZero, does not reach the next one.
    fakedriver::driver().reset();
    clearCaches();
    theDesktop = std::make_unique<Desktop>();
    theAx = std::make_unique<ScopedPlatformFake<Accessibility>>(&theDesktop->ax);
    theDisplays = std::make_unique<ScopedPlatformFake<DisplayList>>(&theDesktop->displays);
    theWorkspace = std::make_unique<ScopedPlatformFake<Workspace>>(&theDesktop->workspace);
    theVersionGuard = std::make_unique<ScopedPlatformFake<SystemVersion>>(&theVersion);
}

void TestClickNearest::cleanup()
{
    // Undoes init in reverse: the guards go while the fakes they point to still exist, and the
    // desktop that owns those fakes goes last.
    theVersionGuard.reset();
    theWorkspace.reset();
    theDisplays.reset();
    theAx.reset();
    theDesktop.reset();
}

void TestClickNearest::theWindowOfASheetIsTheOuterWindow()
{
    Desktop& d = *theDesktop;
    // The sheet has the role AXWindow too, so stopping at the first window above the button would
    // give the sheet. The search has to go on to the outermost one.
    const AccessibilityElement sheet = d.ax.add(d.window, {{"AXRole", "AXWindow"}});
    const AccessibilityElement button = d.add(QRect(10, 10, 50, 20), "AXButton", {"AXPress"}, sheet);
    QCOMPARE(copyUIElementWindow(button), d.window);
    QCOMPARE(copyUIElementWindow(d.window), d.window);
    // An AXWindow attribute leads there directly.
    const AccessibilityElement popup = d.ax.add(d.application, {{"AXRole", "AXMenu"}});
    // The popup hangs on the application, with no window among its parents. The attribute names
    // the sheet, and from there the way still leads on to the outer window.
    d.ax.setElementAttribute(popup, "AXWindow", sheet);
    QCOMPARE(copyUIElementWindow(popup), d.window);
    // An element without a role gives null, although its direct parent is a window.
    const AccessibilityElement roleless = d.ax.add(d.window, {});
    QVERIFY(copyUIElementWindow(roleless).isNull());
    QCOMPARE(copyAncestorUIElementWithRole(button, "AXApplication"), d.application);
    QVERIFY(copyAncestorUIElementWithRole(button, "AXSheet").isNull());
}

void TestClickNearest::logTexts()
{
    Desktop& d = *theDesktop;
    // 40 letters, a line break and 29 letters make 70 characters. The log text turns the break
    // into a space and keeps 60: 40 + 1 + 19, followed by three dots.
    const QString title = QString(40, 'a') + "\n" + QString(29, 'b');
    // Fractions are cut off, not rounded: 10.7 becomes 10 and 30.9 becomes 30 in the log text and
    // in the rectangle.
    const AccessibilityElement button = d.ax.add(d.window, {{"AXRoleDescription", "button"}, {"AXTitle", title},
                                                            {"AXPosition", QPointF(10.7, 20.2)}, {"AXSize", QSizeF(30.9, 15)}});
    QCOMPARE(uiElementLogText(button), "button, (10, 20) (30 x 15), " + QString(40, 'a') + " " + QString(19, 'b') + "...");
    // With no title the value is logged in its place, unchanged. Read through
    // uiElementStringAttribute, the same value loses the object replacement character U+FFFC at
    // its end but keeps the no-break space.
    const AccessibilityElement bare = d.ax.add(d.window, {{"AXValue", "42\u00a0\ufffc"}});
    QCOMPARE(uiElementLogText(bare), QString("no role, (0, 0) (0 x 0), 42\u00a0\ufffc"));
    QCOMPARE(uiElementStringAttribute(bare, "AXValue"), QString("42\u00a0"));
    QCOMPARE(uiElementLogText(AccessibilityElement()), QString("null pointer"));
    // QRect counts both corner points in: x 10 to 39 is 30 wide and y 20 to 34 is 15 high.
    QCOMPARE(uiElementRect(button), QRect(QPoint(10, 20), QPoint(39, 34)));
    // The button has a position and a size but was given no frame, and the answer is an empty
    // rectangle: the frame is not worked out from the other two.
    QCOMPARE(uiElementFrameRect(button), QRect(QPoint(0, 0), QPoint(-1, -1)));
}

void TestClickNearest::permissionByRelease_data()
{
    QTest::addColumn<bool>("trusted");
    QTest::addColumn<bool>("apiEnabled");
    QTest::addColumn<bool>("enabled");
    // From 10.9 the process's trust decides, whatever the old global switch says.
    QTest::newRow("trusted") << true << false << true;
    QTest::newRow("not trusted, switch on") << false << true << false;
}

void TestClickNearest::permissionByRelease()
{
    QFETCH(bool, trusted);
    QFETCH(bool, apiEnabled);
    QFETCH(bool, enabled);
    QCOMPARE(getOSXMinorVersionNumber(), 14);
    theDesktop->ax.trusted = trusted;
    theDesktop->ax.apiEnabled = apiEnabled;
    QCOMPARE(isAccessibilityEnabled(), enabled);
    // Asking for the state must not bring up the system's dialog. The request after it does so
    // exactly once, in the trusted row as well.
    QCOMPARE(theDesktop->ax.prompts(), 0);
    requestAccessibilityPermission();
    QCOMPARE(theDesktop->ax.prompts(), 1);
}

void TestClickNearest::theDialogSignalOnlyAtOne_data()
{
    QTest::addColumn<QString>("signal");
    QTest::addColumn<int>("prompts");
    QTest::addColumn<QString>("after");
    QTest::newRow("one asks and resets") << "1" << 1 << "0";
    QTest::newRow("two is left alone") << "2" << 0 << "2";
    QTest::newRow("unset") << QString() << 0 << QString();
}

void TestClickNearest::theDialogSignalOnlyAtOne()
{
    QFETCH(QString, signal);
    QFETCH(int, prompts);
    QFETCH(QString, after);
    fakedriver::setSetting(0, "gesture accessibility show dialog signal", signal);
    // Handling the signal asks for the permission at "1" and then writes "0", so the same signal
    // does not ask again. Other values stay as they were, as the row with "2" shows.
    handleAccessibilityDialogSignal();
    QCOMPARE(theDesktop->ax.prompts(), prompts);
    QString value;
    fakedriver::driver().getSetting(0, "gesture accessibility show dialog signal", value);
    QCOMPARE(value, after);

    // The one request after installation, once.
    QTest::ignoreMessage(QtWarningMsg, "Attempting to enable accessibility for one time after installation");
    // Two calls in a row add a single request. The count goes on from the signal's own: after the
    // signal "1" the total is 2, in the other rows it is 1.
    enableAccessibilityOnceAfterInstallation();
    enableAccessibilityOnceAfterInstallation();
    QCOMPARE(theDesktop->ax.prompts(), prompts + 1);
}

void TestClickNearest::watchingThePermission()
{
    theDesktop->ax.trusted = false;
    QTest::ignoreMessage(QtWarningMsg, "VORN Gestures does not have permission to use accessibility features");
    watchAccessibilityPermission(10);
    QString value;
    QVERIFY(fakedriver::driver().getSetting(0, "gesture accessibility disabled signal", value));
    QCOMPARE(value, QString("1"));
    // Five intervals of the 10 ms watch. One timer must still be there afterwards: it goes on
    // while the permission is missing, and the checks do not pile up further timers.
    QTest::qWait(50);
    QCOMPARE(QCoreApplication::instance()->findChildren<QTimer*>().size(), 1);
    QTest::ignoreMessage(QtWarningMsg, "Detected VORN Gestures now has permission to use accessibility features");
    theDesktop->ax.trusted = true;
    // The timer belongs to the application object and disappears once the permission is seen. The
    // signal for the missing permission then goes from "1" back to "0".
    QTRY_VERIFY(QCoreApplication::instance()->findChildren<QTimer*>().isEmpty());
    fakedriver::driver().getSetting(0, "gesture accessibility disabled signal", value);
    QCOMPARE(value, QString("0"));
}

void TestClickNearest::windowActivation()
{
    Desktop& d = *theDesktop;
    const AccessibilityElement button = d.add(QRect(100, 100, 50, 20), "AXButton");
    const AccessibilityElement other = d.ax.add({}, {{"AXRole", "AXApplication"}});
    d.ax.setPid(other, 30);
    // This window gets no hit area, so a lookup at (110, 110) finds the editor's button even while
    // the other application has the focus.
    const AccessibilityElement otherWindow = d.ax.add(other, {{"AXRole", "AXWindow"}});
    const AccessibilityElement field = d.ax.add(otherWindow, {{"AXRole", "AXTextField"}});
    d.workspace.applications.append({30, "com.example.other", "Other", true, {}, {}});

    // Already frontmost: nothing to do, no callback.
    d.ax.setElementAttribute(d.systemWide, "AXFocusedUIElement", button);
    int done = 0;
    QTest::ignoreMessage(QtDebugMsg, "Window already active");
    // False means that no activation was started. The callback is dropped and not run at once, so
    // a caller has to go on by itself; the check for 0 further down covers this call too.
    QVERIFY(!activateWindowUnderScreenPosition(110, 110, [&] { ++done; }));

    // Another application in front: the window's application is activated and the window raised;
    // the callback runs once its application has the focus.
    d.ax.setElementAttribute(d.systemWide, "AXFocusedUIElement", field);
    QVERIFY(activateWindowUnderScreenPosition(110, 110, [&] { ++done; }));
    QCOMPARE(d.workspace.requests(), QStringList{"activate 20"});
    QVERIFY(d.ax.performed().contains(QString("%1 AXRaise").arg(d.window.id)));
    // The call has returned true, but the focus is still in the other application. The callback
    // has to wait for the focus itself, not for the activation request having been sent.
    QTest::qWait(100);
    QCOMPARE(done, 0);
    d.ax.setElementAttribute(d.systemWide, "AXFocusedUIElement", button);
    QTRY_COMPARE(done, 1);

    // An application that never comes to the front: given up after the time-out.
    d.ax.setElementAttribute(d.systemWide, "AXFocusedUIElement", field);
    theMessages.clear();
    // The time-out is reported later from the event loop, so the test records messages and waits
    // for the text. The count then stays at 1: giving up does not run the callback.
    const QtMessageHandler previous = qInstallMessageHandler(recordMessage);
    QVERIFY(activateWindowUnderScreenPosition(110, 110, [&] { ++done; }, 200));
    QTRY_VERIFY(theMessages.contains("Error: window activation timer has timed out"));
    qInstallMessageHandler(previous);
    QCOMPARE(done, 1);

    QTest::ignoreMessage(QtDebugMsg, "Error: cannot activate window under gesture; unable to get UI element under gesture");
    QVERIFY(!activateWindowUnderScreenPosition(1000, 1000, [] {}));
    d.ax.trusted = false;
    // The point is the one that worked above; the missing permission alone makes the call refuse.
    QVERIFY(!activateWindowUnderScreenPosition(110, 110, [] {}));
}

void TestClickNearest::menuHoverTargets()
{
    Desktop& d = *theDesktop;
    d.workspace.applications[0].active = true;
    const AccessibilityElement bar = d.ax.add(d.application, {{"AXRole", "AXMenuBar"}});
    // These links lead from process 20 to its application element and on to the menu bar, whose
    // items show by AXSelected whether a menu is open.
    d.ax.setElementAttribute(d.application, "AXMenuBar", bar);
    d.ax.setApplication(20, d.application);
    const AccessibilityElement file = d.ax.add(bar, {{"AXRole", "AXMenuBarItem"}, {"AXSelected", false}});
    const AccessibilityElement edit = d.ax.add(bar, {{"AXRole", "AXMenuBarItem"}, {"AXSelected", false}});
    const AccessibilityElement item = d.ax.add(file, {{"AXRole", "AXMenuItem"}});
    QVERIFY(!isMenuHoverTarget(item));
    // The same item becomes a target once it has a menu below it: resting on it would open a
    // submenu, while a plain item has nothing to open.
    d.ax.add(item, {{"AXRole", "AXMenu"}});
    QVERIFY(isMenuHoverTarget(item));
    QVERIFY(!isMenuHoverTarget(edit)); // no menu open
    d.ax.setSettable(file, "AXSelected");
    QCOMPARE(d.ax.setAttributeValue(file, "AXSelected", true), int(Accessibility::Success));
    // With "file" selected a menu counts as open, and moving to a neighbour in the bar would
    // switch menus. Before that, "edit" was no target.
    QVERIFY(isMenuHoverTarget(edit));
}

void TestClickNearest::searchOffsetsByRing()
{
    // The limit is 7 times the square root of 2, the diagonal of one grid step. It takes in the
    // four straight neighbours (7 * 7 = 49) and the four diagonal ones (49 + 49 = 98). The centre
    // is not in the list, and a limit of 6.9 falls short of the first ring.
    const QList<Vector2D> offsets = searchOffsets(7, 9.899494936611665);
    QCOMPARE(offsets.size(), 8);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(offsets.at(i).lengthSquared(), 49.0);
    for (int i = 4; i < 8; ++i)
        QCOMPARE(offsets.at(i).lengthSquared(), 98.0);
    QCOMPARE(searchOffsets(7, 6.9).size(), 0);
    // A radius of 30 widened by one diagonal. Offsets must come nearest first, since the search
    // goes outwards ring by ring; equal distances may stand in either order.
    const QList<Vector2D> wider = searchOffsets(7, 30 + 9.899494936611665);
    QVERIFY(std::is_sorted(wider.begin(), wider.end(),
                           [](const Vector2D& a, const Vector2D& b) { return a.lengthSquared() < b.lengthSquared(); }));
    QVERIFY(std::all_of(wider.begin(), wider.end(), [](const Vector2D& v) { return v.length() <= 39.9 + 1e-9; }));
}

void TestClickNearest::aTouchOnAButton()
{
    const AccessibilityElement button = theDesktop->add(QRect(100, 100, 60, 24), "AXButton");
    QTest::ignoreMessage(QtDebugMsg, "= Clicked directly on a clickable UI element");
    Search inside = search({130, 110}, 30);
    QVERIFY(inside.ok);
    QCOMPARE(inside.element, button);
    QVERIFY(inside.pointFound);
    QCOMPARE(inside.point, (Vector2D{130, 110}));
    // On the button's edge, outside its inset: a point that hits it, inside the inset.
    Search edge = search({101, 101}, 30);
    QVERIFY(edge.ok && edge.pointFound);
    QCOMPARE(edge.element, button);
    QVERIFY(QRectF(106, 104, 48, 14).contains(edge.point.toPointF()));
}

void TestClickNearest::aTouchOnATextField()
{
    theDesktop->add(QRect(100, 100, 200, 24), "AXTextField");
    QTest::ignoreMessage(QtDebugMsg, "= Clicked on an element that needs regular clicks (like a text field)... not "
                                     "searching for nearest elements");
    QVERIFY(!search({150, 110}, 30).ok);
}

void TestClickNearest::twoButtonsOnOneRing()
{
    Desktop& d = *theDesktop;
    // Touch at (200, 200); both buttons first appear on the ring at distance 21, the right one's
    // edge 15 pixels away, the left one's 20.
    const AccessibilityElement left = d.add(QRect(140, 150, 41, 100), "AXButton");
    const AccessibilityElement right = d.add(QRect(215, 150, 40, 100), "AXButton");
    Search result = search({200, 200}, 30);
    QVERIFY(result.ok);
    QCOMPARE(result.element, right);
    QVERIFY(result.pointFound);
    // Equal reach (both hit at every step): the first in the list.
    const AccessibilityElement wide = d.add(QRect(0, 0, 1000, 50), "AXButton");
    const ClickCandidate c{wide, {100, 10}}, e{wide, {300, 10}};
    QCOMPARE(closestCandidate({c, e}, {200, 10}).hitPoint, (Vector2D{100, 10}));
    const ClickCandidate a{left, {179, 200}}, b{right, {221, 200}};
    QCOMPARE(closestCandidate({a, b}, {200, 200}).element, right);
    QCOMPARE(closestCandidate({b}, {200, 200}).element, right);
}

void TestClickNearest::aNarrowButtonsStrip()
{
    Desktop& d = *theDesktop;
    // x 300 to 310 with a strip of 5 pixels leaves 2.5 on both sides, hence 302.5 to 307.5. The
    // touch on the corner at x 300 has to be moved in.
    const AccessibilityElement narrow = d.add(QRect(300, 300, 10, 30), "AXButton");
    Vector2D point;
    QVERIFY(findClickPointInUIElement(narrow, {300, 300}, point));
    // A 5-pixel strip centred in the 10 pixels.
    QVERIFY2(point.x >= 302.5 && point.x <= 307.5, qPrintable(QString::number(point.x)));
    // Covered everywhere by another element: no point.
    const AccessibilityElement covered = d.ax.add(d.window, {{"AXRole", "AXButton"}, {"AXPosition", QPointF(600, 600)},
                                                             {"AXSize", QSizeF(30, 30)}});
    d.add(QRect(590, 590, 60, 60), "AXImage", {});
    QVERIFY(!findClickPointInUIElement(covered, {601, 601}, point));
}

void TestClickNearest::aTextAreaNearby()
{
    Desktop& d = *theDesktop;
    const AccessibilityElement area = d.add(QRect(400, 400, 100, 100), "AXTextArea");
    QTest::ignoreMessage(QtDebugMsg, "= Clicked near an element that needs normal clicks (like a text field)... not "
                                     "clicking nearest element");
    // The touch is 10 pixels left of the area. Unlike a touch directly on a text field, the search
    // succeeds, but the click point stays the touch, so nothing is pulled into the text.
    Search result = search({390, 420}, 30);
    QVERIFY(result.ok && result.pointFound);
    QCOMPARE(result.element, area);
    QCOMPARE(result.point, (Vector2D{390, 420}));
}

void TestClickNearest::timeLimitZero()
{
    Desktop& d = *theDesktop;
    // Zero is a real limit, not a way to switch the limit off.
    fakedriver::setSetting(0, "gesture click nearest timeout", "0");
    d.add(QRect(300, 300, 40, 40), "AXButton");
    // The search gives up as soon as a whole millisecond has passed since it began.
    QTest::ignoreMessage(QtWarningMsg,
                         "Warning: search for nearest clickable UI element took too long. Will simply click under touch.");
    // Far from the button: the rings run until the time limit.
    QVERIFY(!search({250, 250}, 2000).ok);
}

void TestClickNearest::radiusZeroStillSearchesTheNeighbours()
{
    Desktop& d = *theDesktop;
    // The left edge is 7 pixels from the touch, exactly one grid step: the first ring's point
    // (507, 510) hits it even though the radius is 0.
    const AccessibilityElement button = d.add(QRect(507, 500, 20, 20), "AXButton");
    Search result = search({500, 510}, 0);
    QVERIFY(result.ok);
    QCOMPARE(result.element, button);
    const int probes = d.ax.hitTests.size();
    d.ax.hitTests.clear();
    QVERIFY(!search({800, 800}, 0).ok);
    QCOMPARE(d.ax.hitTests.size(), 9); // the touch and its eight neighbours
    QVERIFY(probes > 1);
}

void TestClickNearest::clickabilityRules_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("inWebArea");
    QTest::addColumn<bool>("clickable");
    QTest::newRow("a pressable button") << "AXButton" << QStringList{"AXPress"} << true << false << true;
    QTest::newRow("an openable icon") << "AXImage" << QStringList{"AXOpen"} << true << false << true;
    QTest::newRow("no actions") << "AXImage" << QStringList{} << true << false << false;
    QTest::newRow("disabled") << "AXButton" << QStringList{"AXPress"} << false << false << false;
    // The role decides before the action here: a group that offers AXPress is still not clickable,
    // because it merely holds other elements.
    QTest::newRow("a group") << "AXGroup" << QStringList{"AXPress"} << true << false << false;
    // Neither an action nor the enabled state is needed for a text field. It has to count as
    // clickable so that the search stops at it and leaves the click alone.
    QTest::newRow("a text field") << "AXTextField" << QStringList{} << false << false << true;
    // Inside a web area a link counts without offering an action, while static text does not count
    // even when it can be pressed.
    QTest::newRow("a link in a web area") << "AXLink" << QStringList{} << true << true << true;
    QTest::newRow("static text in a web area, pressable") << "AXStaticText" << QStringList{"AXPress"} << true << true
                                                          << false;
}

void TestClickNearest::clickabilityRules()
{
    QFETCH(QString, role);
    QFETCH(QStringList, actions);
    QFETCH(bool, enabled);
    QFETCH(bool, inWebArea);
    QFETCH(bool, clickable);
    Desktop& d = *theDesktop;
    AccessibilityElement parent = d.window;
    if (inWebArea)
        parent = d.ax.add(d.window, {{"AXRole", "AXWebArea"}});
    const AccessibilityElement element = d.ax.add(parent, {{"AXRole", role}, {"AXEnabled", enabled},
                                                           {"AXSize", QSizeF(20, 20)}, {"AXPosition", QPointF(0, 0)}});
    d.ax.setActions(element, actions);
    QCOMPARE(isUIElementClickable(element), clickable);
}

void TestClickNearest::withoutAccessibility()
{
    Desktop& d = *theDesktop;
    d.add(QRect(100, 100, 60, 24), "AXButton");
    d.ax.trusted = false;
    QTest::ignoreMessage(QtDebugMsg, "Cannot click nearby UI elements if accessibility is disabled.");
    QVERIFY(!search({130, 110}, 30).ok);
    // No hit test was made at all: the permission is checked before the first lookup, not after a
    // failed one.
    QVERIFY(d.ax.hitTests.isEmpty());
    QVERIFY(!uiElementSupportsPress(d.window));
}

// The fakes need no window system, so a QCoreApplication is enough. It still has to exist, because
// the permission timer is its child and the waits run its event loop.
QTEST_GUILESS_MAIN(TestClickNearest)
#include "tst_clicknearest.moc"
