// The annotation canvas: segment widths by pressure and eraser, the translucent pen layer, image
// growth, and the undo and redo history with its compressed snapshots.

#include "annotatetest.h"

#include "annotate/qtcustomtouchevent.h"
#include "annotate/qtpaintwidget.h"

#include <QSignalSpy>
#include <QThreadPool>
#include <QtTest>

using namespace vornannotate;
using annotatetest::paintedPixels;

namespace {

// The painted columns of one row of an image: how wide a line crossing it is.
int paintedWidth(const QImage& image, int row)
{
    // -1 stands for no painted pixel yet, since 0 is a valid column.
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x) {
        // Any trace of alpha counts, so faint antialiased edge pixels widen the result. Callers
        // therefore allow a difference of 2.
        if (image.pixelColor(x, row).alpha() > 0) {
            if (first < 0)
                first = x;
            last = x;
        }
    }
    // Both ends are included, hence the + 1: columns 94 to 105 give 12. Gaps between them are
    // counted too, and an unpainted row gives 0.
    return first < 0 ? 0 : last - first + 1;
}

QImage emptyPicture(const QSize& size)
{
    // A new QImage has uninitialised pixels, so the fill is needed. The format matters as well,
    // because comparing two QImages also compares their formats.
    QImage image(size, QImage::Format_RGBA8888);
    image.fill(Qt::transparent);
    return image;
}

// A canvas of 200 × 200 widget pixels whose contacts are delivered at once.
struct Canvas
{
    // At a scale of 1 an image pixel is a widget pixel, so tests can use the same coordinates for
    // strokes and for reading the picture.
    QtPaintWidget widget{1.0};

    Canvas()
    {
        widget.resize(200, 200);
        widget.show(); // a hidden widget gets its resize event only when shown
        QCoreApplication::sendPostedEvents();
    }
    // Contacts reach the widget as posted events, so the picture does not change until they are
    // sent. Naming the widget and the event type leaves other queued events alone.
    void deliver() { QCoreApplication::sendPostedEvents(&widget, QtCustomTouchEvent::eventType()); }
    // Contacts take positions as fractions of the widget: (100, 50) on 200 × 200 becomes (0.5,
    // 0.25). The current size is used, so a test may resize the widget and go on using pixels.
    QPointF at(double x, double y) const { return QPointF(x / widget.width(), y / widget.height()); }
    // A pressure of -1 means that the contact reports none, and the line gets its full width. The
    // list must hold at least one point, since first() is called on it.
    void stroke(int id, const QList<QPointF>& points, double pressure = -1)
    {
        widget.addTouch(1, id, at(points.first().x(), points.first().y()), pressure, false);
        // For a single point mid(1) is empty, which makes a tap a press followed directly by a
        // release.
        for (const QPointF& point : points.mid(1))
            widget.updateTouch(1, id, at(point.x(), point.y()), pressure);
        widget.removeTouch(1, id);
        deliver();
    }
    void tap(double x, double y, double pressure) { stroke(0, {QPointF(x, y)}, pressure); }
};

} // namespace

// Most tests drive a QtPaintWidget through the Canvas helper: a stroke posts a press, its moves
// and a release, deliver() sends them, and the result is read from picture(), the canvas with the
// stroke layer on top. Pens draw into the layer and erasers into the canvas; changing a setting
// merges the layer into the canvas. A history step needs handleNewDrawingOperation() before its
// stroke, as that is what stores the picture to return to. Compression of older snapshots runs on
// the global thread pool, so tests wait for it before looking at an entry's state.
class TestAnnotatePaint : public QObject
{
    Q_OBJECT
private slots:
    void thickness_data();
    void thickness();
    void tapLeavesADotOfItsWidth_data();
    void tapLeavesADotOfItsWidth();
    void erasersClearTheirWidth_data();
    void erasersClearTheirWidth();
    void translucentStrokesDoNotBuildUp();
    void moveWithoutPressStartsTheLineThere();
    void imagesGrowWithAMarginAndNeverShrink();
    void threeUndosGiveTheEmptyPictureAndRedosRestoreEachStep();
    void undoThenDrawingEmptiesRedo();
    void historyKeepsFiftySnapshots();
    void undoAfterGrowthKeepsTheCurrentSize();
    void compressionClaimsAnEntryOnce();
};

void TestAnnotatePaint::thickness_data()
{
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<double>("lineWidth");
    QTest::addColumn<double>("pressure");
    QTest::addColumn<int>("expected");
    QTest::newRow("no pressure: the line width") << QColor(Qt::red) << 5.0 << -1.0 << 5;
    QTest::newRow("full pressure") << QColor(Qt::red) << 5.0 << 1.0 << 5;
    // 9 × 0.5 is 4.5, and the fraction is dropped, not rounded.
    QTest::newRow("half pressure") << QColor(Qt::red) << 9.0 << 0.5 << 4;
    QTest::newRow("pressure 0: 0.1 truncated") << QColor(Qt::red) << 5.0 << 0.0 << 0;
    // The eraser rows fit a straight line from 8 px at width 1 to 64 px at width 16: 8 + 4 × 56 /
    // 15 is 22.9, truncated to 22.
    QTest::newRow("eraser at width 5") << kEraserColor << 5.0 << -1.0 << 22;
    QTest::newRow("eraser at width 1") << kEraserColor << 1.0 << -1.0 << 8;
    QTest::newRow("eraser at width 16") << kEraserColor << 16.0 << -1.0 << 64;
    // Pressure 0 brings the line width below 1, but the eraser gets no thinner than the 8 px it
    // has at width 1.
    QTest::newRow("eraser below its scale") << kEraserColor << 5.0 << 0.0 << 8;
    QTest::newRow("big eraser ignores width") << kBigEraserColor << 2.0 << -1.0 << 120;
    QTest::newRow("big eraser ignores pressure") << kBigEraserColor << 16.0 << 0.3 << 120;
    // Being fully transparent is not enough for the eraser sizes; they belong to the two eraser
    // constants.
    QTest::newRow("another clear colour erases at the line width") << QColor(10, 20, 30, 0) << 6.0 << -1.0 << 6;
}

void TestAnnotatePaint::thickness()
{
    QFETCH(QColor, colour);
    QFETCH(double, lineWidth);
    QFETCH(double, pressure);
    QtPaintWidget widget(1.0);
    widget.setColor(colour);
    widget.setLineWidth(lineWidth);
    QFETCH(int, expected);
    QCOMPARE(widget.lineThicknessForPressure(pressure), expected);
}

void TestAnnotatePaint::tapLeavesADotOfItsWidth_data()
{
    QTest::addColumn<double>("pressure");
    QTest::addColumn<int>("width");
    QTest::newRow("full width") << -1.0 << 12;
    QTest::newRow("half pressure") << 0.5 << 6;
    QTest::newRow("pressure 0: one pixel") << 0.0 << 1;
}

void TestAnnotatePaint::tapLeavesADotOfItsWidth()
{
    QFETCH(double, pressure);
    QFETCH(int, width);
    Canvas canvas;
    canvas.widget.setLineWidth(12);
    canvas.tap(100, 100, pressure);
    const QImage picture = canvas.widget.picture();
    // A round dot: as wide as it is high, within a pixel of antialiasing on each side.
    QVERIFY2(qAbs(paintedWidth(picture, 100) - width) <= 2, qPrintable(QString::number(paintedWidth(picture, 100))));
    // Turning the picture by 90 degrees makes a middle column into row 100, so the same function
    // measures the dot's height.
    QVERIFY(qAbs(paintedWidth(picture.transformed(QTransform().rotate(90)), 100) - width) <= 2);
    // Needed for the one-pixel row: a blank picture measures 0, which is within 2 of 1 and would
    // pass both width checks.
    QVERIFY(paintedPixels(picture) > 0);
    QCOMPARE(paintedPixels(canvas.widget.canvas()), 0); // pens draw into the stroke layer
}

void TestAnnotatePaint::erasersClearTheirWidth_data()
{
    QTest::addColumn<QColor>("eraser");
    QTest::addColumn<int>("cleared");
    QTest::newRow("small eraser at width 5") << kEraserColor << 22;
    QTest::newRow("big eraser") << kBigEraserColor << 120;
}

void TestAnnotatePaint::erasersClearTheirWidth()
{
    QFETCH(QColor, eraser);
    QFETCH(int, cleared);
    Canvas canvas;
    canvas.widget.setLineWidth(200);
    canvas.widget.setColor(Qt::black);
    canvas.stroke(0, {QPointF(0, 100), QPointF(199, 100)}); // a black band over the whole canvas
    canvas.widget.setColor(eraser);                          // composites the band into the canvas
    canvas.widget.setLineWidth(5);
    canvas.stroke(1, {QPointF(100, 0), QPointF(100, 199)});
    // The cleared column band, away from the antialiased edges of the black one.
    const QImage picture = canvas.widget.picture();
    // A pixel counts as cleared once more than about half of its opacity is gone, so soft edges
    // add little to the count.
    int clear = 0;
    for (int x = 0; x < 200; ++x)
        clear += picture.pixelColor(x, 100).alpha() < 128 ? 1 : 0;
    QVERIFY2(qAbs(clear - cleared) <= 2, qPrintable(QString::number(clear)));
    QCOMPARE(paintedPixels(canvas.widget.strokeLayer()), 0); // erasers work on the canvas
}

void TestAnnotatePaint::translucentStrokesDoNotBuildUp()
{
    Canvas canvas;
    canvas.widget.setColor(Qt::red);
    canvas.widget.setLineWidth(20);
    canvas.widget.setAlpha(128);
    // Both strokes are drawn with the same settings and so share one stroke layer, where the
    // crossing is not blended twice.
    canvas.stroke(0, {QPointF(20, 100), QPointF(180, 100)});
    canvas.stroke(1, {QPointF(100, 20), QPointF(100, 180)});
    QImage picture = canvas.widget.picture();
    // Blending one stroke over the other would give about 192 here: 128 plus 128 × 127 / 255.
    QCOMPARE(picture.pixelColor(100, 100).alpha(), 128); // where they cross
    QCOMPARE(picture.pixelColor(50, 100).alpha(), 128);
    QCOMPARE(picture.pixelColor(100, 50).alpha(), 128);

    // A change of settings, even to the same colour, commits the layer: the next stroke blends.
    canvas.widget.setColor(Qt::red);
    QCOMPARE(paintedPixels(canvas.widget.strokeLayer()), 0);
    canvas.stroke(2, {QPointF(20, 100), QPointF(180, 100)});
    picture = canvas.widget.picture();
    // This point lies under the stroke that was merged and under the new one, so the two add up.
    QVERIFY(picture.pixelColor(50, 100).alpha() > 128);
    // Only the earlier vertical stroke passes here, which shows that merging the layer leaves its
    // opacity as it was.
    QCOMPARE(picture.pixelColor(100, 50).alpha(), 128);
}

void TestAnnotatePaint::moveWithoutPressStartsTheLineThere()
{
    Canvas canvas;
    canvas.widget.setLineWidth(4);
    // Contact 5 was never pressed. Its first move only sets the starting point, and the second
    // draws from there.
    canvas.widget.updateTouch(1, 5, canvas.at(50, 50), -1);
    canvas.deliver();
    QCOMPARE(paintedPixels(canvas.widget.picture()), 0);
    canvas.widget.updateTouch(1, 5, canvas.at(150, 50), -1);
    canvas.deliver();
    QCOMPARE(canvas.widget.picture().pixelColor(100, 50).alpha(), 255);
    // A release of a contact that is not down changes nothing.
    const QImage before = canvas.widget.picture();
    canvas.widget.removeTouch(1, 99);
    canvas.deliver();
    QCOMPARE(canvas.widget.picture(), before);
}

void TestAnnotatePaint::imagesGrowWithAMarginAndNeverShrink()
{
    QtPaintWidget widget(1.0);
    widget.resize(100, 100);
    widget.show();
    QCOMPARE(widget.canvas().size(), QSize(100, 100));
    widget.resize(101, 50);
    // Only the width had outgrown the 100 × 100 images, yet the height is also set anew from the
    // widget: 50 + 128 = 178.
    QCOMPARE(widget.canvas().size(), QSize(101 + 128, 50 + 128)); // both sides grow
    QCOMPARE(widget.strokeLayer().size(), widget.canvas().size());
    widget.resize(60, 60);
    // 60 × 60 fits into the images, so they are kept as they are.
    QCOMPARE(widget.canvas().size(), QSize(229, 178));

    QtPaintWidget doubled(2.0);
    doubled.resize(100, 100);
    doubled.show();
    // 100 widget pixels are 200 image pixels at a scale of 2, and the margin of 128 is not scaled:
    // 200 + 128 = 328.
    QCOMPARE(doubled.canvas().size(), QSize(328, 328));
    QCOMPARE(doubled.canvas().devicePixelRatio(), 2.0);
}

void TestAnnotatePaint::threeUndosGiveTheEmptyPictureAndRedosRestoreEachStep()
{
    Canvas canvas;
    canvas.widget.setColor(Qt::darkGreen);
    canvas.widget.setLineWidth(6);
    QSignalSpy undoSignals(&canvas.widget, &QtPaintWidget::canUndoChanged);
    QSignalSpy redoSignals(&canvas.widget, &QtPaintWidget::canRedoChanged);
    const QImage empty = canvas.widget.picture();
    QCOMPARE(empty, emptyPicture(empty.size()));
    QList<QImage> steps;
    for (int i = 0; i < 3; ++i) {
        // Has to come before the stroke, since it stores the picture as it is now. The three
        // snapshots are thus the empty picture, step 0 and step 1; step 2 exists only on the
        // canvas.
        canvas.widget.handleNewDrawingOperation();
        canvas.stroke(i, {QPointF(20, 30 + 50 * i), QPointF(180, 40 + 50 * i)});
        steps << canvas.widget.picture();
    }
    // The compression tasks run on the global pool; without the wait, isCompressed() below could
    // be read before they finish.
    QThreadPool::globalInstance()->waitForDone();
    // The newest snapshot is at the front, so index 2 is the oldest.
    QCOMPARE(canvas.widget.undoQueue().size(), 3);
    QVERIFY(canvas.widget.undoQueue().at(2)->isCompressed()); // the empty picture
    QVERIFY(!canvas.widget.undoQueue().at(1)->isCompressed());

    // Undo also has to keep step 2, which is in no snapshot yet, or the third redo below could not
    // bring it back.
    canvas.widget.undo();
    QCOMPARE(canvas.widget.picture(), steps.at(1));
    canvas.widget.undo();
    QCOMPARE(canvas.widget.picture(), steps.at(0));
    canvas.widget.undo();
    QCOMPARE(canvas.widget.picture(), empty);
    QVERIFY(!canvas.widget.canUndo());
    canvas.widget.undo(); // nothing left: nothing happens
    QCOMPARE(canvas.widget.picture(), empty);

    QThreadPool::globalInstance()->waitForDone();
    for (int i = 0; i < 3; ++i) {
        canvas.widget.redo();
        QCOMPARE(canvas.widget.picture(), steps.at(i));
    }
    QVERIFY(!canvas.widget.canRedo());
    QCOMPARE(undoSignals.size(), 3); // true at the first stroke, false at the third undo, true at the first redo
    QCOMPARE(undoSignals.at(1).at(0).toBool(), false);
    // True at the first undo and false at the third redo. The steps between do not change the
    // answer and send no signal.
    QCOMPARE(redoSignals.size(), 2);
    QCOMPARE(redoSignals.at(0).at(0).toBool(), true);
    QCOMPARE(redoSignals.at(1).at(0).toBool(), false);
}

void TestAnnotatePaint::undoThenDrawingEmptiesRedo()
{
    Canvas canvas;
    canvas.widget.handleNewDrawingOperation();
    canvas.stroke(0, {QPointF(20, 20), QPointF(100, 100)});
    canvas.widget.undo();
    // Undo then redo without drawing puts back the very snapshot that was restored.
    const std::shared_ptr<UndoQueueEntry> restored = canvas.widget.redoQueue().first();
    canvas.widget.redo();
    canvas.widget.undo();
    // Comparing shared pointers compares addresses, so this asks for the same entry, not for one
    // with equal pixels.
    QCOMPARE(canvas.widget.redoQueue().first(), restored);

    QSignalSpy redoSignals(&canvas.widget, &QtPaintWidget::canRedoChanged);
    canvas.widget.handleNewDrawingOperation();
    // The new operation alone empties the redo queue; nothing has been drawn yet.
    QVERIFY(!canvas.widget.canRedo());
    QCOMPARE(redoSignals.size(), 1);
    QCOMPARE(redoSignals.first().first().toBool(), false);
}

void TestAnnotatePaint::historyKeepsFiftySnapshots()
{
    Canvas canvas;
    QSignalSpy undoSignals(&canvas.widget, &QtPaintWidget::canUndoChanged);
    canvas.widget.handleNewDrawingOperation();
    // Holding the pointer keeps the entry alive after the queue drops it, so no later entry can
    // get its address and be mistaken for it.
    const std::shared_ptr<UndoQueueEntry> oldest = canvas.widget.undoQueue().first();
    // With the operation above this makes 51, one more than the history holds, so exactly the
    // oldest has to go.
    for (int i = 1; i < 51; ++i) {
        canvas.widget.handleNewDrawingOperation();
        canvas.tap(i * 3, 50, -1);
    }
    QCOMPARE(canvas.widget.undoQueue().size(), QtPaintWidget::kMaxUndoEntries);
    QVERIFY(!canvas.widget.undoQueue().contains(oldest));
    // Undo became possible once and stayed so; dropping the oldest entry is no change.
    QCOMPARE(undoSignals.size(), 1);
    // Lets the tasks on the shared pool end before the next test starts.
    QThreadPool::globalInstance()->waitForDone();
}

void TestAnnotatePaint::undoAfterGrowthKeepsTheCurrentSize()
{
    Canvas canvas;
    canvas.widget.handleNewDrawingOperation();
    canvas.stroke(0, {QPointF(10, 10), QPointF(60, 10)});
    const QImage small = canvas.widget.picture();
    // Taken before the resize, so this snapshot has the old image size while the undo below
    // happens at the new one.
    canvas.widget.handleNewDrawingOperation();
    canvas.widget.resize(400, 300);
    const QSize grown = canvas.widget.canvas().size();
    QVERIFY(grown.width() > small.width());
    // Both points lie outside the first 200 × 200 pixels, so this stroke is drawn where the
    // snapshot has no pixels at all.
    canvas.stroke(1, {QPointF(300, 250), QPointF(350, 250)});
    canvas.widget.undo();
    QCOMPARE(canvas.widget.canvas().size(), grown);
    QCOMPARE(canvas.widget.strokeLayer().size(), grown);
    const QImage restored = canvas.widget.picture();
    // The old picture must return in the top left corner, neither scaled nor moved.
    QCOMPARE(restored.copy(QRect(QPoint(0, 0), small.size())), small);
    QCOMPARE(paintedPixels(restored), paintedPixels(small)); // padded with transparent pixels
}

void TestAnnotatePaint::compressionClaimsAnEntryOnce()
{
    QImage canvasImage = emptyPicture(QSize(64, 64));
    // One red pixel in the canvas image alone makes a blank result, or the two images swapped,
    // show up in the comparisons below.
    canvasImage.setPixelColor(3, 4, Qt::red);
    const QImage strokeImage = emptyPicture(QSize(64, 64));
    auto entry = std::make_shared<UndoQueueEntry>(canvasImage, strokeImage);
    // Two tasks for one entry, as when it comes back to the third place of a queue.
    QThreadPool pool;
    // The pool deletes a task once it has run, so the plain pointer needs no owner here.
    pool.start(new UndoQueueEntryCompressionTask(entry));
    pool.start(new UndoQueueEntryCompressionTask(entry));
    pool.waitForDone();
    QVERIFY(entry->isCompressed());
    QImage canvas;
    QImage stroke;
    entry->retrieveImages(canvas, stroke);
    // An exact comparison: compressing must lose nothing, and a second task must not compress data
    // that is already compressed.
    QCOMPARE(canvas, canvasImage);
    QCOMPARE(stroke, strokeImage);
}

QTEST_MAIN(TestAnnotatePaint)
#include "tst_annotatepaint.moc"
