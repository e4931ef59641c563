// The annotation tool's windows as a user sees them (PNGs under the build folder's screenshots/),
// with the palette's layout sizes, its saved state and placement, and the press ring's size and
// colour from the driver's settings; no driver runs, so every preference reads its default.

#include "platformfakes.h"
#include "screenshot.h"

#include "annotate/applicationmanager.h"
#include "annotate/palettebuttons.h"
#include "annotate/qtpaintwidget.h"
#include "annotate/qtpaintwindow.h"
#include "annotate/qtpalettewindow.h"
#include "annotate/qtpressvisualizationwindow.h"

#include <QAbstractButton>
#include <QtTest>

using namespace vornannotate;

class TestAnnotateWindows : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void paletteLayouts();
    void colourButtonShowsTheEraser();
    void paletteDrag();
    void newPalettePosition();
    void pressRing();
    void paintWindow();

private:
    FakeDisplayList theScreens;
    std::unique_ptr<ScopedPlatformFake<DisplayList>> theScreenGuard;
};

void TestAnnotateWindows::initTestCase()
{
    DisplayInfo screen;
    screen.geometry = QRect(0, 0, 1920, 1080);
    screen.availableGeometry = screen.geometry;
    screen.primary = true;
    theScreens.list = {screen};
    theScreenGuard.reset(new ScopedPlatformFake<DisplayList>(&theScreens));
}

void TestAnnotateWindows::cleanupTestCase()
{
    theScreenGuard.reset();
}

void TestAnnotateWindows::paletteLayouts()
{
    QtPaletteWindow palette(1);
    palette.moveNoUpdate(QPoint(100, 100));
    palette.show();
    QCOMPARE(palette.size(), QSize(76, 728));
    QVERIFY(!saveScreenshot(palette, "annotate-palette").isEmpty());

    palette.setCollapsedNoUpdate(true);
    QCOMPARE(palette.size(), QSize(76, 294));
    for (const char* name : {"colorButton", "widthButton", "transparencyButton", "addButton", "removeButton",
                             "redoButton", "screenshotButton"})
        QVERIFY2(!palette.form(name)->isVisible(), name);
    for (const char* name : {"onButton", "clearButton", "undoButton", "collapseButton"})
        QVERIFY2(palette.form(name)->isVisible(), name);
    QVERIFY(!saveScreenshot(palette, "annotate-palette-collapsed").isEmpty());

    palette.setCollapsedNoUpdate(false);
    palette.setOrientationNoUpdate(Qt::Horizontal);
    QCOMPARE(palette.size(), QSize(728, 76));
    QVERIFY(!saveScreenshot(palette, "annotate-palette-horizontal").isEmpty());
    palette.setOrientationNoUpdate(Qt::Vertical);
    QCOMPARE(palette.size(), QSize(76, 728));
}

void TestAnnotateWindows::colourButtonShowsTheEraser()
{
    QtPaletteWindow palette(1);
    auto* button = static_cast<QtColorButton*>(palette.form("colorButton"));
    palette.setColorButtonColor(kEraserColor);
    QCOMPARE(button->color(), QColor(242, 242, 242));
    QCOMPARE(button->iconSize(), QSize(22, 22));
    QVERIFY(!button->icon().isNull());
    palette.setColorButtonColor(Qt::red);
    QCOMPARE(button->color(), QColor(Qt::red));
    QCOMPARE(button->iconSize(), QSize(0, 0));
}

void TestAnnotateWindows::paletteDrag()
{
    QPoint cursor(200, 200);
    bool down = true;
    QtPaletteWindow::setDragInput({[&cursor] { return cursor; }, [&down] { return down; }});
    QtPaletteWindow palette(1);
    palette.setAlphaNoUpdate(128);
    palette.moveNoUpdate(QPoint(100, 100));
    palette.show();
    QTest::qWait(5); // past the start, when moves are repeated
    palette.handleDragAreaPress();
    cursor = QPoint(203, 202); // 5 px: no drag
    palette.dragTimerCallback();
    QCOMPARE(palette.pos(), QPoint(100, 100));
    cursor = QPoint(204, 202); // 6 px
    palette.dragTimerCallback();
    QCOMPARE(palette.pos(), QPoint(104, 102));
    QCOMPARE(palette.windowOpacity(), 1.0);
    cursor = QPoint(-500, 202); // kept on the screen
    palette.dragTimerCallback();
    QCOMPARE(palette.pos(), QPoint(0, 102));
    down = false;
    palette.dragTimerCallback();
    QVERIFY(qAbs(palette.windowOpacity() - std::sqrt(128 / 255.0)) < 0.01);
    QtPaletteWindow::setDragInput(QtPaletteWindow::defaultDragInput());
}

void TestAnnotateWindows::newPalettePosition()
{
    QtPaletteWindow palette(1);
    palette.moveNoUpdate(QPoint(100, 100));
    QCOMPARE(palette.newPalettePosition(), QPoint(100 + 76 + 30 - 1, 100));
    palette.moveNoUpdate(QPoint(1900 - 76, 100)); // near the right edge: to its left
    QCOMPARE(palette.newPalettePosition(), QPoint(1900 - 76 - 30 - 76, 100));
    QCOMPARE(palette.offsetPositionStayingWithinScreenBounds(QRect(QPoint(500, 500), QSize(0, 0)), QSize(0, 0), 30, 30),
             QPoint(529, 529));
}

void TestAnnotateWindows::pressRing()
{
    QtPressVisualizationWindow ring;
    QCOMPARE(ring.margin(), 66);
    QCOMPARE(ring.size(), QSize(132, 132));
    QCOMPARE(ring.ringPen().color(), QColor(56, 120, 190));
    ring.startVisualization(400, 300, 1);
    QVERIFY(!ring.isVisible()); // too short to show
    ring.startVisualization(400, 300, 800);
    QCOMPARE(ring.pos(), QPoint(334, 234));
    ring.setAnimationU(0.75);
    QVERIFY(!saveScreenshot(ring, "annotate-press-ring").isEmpty());
    const QImage half = ring.grab().toImage();
    // Three quarters of the wait: a half ring, clockwise from 3 o'clock through 6 o'clock.
    QVERIFY(half.pixelColor(66, 132 - 9 - 4).alpha() > 0);
    QCOMPARE(half.pixelColor(66, 4 + 9).alpha(), 0);
    ring.cancelVisualization();
    QTRY_VERIFY(!ring.isVisible());
}

void TestAnnotateWindows::paintWindow()
{
    QtPaintWindow window(QRect(0, 0, 640, 400));
    QtPaintWidget* paint = window.paintWidget();
    QVERIFY(paint);
    QCOMPARE(paint->geometry(), QRect(0, 0, 640, 400));
    QCOMPARE(paint->color(), ApplicationManager::get()->currentColor());
    QCOMPARE(paint->alpha(), 204);
    paint->setLineWidth(8);
    paint->addTouch(1, 0, QPointF(0.1, 0.2), -1, false);
    paint->updateTouch(1, 0, QPointF(0.8, 0.7), -1);
    paint->removeTouch(1, 0);
    QCoreApplication::sendPostedEvents();
    window.resize(700, 420);
    QCOMPARE(paint->size(), QSize(700, 420));
    const QRect before = window.geometry();
    window.updateGeometry(before, 1); // the same rectangle: nothing
    QCOMPARE(window.geometry(), before);
    QVERIFY(!saveScreenshot(window, "annotate-paint-window").isEmpty());
}

QTEST_MAIN(TestAnnotateWindows)
#include "tst_annotatewindows.moc"
