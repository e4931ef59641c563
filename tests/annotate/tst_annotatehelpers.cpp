// The annotation tool's helpers: screen geometry over two displays, the synthesised clicks with
// their counts and deltas, and what each kind of window asks of the window system.

#include "platformfakes.h"
#include "recordingwindowproperties.h"

#include "annotate/mouseposter.h"
#include "annotate/windowhelpers.h"

#include "platform/windowproperties.h"

#include <QGuiApplication>
#include <QStyleHints>
#include <QWidget>
#include <QtTest>

using namespace vornannotate;

namespace {

// An empty QRect is not valid, so a display given without an available area counts as free of
// panels and its whole geometry is used.
DisplayInfo display(const QRect& geometry, const QRect& available = QRect())
{
    DisplayInfo info;
    info.geometry = geometry;
    info.availableGeometry = available.isValid() ? available : geometry;
    return info;
}

} // namespace

// QtTest calls init() and cleanup() around each test function and each data row, so all of them
// start with the same two displays, an empty list of posted events and a fresh click state. The
// guards put the fakes in the platform's place; the helpers under test then read their screens
// from the first fake and post their events into the second, where the tests read them back.
class TestAnnotateHelpers : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void screenContainingPoint_data();
    void screenContainingPoint();
    void constrainToOneScreen_data();
    void constrainToOneScreen();
    void constrainToAllScreens();
    void smallestOffset();
    void clickCounts();
    void dragsCarryDeltas();
    void windowSetUp();

private:
    // Declared before its guard. Members are destroyed in reverse order, so the guard goes first
    // and never outlives the fake it was given; the same holds for the input pair below.
    FakeDisplayList theScreens;
    std::unique_ptr<ScopedPlatformFake<DisplayList>> theScreenGuard;
    RecordingSyntheticInput theInput;
    std::unique_ptr<ScopedPlatformFake<SyntheticInput>> theInputGuard;
};

void TestAnnotateHelpers::init()
{
    // Two screens with a gap between them; the first has a panel at its top.
    theScreens.list = {display(QRect(0, 0, 1920, 1080), QRect(0, 25, 1920, 1055)), display(QRect(2020, 0, 1280, 1024))};
    // cleanup() has emptied the pointer by now. That matters because reset() on a full one would
    // construct the new guard before destroying the old.
    theScreenGuard.reset(new ScopedPlatformFake<DisplayList>(&theScreens));
    theInput.clearPosted();
    theInputGuard.reset(new ScopedPlatformFake<SyntheticInput>(&theInput));
    // The click state is one instance for the whole process, so a click left over from an earlier
    // test could raise the first count of the next one.
    ClickState::instance().reset();
}

void TestAnnotateHelpers::cleanup()
{
    // The guards go in the reverse order of their installing.
    theInputGuard.reset();
    theScreenGuard.reset();
}

void TestAnnotateHelpers::screenContainingPoint_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<int>("screenLeft");
    QTest::newRow("inside the first") << QPoint(100, 100) << 0;
    QTest::newRow("inside the second") << QPoint(2100, 100) << 2020;
    // The first screen ends at column 1919 and the second starts at 2020, so 1950 is 31 px from
    // the one and 70 px from the other.
    QTest::newRow("in the gap, nearer the first") << QPoint(1950, 500) << 0;
    QTest::newRow("in the gap, nearer the second") << QPoint(2000, 500) << 2020;
    // Column 3000 lies within the second screen's 2020 to 3299, so only the 3977 px down count
    // there. The first screen is 1081 px to the left and 3921 px up, about 4067 px away.
    QTest::newRow("below both, nearer the second") << QPoint(3000, 5000) << 2020;
}

void TestAnnotateHelpers::screenContainingPoint()
{
    QFETCH(QPoint, point);
    // The namespace has to be named: inside this slot the plain name finds the slot itself, which
    // hides the free function.
    const std::optional<DisplayInfo> screen = vornannotate::screenContainingPoint(point);
    QVERIFY(screen);
    QFETCH(int, screenLeft);
    QCOMPARE(screen->geometry.left(), screenLeft);

    // With no screens at all there is no nearest one, and the result is an empty optional.
    theScreens.list.clear();
    QVERIFY(!vornannotate::screenContainingPoint(point));
}

void TestAnnotateHelpers::constrainToOneScreen_data()
{
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QRect>("expected");
    QTest::newRow("left of the screen") << QRect(-20, 50, 100, 100) << QRect(0, 50, 100, 100);
    QTest::newRow("under the panel") << QRect(10, 0, 100, 100) << QRect(10, 25, 100, 100);
    // The available area ends at 1920 and 1080, so the corner moves to 1920 - 100 = 1820 and 1080
    // - 100 = 980.
    QTest::newRow("past the bottom right") << QRect(1900, 1000, 100, 100) << QRect(1820, 980, 100, 100);
    // A rectangle that cannot fit is aligned with the right edge and hangs out on the left: 1920 -
    // 2000 = -80.
    QTest::newRow("wider than the screen") << QRect(10, 50, 2000, 100) << QRect(-80, 50, 2000, 100);
    QTest::newRow("inside stays") << QRect(300, 300, 10, 10) << QRect(300, 300, 10, 10);
}

void TestAnnotateHelpers::constrainToOneScreen()
{
    QFETCH(QRect, rect);
    // The point (10, 500) is on the first screen, so each row is held to that screen's available
    // area, which starts at row 25.
    const QRect moved = constrainRectToScreenBoundaries(rect, QPoint(10, 500));
    QFETCH(QRect, expected);
    QCOMPARE(moved, expected);
}

void TestAnnotateHelpers::constrainToAllScreens()
{
    // Off the left and bottom edges of the first screen: each corner moved in, size kept.
    QCOMPARE(constrainRectToAllScreenBoundaries(QRect(-30, 1000, 76, 300)), QRect(0, 780, 76, 300));
    // Fully on the second screen: unchanged.
    QCOMPARE(constrainRectToAllScreenBoundaries(QRect(2100, 100, 76, 300)), QRect(2100, 100, 76, 300));
}

void TestAnnotateHelpers::smallestOffset()
{
    const QList<QRect> rects{QRect(0, 0, 100, 100), QRect(200, 0, 100, 100)};
    QCOMPARE(smallestOffsetToEnsurePointIsWithinAtLeastOneRect(QPoint(50, 50), rects), QPoint(0, 0));
    // The last column of a QRect 100 wide from 0 is 99, so 120 has to move by -21, not -20.
    QCOMPARE(smallestOffsetToEnsurePointIsWithinAtLeastOneRect(QPoint(120, 50), rects), QPoint(-21, 0));
    // The second rectangle is nearer: 20 px right to column 200 and 21 px up to row 99. The first
    // would take 81 px to the left.
    QCOMPARE(smallestOffsetToEnsurePointIsWithinAtLeastOneRect(QPoint(180, 120), rects), QPoint(20, -21));
    QCOMPARE(smallestOffsetToEnsurePointIsWithinAtLeastOneRect(QPoint(180, 120), {}), QPoint(0, 0));
    QCOMPARE(offsetToMovePointInsideRect(QPoint(-5, 205), QRect(0, 0, 100, 100)), QPoint(5, -106));
}

void TestAnnotateHelpers::clickCounts()
{
    // down, up, down 10 px away, up, down 20 px away, a right down after a left click.
    postMouseEvent(1, MouseDown, 100, 100);
    postMouseEvent(1, MouseUp, 100, 100);
    // A down 10 px from the last one still continues the click, so the count rises to 2, and the
    // up that follows repeats the count of its down.
    postMouseEvent(1, MouseDown, 110, 100);
    postMouseEvent(1, MouseUp, 110, 100);
    // 20 px away is too far to continue, so the count starts again at 1.
    postMouseEvent(1, MouseDown, 130, 100);
    PostMouseEventCGEventInterface(MacEventType::RightMouseDown, 130, 100);
    const QList<QuartzEvent> events = theInput.quartzEvents();
    QCOMPARE(events.size(), 6);
    const QList<int> types{1, 2, 1, 2, 1, 3};
    const QList<int> counts{1, 1, 2, 2, 1, 1};
    for (int i = 0; i < events.size(); ++i) {
        QCOMPARE(events.at(i).type, types.at(i));
        QCOMPARE(events.at(i).integerField(QuartzEvent::MouseEventClickState), qint64(counts.at(i)));
    }
    // The right button press has the same place as the left one before it, yet counts 1, and is
    // told apart by button number 1.
    QCOMPARE(events.at(5).integerField(QuartzEvent::MouseEventButtonNumber), qint64(1));
    QCOMPARE(events.at(2).location, QPointF(110, 100));
}

void TestAnnotateHelpers::dragsCarryDeltas()
{
    // Gives the first delta a known start: 110 - 100 = 10 across and 95 - 100 = -5 down.
    theInput.warpCursor(QPointF(100, 100));
    postMouseEvent(1, MouseDrag, 110, 95);
    postMouseEvent(1, MouseMove, 120, 95);
    postMouseEvent(1, 9, 1, 1); // not a kind: nothing
    const QList<QuartzEvent> events = theInput.quartzEvents();
    QCOMPARE(events.size(), 2);
    QCOMPARE(events.at(0).type, int(MacEventType::LeftMouseDragged));
    QCOMPARE(events.at(0).integerField(QuartzEvent::MouseEventDeltaX), qint64(10));
    QCOMPARE(events.at(0).integerField(QuartzEvent::MouseEventDeltaY), qint64(-5));
    QVERIFY(events.at(0).hasField(QuartzEvent::MouseEventClickState));
    // A move carries no click count; its delta is from where the drag left the cursor.
    QCOMPARE(events.at(1).type, int(MacEventType::MouseMoved));
    QVERIFY(!events.at(1).hasField(QuartzEvent::MouseEventClickState));
    QCOMPARE(events.at(1).integerField(QuartzEvent::MouseEventDeltaX), qint64(10));
}

void TestAnnotateHelpers::windowSetUp()
{
    WindowProperties plain;
    RecordingWindowProperties properties(&plain);
    // Declared after the recorder and before the widgets, so the widgets are destroyed while the
    // recorder is still in place, and the recorder outlives its guard.
    ScopedPlatformFake<WindowProperties> guard(&properties);
    QWidget paint;
    QWidget palette;
    QWidget ring;
    platformSpecificPaintWindowSetup(&paint);
    platformSpecificPaletteWindowSetup(&palette);
    platformSpecificPressVisualizationWindowSetup(&ring);
    QCOMPARE(int(paint.windowFlags()), 0x402C080F);
    // The Qt::Window bit is masked out, so this check holds whether or not it is set; the other
    // two windows are compared with all their flags.
    QCOMPARE(int(palette.windowFlags() & ~Qt::Window), 0x40800);
    QCOMPARE(int(ring.windowFlags()), 0x4024080B);
    const RecordingWindowProperties::Record paintRecord = properties.recordFor(&paint);
    QCOMPARE(paintRecord.collectionBehaviour, 329);
    QCOMPARE(paintRecord.level, 101);
    QVERIFY(paintRecord.unconstrained && paintRecord.ignoresMouseEvents && paintRecord.preventsActivation);
    const RecordingWindowProperties::Record paletteRecord = properties.recordFor(&palette);
    QCOMPARE(paletteRecord.level, 101);
    // The palette differs from the paint window here: it must receive clicks on its buttons, so it
    // does not ignore the mouse, but it prevents activation just the same.
    QVERIFY(!paletteRecord.unconstrained && !paletteRecord.ignoresMouseEvents && paletteRecord.preventsActivation);
    const RecordingWindowProperties::Record ringRecord = properties.recordFor(&ring);
    QCOMPARE(ringRecord.collectionBehaviour, 1);
    QCOMPARE(ringRecord.level, 1000);
    QCOMPARE(ringRecord.styleMask, 128);
    QCOMPARE(ringRecord.animationBehaviour, 2);
}

QTEST_MAIN(TestAnnotateHelpers)
#include "tst_annotatehelpers.moc"
