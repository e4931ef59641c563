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
#include "annotate/qtsubpalettewindow.h"

#include <QSignalSpy>
#include <QSlider>

#include <QAbstractButton>
#include <QtTest>

using namespace vornannotate;

// One faked 1920 × 1080 screen serves all the tests, so the expected positions can be worked out
// from its edges. Most tests build a palette or subpalette, find its widgets by object name
// through form() and act on them as a user would, by clicks, slider actions or a simulated cursor.
// They then compare sizes, positions and the values carried by signals. Several also save a
// screenshot, and an empty result from that fails the test.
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
    void subpalettesOpenBesideTheirButton();
    void colourSubpalette();
    void lineWidthSubpalette();
    void transparencySubpalette();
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
    // No panel takes any space, so windows may be placed right up to the screen's edges.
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
    // The width stays at 76 and only the length shrinks, from 728 to 294, as the seven buttons
    // checked next are hidden.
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
    // Back to the first size, so neither collapsing nor turning leaves anything behind in the
    // layout.
    QCOMPARE(palette.size(), QSize(76, 728));
}

void TestAnnotateWindows::colourButtonShowsTheEraser()
{
    QtPaletteWindow palette(1);
    // The cast is not checked at run time: it relies on the widget of this name being a
    // QtColorButton.
    auto* button = static_cast<QtColorButton*>(palette.form("colorButton"));
    palette.setColorButtonColor(kEraserColor);
    // The eraser colour is transparent and would leave nothing to see, so the button shows a light
    // grey with an icon on it.
    QCOMPARE(button->color(), QColor(242, 242, 242));
    QCOMPARE(button->iconSize(), QSize(22, 22));
    QVERIFY(!button->icon().isNull());
    palette.setColorButtonColor(Qt::red);
    QCOMPARE(button->color(), QColor(Qt::red));
    // With an ordinary colour the icon shrinks to nothing, leaving the plain colour.
    QCOMPARE(button->iconSize(), QSize(0, 0));
}

void TestAnnotateWindows::paletteDrag()
{
    QPoint cursor(200, 200);
    bool down = true;
    // The lambdas hold references to the two locals, so the test moves the cursor or lets go of
    // the button by assigning to them.
    QtPaletteWindow::setDragInput({[&cursor] { return cursor; }, [&down] { return down; }});
    QtPaletteWindow palette(1);
    palette.setAlphaNoUpdate(128);
    palette.moveNoUpdate(QPoint(100, 100));
    palette.show();
    QTest::qWait(5); // past the start, when moves are repeated
    // The drag is measured from the cursor at this moment, (200, 200), and from the palette's
    // position, (100, 100).
    palette.handleDragAreaPress();
    // The distance is the sum of both axes, 3 + 2 = 5, not the straight line of about 3.6.
    cursor = QPoint(203, 202); // 5 px: no drag
    palette.dragTimerCallback();
    QCOMPARE(palette.pos(), QPoint(100, 100));
    cursor = QPoint(204, 202); // 6 px
    palette.dragTimerCallback();
    // Once the drag starts the palette follows by the full distance of (4, 2); the pixels it took
    // to start are not subtracted.
    QCOMPARE(palette.pos(), QPoint(104, 102));
    // The palette is opaque during the drag, whatever alpha was set.
    QCOMPARE(palette.windowOpacity(), 1.0);
    cursor = QPoint(-500, 202); // kept on the screen
    palette.dragTimerCallback();
    // Following the cursor would put the left edge at 100 - 700 = -600, so it stops at 0. The row
    // is limited separately and stays at 102.
    QCOMPARE(palette.pos(), QPoint(0, 102));
    // The release is noticed by asking for the button's state, so the drag ends at the next timer
    // call and not at once.
    down = false;
    palette.dragTimerCallback();
    // The opacity is the square root of the alpha fraction, about 0.71 for 128. The tolerance
    // covers the rounding in the window's stored opacity.
    QVERIFY(qAbs(palette.windowOpacity() - std::sqrt(128 / 255.0)) < 0.01);
    // The drag input is static and would stay set for later palettes, while its lambdas refer to
    // locals of this test.
    QtPaletteWindow::setDragInput(QtPaletteWindow::defaultDragInput());
}

void TestAnnotateWindows::newPalettePosition()
{
    QtPaletteWindow palette(1);
    palette.moveNoUpdate(QPoint(100, 100));
    // One palette width and a gap of 30 to the right. The - 1 comes from QRect::right(), which is
    // the last column inside: 175 + 30 = 205.
    QCOMPARE(palette.newPalettePosition(), QPoint(100 + 76 + 30 - 1, 100));
    palette.moveNoUpdate(QPoint(1900 - 76, 100)); // near the right edge: to its left
    // To the right the new palette would start at 1929, off the screen. On the left it needs the
    // gap and its own width: 1824 - 30 - 76 = 1718.
    QCOMPARE(palette.newPalettePosition(), QPoint(1900 - 76 - 30 - 76, 100));
    // For an empty rectangle at 500 the right and bottom are 499, so an offset of 30 gives 529 on
    // both axes.
    QCOMPARE(palette.offsetPositionStayingWithinScreenBounds(QRect(QPoint(500, 500), QSize(0, 0)), QSize(0, 0), 30, 30),
             QPoint(529, 529));
}

void TestAnnotateWindows::subpalettesOpenBesideTheirButton()
{
    QtPaletteWindow palette(1);
    palette.moveNoUpdate(QPoint(100, 100));
    palette.show();
    auto* colour = static_cast<QAbstractButton*>(palette.form("colorButton"));
    colour->click();
    QVERIFY(palette.hasOpenSubpalettes());
    QVERIFY(colour->isChecked());
    // The list is in a fixed order, colour first, then line width and transparency, which the
    // indexes below rely on.
    QWidget* shown = palette.allSubpalettes().first();
    QWidget* container = palette.form("buttonContainer");
    // The subpalette starts at the last column of the button container, level with the top of its
    // button. Its position is in screen coordinates, hence the mapping.
    QCOMPARE(shown->pos(), container->mapToGlobal(QPoint(container->width() - 1, colour->mapTo(container, QPoint()).y())));
    QVERIFY(!saveScreenshot(*shown, "annotate-subpalette-color").isEmpty());
    static_cast<QAbstractButton*>(palette.form("widthButton"))->click(); // one at a time
    QVERIFY(!shown->isVisible());
    QVERIFY(!colour->isChecked());
    QVERIFY(!saveScreenshot(*palette.allSubpalettes().at(1), "annotate-subpalette-linewidth").isEmpty());
    static_cast<QAbstractButton*>(palette.form("transparencyButton"))->click();
    QVERIFY(!saveScreenshot(*palette.allSubpalettes().at(2), "annotate-subpalette-transparency").isEmpty());
    palette.closeSubpalettes();
    QVERIFY(!palette.hasOpenSubpalettes());

    // Near the right edge of the screen, to the palette's left.
    palette.moveNoUpdate(QPoint(1920 - 76, 100));
    colour->click();
    // The usual place moved left by the subpalette's own width and the container's, so that it
    // ends beside the container's other side.
    QCOMPARE(shown->pos().x(), container->mapToGlobal(QPoint(container->width() - 1, 0)).x() - shown->width() - container->width());
}

void TestAnnotateWindows::colourSubpalette()
{
    QtPaletteWindow palette(1);
    QtColorPalette colours(&palette, nullptr);
    QSignalSpy chosen(&colours, &QtColorPalette::colorSelected);
    auto* slider = static_cast<QSlider*>(colours.form("slider"));
    colours.setSelectedColor(QColor(0, 0, 255), 204);
    // The blue matches this swatch, and the opacity passed with it goes to the slider.
    QVERIFY(static_cast<QAbstractButton*>(colours.form("pushButton_6"))->isChecked());
    QCOMPARE(slider->value(), 204);
    static_cast<QAbstractButton*>(colours.form("bigEraserButton"))->click();
    QCOMPARE(chosen.last().first().value<QColor>(), kBigEraserColor);
    // An eraser has no opacity to choose, so the slider is disabled and the ramp below loses its
    // gradient until a real colour is picked.
    QVERIFY(!slider->isEnabled());
    QCOMPARE(colours.form("ramp")->styleSheet(), QString("QWidget {    background-color: transparent;}"));
    static_cast<QAbstractButton*>(colours.form("pushButton"))->click();
    QCOMPARE(chosen.last().first().value<QColor>(), QColor(255, 0, 0));
    QVERIFY(slider->isEnabled());
    // Qt writes the alpha first, as #AARRGGBB, so the ramp runs from fully transparent red to
    // opaque red.
    QVERIFY(colours.form("ramp")->styleSheet().contains("stop:0 #00FF0000, stop:0.98 #FFFF0000"));
    // A colour of no swatch leaves the check where it was.
    colours.setSelectedColor(QColor(1, 2, 3), 100);
    QVERIFY(static_cast<QAbstractButton*>(colours.form("pushButton"))->isChecked());
    colours.setSelectedColor(kEraserColor, 100);
    QVERIFY(static_cast<QAbstractButton*>(colours.form("eraserButton"))->isChecked());
}

void TestAnnotateWindows::lineWidthSubpalette()
{
    QtPaletteWindow palette(1);
    QtLineWidthPalette widths(&palette, nullptr);
    widths.show();
    QList<int> sizes;
    for (int i = 1; i <= 8; ++i)
        sizes << widths.findChild<QWidget*>(QStringLiteral("line_%1").arg(i))->minimumWidth();
    // The widths fit even steps from 1 to 16 with the fraction dropped: the fourth is 1 + 3 × 15 /
    // 7 = 7.4, so 7.
    QCOMPARE(sizes, (QList<int>{1, 3, 5, 7, 9, 11, 13, 16}));
    QSignalSpy chosen(&widths, &QtLineWidthPalette::lineWidthSelected);
    widths.setSelectedLineWidth(5);
    // Widths 1 to 16 are spread over slider values 0 to 99: (5 - 1) / 15 × 99 = 26.4, cut to 26.
    QCOMPARE(widths.slider()->value(), 26);
    widths.on_slider_sliderReleased();
    // The way back starts from the whole slider value, so the width reported is about 4.94 and not
    // exactly 5.
    QVERIFY(qAbs(chosen.last().first().toDouble() - (26 / 99.0 * 15 + 1)) < 1e-9);

    // A press below the slider, on the thickest line, moves the slider to its right end.
    QWidget* thickest = widths.findChild<QWidget*>(QStringLiteral("line_8"));
    // The press is sent to the palette itself and not to the line, so the line's centre has to be
    // given in the palette's coordinates.
    const QPoint at = thickest->mapTo(&widths, thickest->rect().center());
    QTest::mousePress(&widths, Qt::LeftButton, {}, at);
    QCoreApplication::sendPostedEvents();
    QTest::mouseRelease(&widths, Qt::LeftButton, {}, at);
    QCoreApplication::sendPostedEvents();
    QVERIFY2(widths.slider()->value() >= 97, qPrintable(QString::number(widths.slider()->value())));
    // That takes a slider value of 98 or 99: 98 / 99 × 15 + 1 is 15.85.
    QVERIFY(chosen.last().first().toDouble() > 15.7);
}

void TestAnnotateWindows::transparencySubpalette()
{
    QtPaletteWindow palette(1);
    QtTransparencyPalette transparency(&palette, nullptr);
    QSignalSpy chosen(&transparency, &QtTransparencyPalette::transparencySelected);
    transparency.setSelectedTransparency(0);
    QCOMPARE(transparency.slider()->value(), 4); // never fully transparent
    transparency.slider()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    QCOMPARE(chosen.size(), 1); // page steps report at once
    transparency.slider()->triggerAction(QAbstractSlider::SliderMove);
    // The count still stands at 1: moving the slider reports nothing by itself.
    QCOMPARE(chosen.size(), 1); // moves on release
}

void TestAnnotateWindows::pressRing()
{
    QtPressVisualizationWindow ring;
    QCOMPARE(ring.margin(), 66);
    // The margin is the distance from the centre to each side, so the window is twice 66 wide and
    // high.
    QCOMPARE(ring.size(), QSize(132, 132));
    QCOMPARE(ring.ringPen().color(), QColor(56, 120, 190));
    ring.startVisualization(400, 300, 1);
    QVERIFY(!ring.isVisible()); // too short to show
    ring.startVisualization(400, 300, 800);
    // The press point lies at the window's centre: 400 - 66 = 334 and 300 - 66 = 234.
    QCOMPARE(ring.pos(), QPoint(334, 234));
    // Sets the progress by hand, so the picture does not depend on how far a timer has got.
    ring.setAnimationU(0.75);
    QVERIFY(!saveScreenshot(ring, "annotate-press-ring").isEmpty());
    const QImage half = ring.grab().toImage();
    // Three quarters of the wait: a half ring, clockwise from 3 o'clock through 6 o'clock.
    QVERIFY(half.pixelColor(66, 132 - 9 - 4).alpha() > 0);
    // The 12 o'clock point, 13 px from the top, mirrors the painted one at the bottom. It belongs
    // to the half not yet drawn.
    QCOMPARE(half.pixelColor(66, 4 + 9).alpha(), 0);
    ring.cancelVisualization();
    // Waits for the ring to go, as it may still be visible right after the cancel.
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
    // As fractions of 640 × 400 the stroke runs from (64, 80) to (512, 280).
    paint->addTouch(1, 0, QPointF(0.1, 0.2), -1, false);
    paint->updateTouch(1, 0, QPointF(0.8, 0.7), -1);
    paint->removeTouch(1, 0);
    // The contacts above are only queued until this call, so it must come before the resize for
    // the stroke to be drawn at the first size.
    QCoreApplication::sendPostedEvents();
    window.resize(700, 420);
    // The paint widget has to follow its window, or the added area could not be drawn on.
    QCOMPARE(paint->size(), QSize(700, 420));
    const QRect before = window.geometry();
    window.updateGeometry(before, 1); // the same rectangle: nothing
    QCOMPARE(window.geometry(), before);
    QVERIFY(!saveScreenshot(window, "annotate-paint-window").isEmpty());
}

QTEST_MAIN(TestAnnotateWindows)
#include "tst_annotatewindows.moc"
