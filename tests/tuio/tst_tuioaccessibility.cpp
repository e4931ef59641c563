// The TUIO app's accessibility layer on a fake element tree: element reads and descriptions, tree
// walks that end on trees whose links lead back, the search under a point, kinds and climbs,
// window actions, attribute values and error texts, the trust checks and the element handle.
// Every walk gives back what it copied.

#include "messagelog.h"
#include "platformfakes.h"

#include "vorn-tuio/accessibility/accessibilitytrust.h"
#include "vorn-tuio/accessibility/axelementhandle.h"
#include "vorn-tuio/accessibility/uielementattributes.h"
#include "vorn-tuio/accessibility/uielementqueries.h"
#include "vorn-tuio/accessibility/uielementsearch.h"
#include "vorn-tuio/tuiosystem.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QtTest>

using namespace vorntuio;

namespace {

// Leaves AXTitle out altogether when no title is given, so such an element lacks the attribute
// instead of having an empty one.
QVariantMap frame(const QString& role, const QRectF& rect, const QString& title = QString())
{
    QVariantMap values{{"AXRole", role}, {"AXPosition", rect.topLeft()}, {"AXSize", rect.size()}};
    if (!title.isEmpty())
        values.insert("AXTitle", title);
    return values;
}

// An application (pid 42) with a window at (100, 100) 400 x 300 holding a group whose frame lies
// elsewhere, with an OK button at (150, 150) 50 x 20 in it; a second, empty window at the same
// place listed after it, with a text at (400, 300).
struct Tree
{
    // The order of these members matters: they are destroyed in reverse, so both guards go before
    // the fakes they point to.
    FakeAccessibility ax;
    FakeWorkspace workspace;
    ScopedPlatformFake<Accessibility> axGuard{&ax};
    ScopedPlatformFake<Workspace> workspaceGuard{&workspace};
    AccessibilityElement systemWide, application, window, group, button, otherWindow;

    // Parents are added before their children because add() takes the parent's element. The
    // process id ties the tree together: 42 leads from the application element to the workspace
    // entry with its bundle identifier and executable path.
    Tree()
    {
        systemWide = ax.add({}, {{"AXRole", "AXSystemWide"}});
        ax.setSystemWide(systemWide);
        application = ax.add({}, {{"AXRole", "AXApplication"}, {"AXTitle", "Preview"}});
        ax.setPid(application, 42);
        ax.setApplication(42, application);
        window = ax.add(application, frame("AXWindow", QRectF(100, 100, 400, 300), "Doc"));
        // The frame is far outside the window on purpose: a search that skipped containers not
        // covering the point would never reach the button inside.
        group = ax.add(window, frame("AXGroup", QRectF(900, 900, 10, 10)));
        button = ax.add(group, frame("AXButton", QRectF(150, 150, 50, 20), "OK"));
        // Has the same frame as the first window, so a point in one is in both, and only what the
        // windows hold tells them apart.
        otherWindow = ax.add(application, frame("AXWindow", QRectF(100, 100, 400, 300), "Other"));
        ax.add(otherWindow, frame("AXStaticText", QRectF(400, 300, 10, 10)));
        ax.setActions(button, {"AXPress"});
        RunningApplication preview;
        preview.pid = 42;
        preview.bundleIdentifier = "com.apple.Preview";
        preview.executablePath = "/Applications/Preview.app/Contents/MacOS/Preview";
        workspace.applications = {preview};
    }
    // The button's group lists the window among its children and the window's parent is the
    // button: child lists and the parent chain both lead back.
    void makeCyclic()
    {
        ax.link(group, window);
        ax.setParent(window, button);
    }
};

// A column of the current row (for columns used once).
template <class T>
const T& fetched(const char* name)
{
    // T must be exactly the column's type, since the value is reached through an untyped pointer.
    // The reference points into the current row's data and is good only while that row runs.
    return *static_cast<T*>(QTest::qData(name, qMetaTypeId<T>()));
}

// Turns every element down so that a search has to visit all it can reach, and counts the visits
// in the int that context points to.
bool never(const AccessibilityElement&, void* context)
{
    ++*static_cast<int*>(context);
    return false;
}

} // namespace

// Each test builds its own Tree. Elements returned by the copy… functions are owned by the caller
// and must go back through releaseUIElement() or a UIElementRef; the closing checks that
// outstanding() is 0 catch a missed release in the test as well as in the code under test.
class TuioAccessibilityTest : public QObject
{
    Q_OBJECT

private slots:
    // The version is remembered after the first trust check, so without this a test would get the
    // answer cached by the one before.
    void init() { forgetAccessibilityVersion(); }
    // Runs after failed tests too, so a version number set by checksTrust() or versionIsReadOnce()
    // does not leak into later tests.
    void cleanup()
    {
        setOSXMinorVersionNumber(kHostOSXMinorVersion);
        forgetAccessibilityVersion();
    }

    void describesElements_data()
    {
        QTest::addColumn<QVariantMap>("values");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("titleAndRole");
        // One character over the 60 that a description keeps, so the cut is tested at its edge.
        const QString title61 = QString(61, QLatin1Char('x'));
        // Coordinates lose their fraction instead of being rounded: 10.7 becomes 10 and 30.9
        // becomes 30.
        QTest::newRow("button") << QVariantMap{{"AXRole", "AXButton"}, {"AXTitle", "OK"}, {"AXRoleDescription", "button"},
                                               {"AXPosition", QPointF(10.7, 20.2)}, {"AXSize", QSizeF(30.9, 5)}}
                                << "button, (10, 20) (30 x 5), OK pid:42" << "AXButton: 'OK'";
        // Only the description shortens the title; the title-and-role text keeps all 61
        // characters. "no role" appears although AXRole is set, because the description shows
        // AXRoleDescription.
        QTest::newRow("long title cut") << QVariantMap{{"AXRole", "AXButton"}, {"AXTitle", title61}}
                                        << "no role, (0, 0) (0 x 0), " + title61.left(60) + "... pid:42"
                                        << "AXButton: '" + title61 + "'";
        // With no title the value serves as the name, its line feed turned into a space. The
        // title-and-role text does not fall back on the value and shows the role alone.
        QTest::newRow("line feed, value as name")
            << QVariantMap{{"AXRole", "AXTextField"}, {"AXValue", "a\nb"}} << "no role, (0, 0) (0 x 0), a b pid:42"
            << "AXTextField";
        // The character U+FFFC in the middle of the role is taken out, which leaves "AXGroup".
        QTest::newRow("no name, object marker dropped")
            << QVariantMap{{"AXRole", QString("AX") + QChar(0xfffc) + "Group"}} << "no role, (0, 0) (0 x 0), no name pid:42"
            << "AXGroup";
    }
    void describesElements()
    {
        QFETCH(QVariantMap, values);
        Tree tree;
        // Placed under the application, which is where the "pid:42" in the expected texts comes
        // from.
        const AccessibilityElement element = tree.ax.add(tree.application, values);
        QCOMPARE(uiElementDescription(element), fetched<QString>("description"));
        QCOMPARE(uiElementTitleAndRole(element), fetched<QString>("titleAndRole"));
        QCOMPARE(uiElementDescription(AccessibilityElement()), QString("NULL AXUIElementRef"));
    }

    void readsFramesAndApplications()
    {
        Tree tree;
        // This QRect constructor takes the last pixel inside, not the one after: 150 + 50 - 1 =
        // 199 and 150 + 20 - 1 = 169.
        QCOMPARE(uiElementFrameRect(tree.button), QRect(QPoint(150, 150), QPoint(199, 169)));
        // The application has no position or size, which reads as an empty rectangle at the
        // origin. Its last pixel is then (-1, -1), and isNull() is true.
        QCOMPARE(uiElementFrameRect(tree.application), QRect(QPoint(0, 0), QPoint(-1, -1)));
        QVERIFY(uiElementFrameRect(tree.application).isNull());
        QCOMPARE(uiElementPosition(tree.application), QPoint(0, 0));
        // The button has no such data itself: its process id leads to the workspace entry, whose
        // identifier and last path component are expected.
        QCOMPARE(uiElementBundleIdentifier(tree.button), QString("com.apple.Preview"));
        QCOMPARE(uiElementExecutableName(tree.button), QString("Preview"));
        QVERIFY(uiElementIsApplication(tree.application));
        QCOMPARE(uiElementChildCount(tree.application), 2);
        QCOMPARE(tree.ax.outstanding(), 0);
    }

    // The index counts only elements with the wanted role. The list is button, group, button, so
    // index 1 means list position 2, and index 2 finds nothing.
    void picksFromArrays_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("expected"); // position in the list, -1 none
        QTest::newRow("negative") << -1 << -1;
        QTest::newRow("first") << 0 << 0;
        QTest::newRow("second skips the other role") << 1 << 2;
        QTest::newRow("beyond the matches") << 2 << -1;
    }
    void picksFromArrays()
    {
        QFETCH(int, index);
        QFETCH(int, expected);
        Tree tree;
        const QList<AccessibilityElement> list{tree.ax.add({}, {{"AXRole", "AXButton"}}),
                                               tree.ax.add({}, {{"AXRole", "AXGroup"}, {"AXTitle", "G"}}),
                                               tree.ax.add({}, {{"AXRole", "AXButton"}, {"AXTitle", "G"}})};
        QCOMPARE(uiElementWithRoleInArray(list, "AXButton", index),
                 expected < 0 ? AccessibilityElement() : list.at(expected));
        QCOMPARE(uiElementWithRoleInArray({}, "AXButton", 0), AccessibilityElement());
        // The group and the second button are both titled "G"; the first in the list wins.
        QCOMPARE(uiElementWithTitleInArray(list, "G"), list.at(1));
        QCOMPARE(tree.ax.outstanding(), 0);
    }

    // Covers the walks up to a root, with and without checking that each parent lists the child,
    // and the walks down and along the path from the application.
    void walksTheTree()
    {
        Tree tree;
        const AccessibilityElement lone = tree.ax.add({}, {{"AXRole", "AXButton"}});
        AccessibilityElement root = copyUIElementRoot(lone);
        QCOMPARE(root, lone);
        // An element without a parent is its own root, yet it is still handed out with a retain,
        // so callers can release the result in every case.
        QCOMPARE(tree.ax.retains(lone), 1);
        releaseUIElement(root);
        root = copyUIElementRoot(tree.button);
        QCOMPARE(root, tree.application);
        releaseUIElement(root);
        QVERIFY(uiElementIsDetached(lone));
        QVERIFY(!uiElementIsDetached(tree.button));
        QVERIFY(uiElementIsAncestorOrSelf(tree.window, tree.button));
        QVERIFY(!uiElementIsAncestorOrSelf(tree.otherWindow, tree.button));
        QVERIFY(uiElementSubtreeContains(tree.application, tree.button));
        // The subtree does not include its own root, unlike uiElementIsAncestorOrSelf(), which
        // counts the element itself.
        QVERIFY(!uiElementSubtreeContains(tree.application, tree.application));
        QVERIFY(uiElementIsAttached(tree.button));

        // A parent that does not list its child: not verified, and the child counts as detached.
        const AccessibilityElement stray = tree.ax.add({}, {{"AXRole", "AXButton"}});
        tree.ax.setParent(stray, tree.window);
        QCOMPARE(copyVerifiedUIElementParent(stray), AccessibilityElement());
        root = copyVerifiedUIElementRoot(stray);
        QCOMPARE(root, stray);
        releaseUIElement(root);
        QVERIFY(!uiElementIsAttached(stray));

        QList<AccessibilityElement> path;
        // The application's own path is empty, but this is a success. Only the result, not an
        // empty list, tells that there is no path.
        QVERIFY(uiElementPathFromApplication(tree.application, path));
        QVERIFY(path.isEmpty());
        QVERIFY(uiElementPathFromApplication(tree.button, path));
        // Runs from the application down and stops before the element asked about. Each entry was
        // retained for the caller, hence the releases that follow.
        QCOMPARE(path, (QList<AccessibilityElement>{tree.application, tree.window, tree.group}));
        for (const AccessibilityElement& element : path)
            releaseUIElement(element);
        // The stray's parent link is not confirmed by the window, so no path exists. Nothing is
        // released after this call, so a failed walk must have released its own copies.
        QVERIFY(!uiElementPathFromApplication(stray, path));

        MessageLog log;
        QVERIFY(logUIElementPath(tree.button, tree.application));
        const QStringList lines = log.messages();
        // One line per element from the button up: button, group, window, application.
        QCOMPARE(lines.size(), 4);
        QVERIFY(lines.first().startsWith("no role, (150, 150) (50 x 20), OK"));
        QVERIFY(lines.last().contains("Preview pid:42"));
        QCOMPARE(tree.ax.outstanding(), 0);
    }

    // The climb goes on past a window as long as there are parents, so a nested window yields the
    // one outside it.
    void climbsToTheWindow()
    {
        Tree tree;
        AccessibilityElement window = copyUIElementWindow(tree.button);
        QCOMPARE(window, tree.window);
        releaseUIElement(window);
        // A sheet's window is the one that holds it.
        const AccessibilityElement sheet = tree.ax.add(tree.window, {{"AXRole", "AXWindow"}});
        const AccessibilityElement field = tree.ax.add(sheet, {{"AXRole", "AXTextField"}});
        window = copyUIElementWindow(field);
        QCOMPARE(window, tree.window);
        releaseUIElement(window);
        // AXWindow is followed before AXParent.
        const AccessibilityElement floating = tree.ax.add(tree.application, {{"AXRole", "AXButton"}});
        tree.ax.setElementAttribute(floating, "AXWindow", tree.otherWindow);
        window = copyUIElementWindow(floating);
        QCOMPARE(window, tree.otherWindow);
        releaseUIElement(window);
        // A role that cannot be read on the way gives none, even after a window was met.
        const AccessibilityElement roleless = tree.ax.add({}, {});
        const AccessibilityElement inner = tree.ax.add(roleless, {{"AXRole", "AXWindow"}});
        QCOMPARE(copyUIElementWindow(inner), AccessibilityElement());
        // Starts the climb with a window already in hand; the unreadable role discards that one
        // too.
        QCOMPARE(copyUIElementWindowFrom(roleless, tree.window), AccessibilityElement());

        tree.ax.setElementAttribute(tree.systemWide, "AXFocusedUIElement", tree.button);
        // The focused element is the button, not a window, so the check has to climb from it
        // before comparing.
        QVERIFY(uiElementIsFocusedWindow(tree.window));
        QVERIFY(!uiElementIsFocusedWindow(tree.otherWindow));
        QCOMPARE(tree.ax.outstanding(), 0);
    }

    // A walk without a guard against loops would hang here, so for several calls the point is that
    // they return at all.
    void cyclicTreeEnds()
    {
        Tree tree;
        int tested = 0;
        QCOMPARE(copyUIElementMatching(tree.button, never, &tested), AccessibilityElement());
        // Counts the undamaged tree: application, two windows, group, button and text. Starting at
        // the button, the search has to go up as well as down to reach all six.
        QCOMPARE(tested, 6);
        tree.makeCyclic();
        const AccessibilityElement missing = tree.ax.add({}, {{"AXRole", "AXButton"}});
        QVERIFY(!uiElementSubtreeContains(tree.application, missing));
        // The window's parent is now the button, which does not hold it.
        QVERIFY(!uiElementIsAttached(tree.button));
        // Both elements lie on the loop, so the check asks only that they get the same answer, not
        // which one.
        QVERIFY(uiElementIsAttached(tree.group) == uiElementIsAttached(tree.window));
        QVERIFY(!uiElementIsAncestorOrSelf(missing, tree.button));
        QList<AccessibilityElement> path;
        QVERIFY(!uiElementPathFromApplication(missing, path));
        QVERIFY(!logUIElementPath(missing, tree.application));
        // A loop has no true root, so the result is not checked, only that the walk ends and its
        // copy can be released.
        releaseUIElement(copyUIElementRoot(tree.button));
        releaseUIElement(copyVerifiedUIElementRoot(tree.button));
        QCOMPARE(copyUIElementWindow(tree.group), tree.window);
        // Releases the copy returned by the call above; it is the same element as tree.window, so
        // either name serves.
        releaseUIElement(tree.window);
        QCOMPARE(copyUIElementAtPositionBySearchingApplication(tree.application, QPoint(700, 700)),
                 AccessibilityElement());
        QCOMPARE(copyUIElementOrAncestorOfKind(tree.button, "menu item"), AccessibilityElement());
        // Up from the group the loop leads to the button, which has an action.
        QCOMPARE(copyActionableUIElementOrAncestor(tree.group), tree.button);
        releaseUIElement(tree.button);
        // With the action gone nothing on the loop qualifies, and the climb has to notice that it
        // is back where it began.
        tree.ax.setActions(tree.button, {});
        QCOMPARE(copyActionableUIElementOrAncestor(tree.group), AccessibilityElement());

        // Each element reachable through children and parents is tested once: here the window's
        // parent leads back to the button, so the application is out of reach.
        tested = 0;
        QCOMPARE(copyUIElementMatching(tree.button, never, &tested), AccessibilityElement());
        // The three are the button, its group and the window.
        QCOMPARE(tested, 3);
        QCOMPARE(tree.ax.outstanding(), 0);
    }

    void findsTheElementUnderAPoint_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<QString>("found"); // title, empty for none
        QTest::newRow("leaf in a container whose frame is elsewhere") << QPoint(150, 150) << "OK";
        QTest::newRow("leaf's last column") << QPoint(199, 169) << "OK";
        // The point is outside the button but inside both windows, which have titles. An empty
        // result therefore shows that a container is not returned in place of a leaf.
        QTest::newRow("one column right") << QPoint(200, 169) << "";
        QTest::newRow("outside the windows") << QPoint(50, 50) << "";
    }
    void findsTheElementUnderAPoint()
    {
        QFETCH(QPoint, point);
        QFETCH(QString, found);
        Tree tree;
        // No direct hit is set up, only the owner of the window at the point. The lookup therefore
        // has to go from process 42 to its application and search that tree.
        tree.ax.setWindowOwner(QRect(0, 0, 2000, 2000), 42);
        UIElementRef element(copyUIElementAtPosition(point));
        QCOMPARE(uiElementTitle(element.get()), found);
        // The reference would otherwise hold its element until the end of the test, after the
        // count of outstanding copies is taken.
        element.reset(AccessibilityElement());
        QCOMPARE(tree.ax.outstanding(), 0);
    }

    void searchSkipsEmptyWindowsAndItsOwnProcess()
    {
        Tree tree;
        // A window of no size is skipped even at its origin; the leaf behind it is found.
        const AccessibilityElement app = tree.ax.add({}, {{"AXRole", "AXApplication"}});
        const AccessibilityElement empty = tree.ax.add(app, frame("AXWindow", QRectF(10, 10, 0, 0)));
        // Lies under the point and comes first in the tree, so it would be returned if the empty
        // window were searched.
        tree.ax.add(empty, frame("AXButton", QRectF(10, 10, 5, 5), "hidden"));
        const AccessibilityElement behind = tree.ax.add(app, frame("AXWindow", QRectF(0, 0, 50, 50)));
        tree.ax.add(behind, frame("AXButton", QRectF(10, 10, 5, 5), "shown"));
        UIElementRef hit(copyUIElementAtPositionBySearchingApplication(app, QPoint(10, 10)));
        QCOMPARE(uiElementTitle(hit.get()), QString("shown"));

        // Over a window of this process, with no hit from the system, nothing is searched.
        const qint64 self = QCoreApplication::applicationPid();
        // The tree registered for this process has a button at the point asked about, so a search
        // would find it and the test would notice.
        tree.ax.setApplication(self, tree.application);
        tree.ax.setWindowOwner(QRect(0, 0, 2000, 2000), self);
        // Forgets the reads made by the search above, so that the list covers only the next call.
        tree.ax.roleReads.clear();
        QCOMPARE(copyUIElementAtPosition(QPoint(150, 150)), AccessibilityElement());
        QVERIFY(tree.ax.roleReads.isEmpty());
        hit.reset(AccessibilityElement());
        QCOMPARE(tree.ax.outstanding(), 0);
    }

    void classifiesKinds_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("isKind");
        QTest::addColumn<bool>("logged");
        QTest::newRow("window") << "AXWindow" << QStringList() << "window" << true << false;
        // Kinds are matched by exact spelling: "Window" is an unknown kind, so the answer is false
        // and a message is logged.
        QTest::newRow("Window") << "AXWindow" << QStringList() << "Window" << false << true;
        QTest::newRow("menu item") << "AXMenuItem" << QStringList{"AXPress"} << "menu item" << true << false;
        // The kind is known, so there is no message, but the role alone is not enough: a menu item
        // must also offer AXPress.
        QTest::newRow("menu item without press") << "AXMenuItem" << QStringList{"AXPick"} << "menu item" << false << false;
    }
    void classifiesKinds()
    {
        QFETCH(QString, role);
        QFETCH(QStringList, actions);
        QFETCH(QString, kind);
        Tree tree;
        const AccessibilityElement element = tree.ax.add(tree.window, {{"AXRole", role}});
        tree.ax.setActions(element, actions);
        MessageLog log;
        QCOMPARE(uiElementIsOfKind(element, kind), fetched<bool>("isKind"));
        // Compares "logged exactly once" with the expected flag, so a message logged twice fails a
        // row that expects one.
        QCOMPARE(log.count("Cannot check if UI element is unsupported type: " + kind) == 1, fetched<bool>("logged"));
    }

    void climbsToKindsAndActions()
    {
        Tree tree;
        const AccessibilityElement item = tree.ax.add(tree.window, {{"AXRole", "AXMenuItem"}});
        tree.ax.setActions(item, {"AXPress"});
        const AccessibilityElement label = tree.ax.add(item, {{"AXRole", "AXStaticText"}});
        UIElementRef found(copyUIElementOrAncestorOfKind(label, "menu item"));
        QCOMPARE(found.get(), item);
        // Passes over the menu item, which is nearer but of another kind.
        found.reset(copyUIElementOrAncestorOfKind(label, "window"));
        QCOMPARE(found.get(), tree.window);
        found.reset(copyActionableUIElementOrAncestor(label));
        QCOMPARE(found.get(), item);
        found.reset(copyActionableUIElementOrAncestor(tree.group));
        // The climb only goes up: the button below the group has an action, but the group, window
        // and application have none.
        QVERIFY(found.isNull());
        tree.ax.setHit(QRect(0, 0, 10, 10), label);
        // The hit is the label, so the result shows that the kind is looked for among the
        // ancestors of what lies at the point.
        found.reset(copyUIElementOfKindAtPosition(QPoint(5, 5), "menu item"));
        QCOMPARE(found.get(), item);
        found.reset(AccessibilityElement());
        QCOMPARE(tree.ax.outstanding(), 0);
    }

    void comparesApplicationsAndWindows()
    {
        Tree tree;
        const AccessibilityElement orphan = tree.ax.add({}, {{"AXRole", "AXButton"}});
        QCOMPARE(UIElementsAreInSameWindow(tree.button, tree.group), int(SameWindow));
        QCOMPARE(UIElementsAreInSameWindow(tree.button, tree.otherWindow), int(DifferentWindows));
        // The orphan has no window to compare, which is reported as unknown and not as a different
        // window.
        QCOMPARE(UIElementsAreInSameWindow(orphan, tree.button), int(WindowUnknown));
        QVERIFY(UIElementsAreFromSameApplication(tree.button, tree.otherWindow));
        MessageLog log;
        QVERIFY(!UIElementsAreFromSameApplication(tree.button, orphan));
        QCOMPARE(log.count("Unexpected error in UIElementsAreFromSameApplication(): UI element has no application!"), 1);
        // The orphan belongs to no application, so its description falls back to pid 0. The
        // message names the element at fault and not the button.
        QCOMPARE(log.count("Degenerate UI element: no role, (0, 0) (0 x 0), no name pid:0"), 1);
        QCOMPARE(tree.ax.outstanding(), 0);
    }

    void pressesTitleBarButtons()
    {
        Tree tree;
        const AccessibilityElement close = tree.ax.add(tree.window, {{"AXRole", "AXButton"}, {"AXSubrole", "AXCloseButton"}});
        const AccessibilityElement zoom = tree.ax.add({}, {{"AXRole", "AXButton"}});
        tree.ax.setElementAttribute(tree.window, "AXZoomButton", zoom);
        tree.ax.setSettable(tree.otherWindow, "AXMinimized");
        MessageLog log;
        // The zoom button is not a child of the window; it can be reached only through the
        // window's AXZoomButton attribute.
        pressWindowTitleBarButton(tree.window, "AXZoomButton", "AXZoomButton");
        // Here the window has no such attribute, and the button is found among the children by its
        // subrole.
        pressWindowTitleBarButton(tree.window, "AXCloseButton", "AXCloseButton");
        // There is no button at all, so the attribute given as fourth argument is set directly,
        // which works because it was made settable.
        pressWindowTitleBarButton(tree.otherWindow, "AXMinimizeButton", "AXMinimizeButton", "AXMinimized", true);
        // This call and the next both fail: the window has neither button, this one names no
        // attribute to set, and the next names one that was not made settable.
        pressWindowTitleBarButton(tree.otherWindow, "AXMinimizeButton", "AXMinimizeButton");
        pressWindowTitleBarButton(tree.otherWindow, "AXFullScreenButton", "AXFullScreenButton", "AXFullScreen", true);
        // Holds the three successful calls in order; the two failures must leave no entry, only
        // the messages checked below.
        QCOMPARE(tree.ax.performed(),
                 (QStringList{QString("%1 AXPress").arg(zoom.id), QString("%1 AXPress").arg(close.id),
                              QString("%1 AXMinimized=true").arg(tree.otherWindow.id)}));
        QCOMPARE(log.count("Could not trigger window action! Unable to get title bar button."), 1);
        QCOMPARE(log.count("Could not trigger window action! Error code: -25204"), 1);
        QCOMPARE(tree.ax.outstanding(), 0);
    }

    // Goes through the conditions in the order in which they stop the action: no trust, no focused
    // element, then a focused button whose window is acted on.
    void actsOnTheFocusedWindow()
    {
        Tree tree;
        MessageLog log;
        performFocusedWindowAction("AXCloseButton", "AXCloseButton");
        QCOMPARE(log.count("Error: Cannot perform window action if Accessibility is disabled."), 1);
        tree.ax.trusted = true;
        performFocusedWindowAction("AXCloseButton", "AXCloseButton");
        // With trust given, the system-wide element still has no focused element, and reading the
        // absent attribute gives -25205.
        QCOMPARE(log.count("Could not get focused UI element. Error code: -25205"), 1);
        tree.ax.setElementAttribute(tree.systemWide, "AXFocusedUIElement", tree.button);
        const AccessibilityElement close = tree.ax.add(tree.window, {{"AXRole", "AXButton"}, {"AXSubrole", "AXCloseButton"}});
        performFocusedWindowAction("AXCloseButton", "AXCloseButton");
        tree.ax.setSettable(tree.window, "AXMinimized");
        performFocusedWindowAction("AXMinimizeButton", "AXMinimizeButton", "AXMinimized", true);
        // The window has no zoom button and no attribute is offered instead, so this adds an error
        // to the log and nothing to the performed actions.
        performFocusedWindowAction("AXZoomButton", "AXZoomButton");
        QCOMPARE(tree.ax.performed(), (QStringList{QString("%1 AXPress").arg(close.id),
                                                  QString("%1 AXMinimized=true").arg(tree.window.id)}));
        QCOMPARE(log.count("Could not trigger window action! Error code: -25205"), 1);
        tree.ax.setSettable(tree.application, "AXFrontmost");
        bringUIElementApplicationToFront(tree.button);
        // The attribute is set on the application that the button belongs to, not on the button or
        // its window.
        QCOMPARE(tree.ax.performed().last(), QString("%1 AXFrontmost=true").arg(tree.application.id));
        QCOMPARE(tree.ax.outstanding(), 0);
    }

    void convertsAttributeValues_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QVariant>("converted");
        QTest::addColumn<QStringList>("logged");
        QTest::newRow("string") << QVariant("text") << QVariant("text") << QStringList();
        // Integers widen to 64 bits and floats, below, to double; 0.25 is exact in both types, so
        // the comparison needs no tolerance.
        QTest::newRow("integer") << QVariant(7) << QVariant(qlonglong(7)) << QStringList();
        QTest::newRow("double") << QVariant(1.5) << QVariant(1.5) << QStringList();
        QTest::newRow("float") << QVariant(float(0.25)) << QVariant(0.25) << QStringList();
        // A boolean comes back as the integer 1, not as a bool.
        QTest::newRow("boolean") << QVariant(true) << QVariant(1) << QStringList();
        QTest::newRow("strings") << QVariant(QVariantList{"a", "b"}) << QVariant(QStringList{"a", "b"}) << QStringList();
        // An empty array has no element that is not a string, so it counts as a list of strings
        // and is not an error.
        QTest::newRow("empty array") << QVariant(QVariantList()) << QVariant(QStringList()) << QStringList();
        // One element that is not a string spoils the whole array: the result is an invalid value,
        // not the strings that were there.
        QTest::newRow("mixed array") << QVariant(QVariantList{"a", 1}) << QVariant()
                                     << QStringList{"Note: Tried to get UI element attribute value of an array "
                                                    "containing non-strings"};
        // A stored null is a value of its own, a null pointer in a valid QVariant, unlike the
        // invalid one that stands for failure.
        QTest::newRow("null") << QVariant::fromValue(nullptr) << QVariant::fromValue(static_cast<void*>(nullptr))
                              << QStringList();
        QTest::newRow("url") << QVariant(QUrl("file:///Applications/")) << QVariant("file:///Applications/")
                             << QStringList();
        QTest::newRow("position") << QVariant(QPointF(3, 4)) << QVariant()
                                  << QStringList{"Warning: Tried to get UI element attribute value of unsupported type:",
                                                 "  type: AXValue",
                                                 "  description: {value = x:3 y:4 type = kAXValueCGPointType}"};
        QTest::newRow("date") << QVariant(QDateTime::fromSecsSinceEpoch(0, Qt::UTC)) << QVariant()
                              << QStringList{"Warning: Tried to get UI element attribute value of unsupported type:",
                                             "  type: CFDate", "  description: 1970-01-01T00:00:00.000Z"};
    }
    void convertsAttributeValues()
    {
        QFETCH(QVariant, stored);
        QFETCH(QVariant, converted);
        QFETCH(QStringList, logged);
        Tree tree;
        const AccessibilityElement element = tree.ax.add(tree.window, {{"AXThing", stored}});
        {
            // Has a scope of its own so that the quiet call is checked against a separate log that
            // is gone before the second one starts.
            MessageLog quietLog;
            const QVariant quietValue = uiElementAttributeValue(element, "AXThing", true);
            QVERIFY(quietLog.messages().isEmpty());
            QCOMPARE(quietValue.userType(), converted.userType());
        }
        MessageLog log;
        const QVariant value = uiElementAttributeValue(element, "AXThing");
        // The type is compared on its own because QVariant's == can find different number types
        // equal, such as an int 7 and a 64-bit 7.
        QCOMPARE(value.userType(), converted.userType());
        QCOMPARE(value, converted);
        QCOMPARE(log.messages(), logged);
    }

    void convertsElementAttributes()
    {
        Tree tree;
        MessageLog log;
        // The window's children are elements, not strings, so this fails like a mixed array.
        QVERIFY(!uiElementAttributeValue(tree.window, "AXChildren").isValid());
        QCOMPARE(log.count("array containing non-strings"), 1);
        // The button has no children, and an empty array converts whatever its elements would have
        // been.
        QCOMPARE(uiElementAttributeValue(tree.button, "AXChildren"), QVariant(QStringList()));
        QVERIFY(!uiElementAttributeValue(tree.button, "AXMissing").isValid());
        QVERIFY(!uiElementAttributeValue(tree.button, "AXParent").isValid());
        QCOMPARE(log.count("  type: AXUIElement"), 1);
        // One line for the window's children and three for the unsupported AXParent, so the
        // missing attribute must have logged nothing.
        QCOMPARE(log.messages().size(), 4);
        QCOMPARE(tree.ax.outstanding(), 0);
    }

    void listsNamesAndActions()
    {
        Tree tree;
        tree.ax.setAttributeNames(tree.button, {"AXRole", "AXTitle"});
        QCOMPARE(uiElementAttributeNames(tree.button), (QStringList{"AXRole", "AXTitle", "AXTitle"}));
        tree.ax.setAttributeNames(tree.group, {"AXRole"});
        QCOMPARE(uiElementAttributeNames(tree.group), QStringList{"AXRole"});
        tree.ax.setAttributeNames(tree.window, {});
        QCOMPARE(uiElementAttributeNames(tree.window), QStringList());
        tree.ax.setActions(tree.button, {"AXPress", "AXShowMenu"});
        tree.ax.setActionDescription(tree.button, "AXPress", "press");
        QCOMPARE(uiElementActionNames(tree.button), (QStringList{"AXPress", "AXShowMenu"}));
        // An action without a description gets an empty text, which keeps this list in step with
        // the list of names.
        QCOMPARE(uiElementActionDescriptions(tree.button), (QStringList{"press", ""}));
        // An id that was never handed out by the fake must give an empty list.
        QCOMPARE(uiElementActionNames(AccessibilityElement{9999}), QStringList());
    }

    void namesErrors_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << "No error occurred.";
        QTest::newRow("-25200") << -25200 << "A system error occurred, such as the failure to allocate an object.";
        QTest::newRow("-25205") << -25205 << "The attribute is not supported by the AXUIElementRef.";
        QTest::newRow("-25211") << -25211
                                << "The accessibility API is disabled (as when, for example, the user deselects "
                                   "\"Enable access for assistive devices\" in Universal Access Preferences).";
        QTest::newRow("-25214") << -25214 << "Not enough precision.";
        // One past the last code with a text of its own. It shares the general text with positive
        // codes such as 1.
        QTest::newRow("-25215") << -25215 << "An unknown UI element error has occurred.";
        QTest::newRow("1") << 1 << "An unknown UI element error has occurred.";
    }
    void namesErrors()
    {
        QFETCH(int, code);
        QCOMPARE(accessibilityErrorText(code), fetched<QString>("text"));
    }

    // In these rows the API switch and the trust flag always disagree, so a check that reads the
    // wrong one fails. At minor version 8 the switch decides and no prompt appears; at 9 and 14
    // trust decides and one prompt is counted.
    void checksTrust_data()
    {
        QTest::addColumn<int>("minor");
        QTest::addColumn<bool>("apiEnabled");
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("prompts");
        QTest::addColumn<QStringList>("requests");
        const QString script = "applescript tell application \"System Events\" to set UI elements enabled to true";
        const QString pane = "open /System/Library/PreferencePanes/Security.prefPane";
        const QString url = "open x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility";
        QTest::newRow("10.8 switch off") << 8 << false << true << false << 0 << QStringList{script, pane};
        QTest::newRow("10.8 switch on") << 8 << true << false << true << 0 << QStringList{pane};
        QTest::newRow("10.9 trusted") << 9 << false << true << true << 1 << QStringList{pane};
        // At 14 the preferences open through a URL, where the rows for 8 and 9 open the pane's
        // path.
        QTest::newRow("10.14 untrusted") << 14 << true << false << false << 1 << QStringList{url};
    }
    void checksTrust()
    {
        QFETCH(int, minor);
        Tree tree;
        RecordingSystemLog systemLog;
        ScopedPlatformFake<SystemLog> logGuard(&systemLog);
        // Has to come before the first trust check, which remembers the version for the rest of
        // the row.
        setOSXMinorVersionNumber(minor);
        tree.ax.apiEnabled = fetched<bool>("apiEnabled");
        tree.ax.trusted = fetched<bool>("trusted");
        QCOMPARE(isAccessibilityEnabled(), fetched<bool>("enabled"));
        MessageLog log;
        requestAccessibilityPermission();
        openAccessibilityPreferences();
        QCOMPARE(tree.ax.prompts(), fetched<int>("prompts"));
        QCOMPARE(tree.ax.requests(), fetched<QStringList>("requests"));
        // The switch already on (or a later release): nothing shown, nothing logged.
        const bool scripted = tree.ax.requests().first().startsWith("applescript");
        // The fake's script does not succeed, so the attempt is reported once in the message log
        // and once in the system log.
        QCOMPARE(log.count("Enabling Access for Assisitive Devices failed."), scripted ? 1 : 0);
        QCOMPARE(systemLog.entries().size(), scripted ? 1 : 0);
        if (scripted) {
            QVERIFY(systemLog.entries().first().message.startsWith("Enabling accessibility failed! Error dictionary: "));
            QVERIFY(!enableAccessibilityThroughAppleScript());
        } else if (minor < 9) {
            enableAccessForAssistiveDevices();
            // The log was started before the permission was requested, so this covers that request
            // too.
            QVERIFY(log.messages().isEmpty());
        }
    }

    void versionIsReadOnce()
    {
        Tree tree;
        tree.ax.apiEnabled = true;
        setOSXMinorVersionNumber(8);
        QVERIFY(isAccessibilityEnabled());
        setOSXMinorVersionNumber(14);
        // Trust was never given, so a fresh look at version 14 would say no. The yes shows that
        // the answer still follows the remembered version 8 and its switch.
        QVERIFY(isAccessibilityEnabled());
    }

    void handlesHoldTheirElement()
    {
        Tree tree;
        // Handles without an element are never equal, not even to each other. Both operators are
        // tried because they must agree on this.
        QVERIFY(AXElementHandle() != AXElementHandle());
        QVERIFY(!(AXElementHandle() == AXElementHandle()));
        tree.ax.setHit(QRect(150, 150, 50, 20), tree.button);
        {
            // Kept on the heap so that the original can be destroyed while its copy lives on. The
            // empty kind, false and empty set ask for the plain hit.
            auto first = std::make_unique<AXElementHandle>(QPoint(160, 160), QString(), false, QSet<QString>());
            QCOMPARE(first->screenPosition(), QPoint(160, 160));
            AXElementHandle copy(*first);
            QVERIFY(copy == *first);
            // Each handle holds a retain of its own, so destroying one leaves the other's element
            // valid.
            QCOMPARE(tree.ax.retains(tree.button), 2);
            first.reset();
            QCOMPARE(tree.ax.retains(tree.button), 1);
            QCOMPARE(copy.frame(), QRect(150, 150, 50, 20));
            AXElementHandle parent = copy.parent();
            QCOMPARE(parent.copyElement(), tree.group);
            // copyElement() hands out one more retain besides the handle's own, and this gives it
            // back.
            releaseUIElement(tree.group);
            // Only a handle made from a point has a screen position; one reached through parent()
            // has the default.
            QCOMPARE(parent.screenPosition(), QPoint());
            QCOMPARE(copy.ancestorOrSelfOfKind("window").frame(), QRect(100, 100, 400, 300));
            copy = parent;
            // Assignment releases the old element and retains the new one: the button drops from 1
            // to 0, and the group is now held by both parent and copy.
            QCOMPARE(tree.ax.retains(tree.button), 0);
            QCOMPARE(tree.ax.retains(tree.group), 2);
        }
        QCOMPARE(tree.ax.outstanding(), 0);
    }

    void handlesFromPositions_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("actionable");
        QTest::addColumn<QStringList>("allowed");
        QTest::addColumn<QString>("role"); // of the element held, empty for none
        // An empty set of allowed applications means no restriction.
        QTest::newRow("raw hit") << "" << false << QStringList() << "AXStaticText";
        QTest::newRow("allowed application") << "" << false << QStringList{"com.apple.Preview"} << "AXStaticText";
        // The hit belongs to Preview, which is not in the set, so the handle stays empty although
        // the window and an action could have been found.
        QTest::newRow("other applications only") << "window" << true << QStringList{"com.apple.Safari"} << "";
        QTest::newRow("widened to the window") << "window" << false << QStringList() << "AXWindow";
        // The text itself has no action; its parent, the button, has AXPress and is the nearest
        // that does.
        QTest::newRow("widened to an action") << "" << true << QStringList() << "AXButton";
    }
    void handlesFromPositions()
    {
        QFETCH(QStringList, allowed);
        Tree tree;
        const AccessibilityElement label = tree.ax.add(tree.button, {{"AXRole", "AXStaticText"}});
        tree.ax.setHit(QRect(150, 150, 50, 20), label);
        {
            const AXElementHandle handle(QPoint(160, 160), fetched<QString>("kind"), fetched<bool>("actionable"),
                                         QSet<QString>(allowed.begin(), allowed.end()));
            // On the row with no result, the null element also goes through uiElementRole() and
            // releaseUIElement(), which both have to accept it.
            QCOMPARE(handle.isNull(), fetched<QString>("role").isEmpty());
            const AccessibilityElement element = handle.copyElement();
            QCOMPARE(uiElementRole(element), fetched<QString>("role"));
            releaseUIElement(element);
        }
        // Checked after the block because the handle keeps its element until it is destroyed.
        QCOMPARE(tree.ax.outstanding(), 0);
    }

    void focusedWindowHandle()
    {
        Tree tree;
        QVERIFY(AXElementHandle::focusedWindow().isNull());
        tree.ax.setElementAttribute(tree.systemWide, "AXFocusedUIElement", tree.button);
        // The focus is on the button, and the handle takes the window around it. The temporary
        // gives its element back at the end of the statement.
        QCOMPARE(AXElementHandle::focusedWindow().frame(), QRect(100, 100, 400, 300));
        AXElementHandle handle;
        QVERIFY(handle.parent().isNull());
        // The same empty rectangle as for an element without a frame, so callers need no special
        // case for an empty handle.
        QCOMPARE(handle.frame(), QRect(QPoint(0, 0), QPoint(-1, -1)));
        MessageLog log;
        handle.debugDump();
        // Dumping an empty handle still writes its four messages and must not fail for want of an
        // element.
        QCOMPARE(log.messages().size(), 4);
        QCOMPARE(tree.ax.outstanding(), 0);
    }
};

// Creates no GUI application, so the tests run without a display. The moc output is included below
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TuioAccessibilityTest)
#include "tst_tuioaccessibility.moc"
