/*
 * Draws contacts into two images and shows one over the other. The touch methods post events,
 * event() receives them on the widget's thread, and handleTouch turns them into segments: pen
 * strokes go into the stroke layer, erasers act on the canvas. Setting colour, width or alpha
 * folds the layer into the canvas. Each repaint also brings the painted region up to date for
 * listeners. Undo and redo swap snapshots of both images, so handleNewDrawingOperation must run
 * before the drawing it is to make undoable.
 */
#include "annotate/qtpaintwidget.h"

#include "annotate/qtcustomtouchevent.h"

#include "appkit/kit/kitgeometry.h"

#include <QCoreApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QThreadPool>
#include <QVector>

#include <cmath>

namespace vornannotate {

const QColor kEraserColor(0, 0, 0, 0);
const QColor kBigEraserColor(255, 0, 0, 0);

namespace {
constexpr int kGrowthMargin = 128;
constexpr int kBigEraserWidth = 120;
} // namespace

QtPaintWidget::QtPaintWidget(double devicePixelRatio, QWidget* parent)
    : QWidget(parent)
    , theRatio(devicePixelRatio)
{
    // Both images keep one common size; resizeEvent grows them once the widget is larger.
    theCanvas = emptyImage(QSize(100, 100));
    theStrokeLayer = emptyImage(QSize(100, 100));
    setAttribute(Qt::WA_AcceptTouchEvents);
}

// Only the changed part is scanned again: it is cut out of the old region and replaced by what
// paintedIn finds there. The signal is held back when the region comes out the same, as when
// drawing over an opaque spot.
void QtPaintWidget::repaintArea(const QRect& area)
{
    const QRect whole = rect();
    const QRect changed = area.isNull() ? whole : area.intersected(whole);
    update(changed);
    const QRegion painted = thePainted.subtracted(changed).united(paintedIn(changed));
    if (painted == thePainted)
        return;
    thePainted = painted;
    emit paintedRegionChanged(thePainted);
}

QRegion QtPaintWidget::paintedIn(const QRect& area) const
{
    // One pixel of each image stands for a widget pixel: rows of runs, in order, as QRegion
    // takes them without merging.
    QVector<QRect> runs;
    // A position beyond the image counts as transparent. In the RGBA formats the alpha is the
    // fourth byte of a pixel, read directly because this runs for many pixels.
    const auto opaque = [](const QImage& image, int x, int y) {
        if (x >= image.width() || y >= image.height())
            return false;
        if (image.format() == QImage::Format_RGBA8888 || image.format() == QImage::Format_RGBA8888_Premultiplied)
            return image.constScanLine(y)[4 * x + 3] != 0;
        return qAlpha(image.pixel(x, y)) != 0;
    };
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const int row = int(y * theRatio);
        int start = -1;
        // Goes one step past the right edge, where shown is false, to close a run that touches it:
        // with right = 9 and pixels 7 to 9 painted, x = 10 appends a run of width 3.
        for (int x = area.left(); x <= area.right() + 1; ++x) {
            const int column = int(x * theRatio);
            const bool shown = x <= area.right() && (opaque(theCanvas, column, row) || opaque(theStrokeLayer, column, row));
            if (shown && start < 0)
                start = x;
            else if (!shown && start >= 0) {
                runs.append(QRect(start, y, x - start, 1));
                start = -1;
            }
        }
    }
    QRegion region;
    region.setRects(runs.constData(), runs.size());
    return region;
}

QImage QtPaintWidget::emptyImage(const QSize& size) const
{
    QImage image(size, QImage::Format_RGBA8888);
    // With the ratio set, painters on the image take widget coordinates and scale them to image
    // pixels.
    image.setDevicePixelRatio(theRatio);
    image.fill(Qt::transparent);
    return image;
}

void QtPaintWidget::addTouch(int device, int touchId, const QPointF& normalised, double pressure, bool inverted)
{
    postTouchEvent(Qt::TouchPointPressed, device, touchId, normalised, pressure, inverted);
}

void QtPaintWidget::updateTouch(int device, int touchId, const QPointF& normalised, double pressure)
{
    postTouchEvent(Qt::TouchPointMoved, device, touchId, normalised, pressure, false);
}

void QtPaintWidget::removeTouch(int device, int touchId)
{
    // The position and pressure are placeholders; a release is handled by its ids alone.
    postTouchEvent(Qt::TouchPointReleased, device, touchId, QPointF(0, 0), -1, false);
}

void QtPaintWidget::postTouchEvent(Qt::TouchPointState state, int device, int touchId, const QPointF& normalised,
                                   double pressure, bool inverted)
{
    const int x = int(normalised.x() * width());
    const int y = int(normalised.y() * height());
    // The event queue takes ownership of the event and delivers it on the widget's thread.
    QCoreApplication::postEvent(this, new QtCustomTouchEvent(state, device, touchId, x, y, normalised, pressure, inverted));
}

// A width of 10 at pressure 0.5 gives 9.9 * 0.5 + 0.1 = 5.05, cut to 5. Pressure is applied before
// the eraser mapping, so it also narrows the normal eraser, down to the bound of 8; the big eraser
// ignores it. A thin pen can come out as 0, which QPen draws as a one-pixel line.
int QtPaintWidget::lineThicknessForPressure(double pressure) const
{
    double width = theLineWidth;
    if (pressure != -1)
        width = (width - 0.1) * pressure + 0.1;
    if (theColor == kEraserColor)
        width = qBound(8.0, vornkit::percent(width, 1, 16) * 56 + 8, 64.0); // widths 1..16 erase 8..64 pixels
    else if (theColor == kBigEraserColor)
        width = kBigEraserWidth;
    return int(width);
}

void QtPaintWidget::paintLine(const QPointF& from, const QPointF& to, double width)
{
    const bool pen = theColor.alpha() != 0;
    // Erasers work on the canvas; setColor has folded the layer into it, so strokes drawn before
    // the switch are within reach.
    QImage& target = pen ? theStrokeLayer : theCanvas;
    const QColor brush = pen ? QColor(theColor.red(), theColor.green(), theColor.blue(), theAlpha) : QColor(Qt::transparent);
    {
        QPainter painter(&target);
        painter.setRenderHint(QPainter::Antialiasing, true);
        // Source replaces pixels instead of blending. Overlapping segments of a half-transparent
        // stroke therefore stay at alpha 128 rather than building up to about 192, and a
        // transparent brush really erases.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.setPen(QPen(brush, width, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin));
        painter.drawLine(from, to);
    }
    // Padded by the full width although the round pen reaches half of it: a 10-pixel line from
    // (50, 50) to (80, 60) repaints (40, 40) to (90, 70). The painter's scope has closed by now,
    // so the scan reads finished pixels.
    const QPoint topLeft(int(std::floor(qMin(from.x(), to.x()) - width)), int(std::floor(qMin(from.y(), to.y()) - width)));
    const QPoint bottomRight(int(std::ceil(qMax(from.x(), to.x()) + width)), int(std::ceil(qMax(from.y(), to.y()) + width)));
    repaintArea(QRect(topLeft, bottomRight));
}

// Strokes drawn after this blend over the earlier ones instead of replacing them. The visible
// picture stays the same, so no repaint is asked for.
void QtPaintWidget::compositeAndResetCurrentStroke()
{
    {
        QPainter painter(&theCanvas);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawImage(QPoint(0, 0), theStrokeLayer);
    }
    theStrokeLayer.fill(Qt::transparent);
}

void QtPaintWidget::resizeImage(const QSize& size)
{
    if (theCanvas.size() == size)
        return;
    // Must come first, since the stroke layer is replaced by an empty one below and only the
    // canvas is carried over. Content stays at the top left, and a smaller size cuts it off.
    compositeAndResetCurrentStroke();
    const QImage fresh = emptyImage(size);
    theStrokeLayer = fresh;
    QImage canvas = fresh.copy();
    {
        QPainter painter(&canvas);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawImage(QPoint(0, 0), theCanvas);
    }
    theCanvas = canvas;
}

// Takes no snapshot itself; a caller that wants the clearing undoable announces a new drawing
// operation first.
void QtPaintWidget::clear()
{
    theCanvas.fill(Qt::transparent);
    theStrokeLayer.fill(Qt::transparent);
    repaintArea();
}

QImage QtPaintWidget::picture() const
{
    QImage shown = theCanvas.copy();
    QPainter painter(&shown);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(QPoint(0, 0), theStrokeLayer);
    return shown;
}

void QtPaintWidget::setColor(QColor newColor)
{
    theColor = newColor;
    // Without this, a new stroke crossing an old one in the layer would overwrite its pixels.
    compositeAndResetCurrentStroke();
}

void QtPaintWidget::setLineWidth(double newLineWidth)
{
    theLineWidth = newLineWidth;
    compositeAndResetCurrentStroke();
}

void QtPaintWidget::setAlpha(int alpha)
{
    theAlpha = alpha;
    compositeAndResetCurrentStroke();
}

bool QtPaintWidget::event(QEvent* event)
{
    // The type number is given out at run time, and matching it is what makes the cast below
    // valid.
    if (event->type() != QtCustomTouchEvent::eventType())
        return QWidget::event(event);
    handleTouch(*static_cast<QtCustomTouchEvent*>(event));
    event->accept();
    return true;
}

void QtPaintWidget::handleTouch(const QtCustomTouchEvent& touch)
{
    const QPointF point(touch.pixelX, touch.pixelY);
    switch (touch.state) {
    case Qt::TouchPointReleased: {
        // A release draws nothing. It forgets the contact's last point, so a later press with the
        // same id starts a new line, and drops a device without contacts left.
        auto device = theLastPoints.find(touch.device);
        if (device != theLastPoints.end()) {
            device->remove(touch.touchId);
            if (device->isEmpty())
                theLastPoints.erase(device);
        }
        break;
    }
    case Qt::TouchPointMoved: {
        auto device = theLastPoints.find(touch.device);
        if (device != theLastPoints.end() && device->contains(touch.touchId))
            paintLine(point, device->value(touch.touchId), lineThicknessForPressure(touch.pressure));
        // A move without a press (its press went to a window rebuilt since) starts the line here.
        theLastPoints[touch.device][touch.touchId] = point;
        break;
    }
    case Qt::TouchPointPressed:
        // A tiny segment with round caps, so a tap without movement still leaves a dot.
        paintLine(point, point + QPointF(0.1, 0.1), lineThicknessForPressure(touch.pressure));
        theLastPoints[touch.device][touch.touchId] = point;
        break;
    default:
        break;
    }
}

void QtPaintWidget::resizeEvent(QResizeEvent* event)
{
    const int ratio = int(theRatio);
    const int pixelWidth = int(width() * theRatio);
    const int pixelHeight = int(height() * theRatio);
    // The images grow but are not shrunk here, so a picture survives a smaller window. At ratio 1,
    // a 1920 × 1080 widget takes them from 100 × 100 to 2048 × 1208, and the margin absorbs small
    // later growth.
    if (pixelWidth > theCanvas.width() || pixelHeight > theCanvas.height()) {
        const QSize grown(qMax(theCanvas.width(), width() * ratio + kGrowthMargin),
                          qMax(theCanvas.height(), height() * ratio + kGrowthMargin));
        resizeImage(grown);
        update();
    }
    QWidget::resizeEvent(event);
}

void QtPaintWidget::paintEvent(QPaintEvent* event)
{
    const QRect r = event->rect();
    QPainter painter(this);
    // Wipes the old pixels to transparent first; blending alone would leave erased strokes
    // visible.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(r, Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Image pixels, not widget pixels: at ratio 2 the area (10, 10, 50, 50) is read from (20, 20,
    // 100, 100).
    const QRectF source(r.x() * theRatio, r.y() * theRatio, r.width() * theRatio, r.height() * theRatio);
    painter.drawImage(QRectF(r), theCanvas, source);
    painter.drawImage(QRectF(r), theStrokeLayer, source);
}

// Undo and redo.

void QtPaintWidget::addUndoEntryToQueue(UndoQueue& queue, const std::shared_ptr<UndoQueueEntry>& entry)
{
    // The newest entry is at the front.
    queue.prepend(entry);
    if (queue.size() > kUncompressedEntries) {
        // The entry that has just become third is compressed on a pool thread; the two newest stay
        // quick to restore.
        auto* task = new UndoQueueEntryCompressionTask(queue.at(kUncompressedEntries));
        QThreadPool::globalInstance()->start(task, 0);
    }
    while (queue.size() > kMaxUndoEntries)
        queue.removeLast();
}

void QtPaintWidget::addUndoEntryForCurrentStateToQueue(UndoQueue& queue)
{
    // After an undo or redo the picture still equals the restored entry, which is reused instead
    // of copying both images again.
    if (theCurrentEntry)
        addUndoEntryToQueue(queue, theCurrentEntry);
    else
        addUndoEntryToQueue(queue, std::make_shared<UndoQueueEntry>(theCanvas, theStrokeLayer));
}

void QtPaintWidget::handleNewDrawingOperation()
{
    addUndoEntryForCurrentStateToQueue(theUndoQueue);
    // The picture is about to differ from the restored entry, so that must no longer stand for it.
    theCurrentEntry.reset();
    // A size of 1 right after adding means the queue was empty before, the one moment the answer
    // changes.
    if (theUndoQueue.size() == 1)
        emit canUndoChanged(true);
    if (!theRedoQueue.isEmpty()) {
        theRedoQueue.clear();
        emit canRedoChanged(false);
    }
}

void QtPaintWidget::restore(const std::shared_ptr<UndoQueueEntry>& entry)
{
    const QSize size = theCanvas.size();
    entry->retrieveImages(theCanvas, theStrokeLayer);
    // The entry may date from before a resize; this brings the images back to the present size.
    resizeImage(size);
    repaintArea();
}

void QtPaintWidget::undo()
{
    if (theUndoQueue.isEmpty())
        return;
    // Saves the present picture before restore() overwrites it. With states s0 and s1 to undo and
    // s2 showing, s2 goes to the redo queue, s1 is shown and s0 remains.
    addUndoEntryForCurrentStateToQueue(theRedoQueue);
    theCurrentEntry = theUndoQueue.takeFirst();
    restore(theCurrentEntry);
    if (theUndoQueue.isEmpty())
        emit canUndoChanged(false);
    if (theRedoQueue.size() == 1)
        emit canRedoChanged(true);
}

void QtPaintWidget::redo()
{
    if (theRedoQueue.isEmpty())
        return;
    // The mirror of undo(), with the queues swapped.
    addUndoEntryForCurrentStateToQueue(theUndoQueue);
    theCurrentEntry = theRedoQueue.takeFirst();
    restore(theCurrentEntry);
    if (theRedoQueue.isEmpty())
        emit canRedoChanged(false);
    if (theUndoQueue.size() == 1)
        emit canUndoChanged(true);
}

} // namespace vornannotate
