#pragma once

// The drawing surface of one monitor: the committed canvas and the layer of the pen strokes since
// the last composite, antialiased segments per contact, erasers, clearing, and an undo and redo
// history of whole-picture snapshots. Contacts arrive from any thread as posted events; every
// image is touched only on the widget's own (main) thread.

#include "annotate/undoqueueentry.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QMap>
#include <QPointF>
#include <QRegion>
#include <QWidget>

#include <memory>

namespace vornannotate {

class QtCustomTouchEvent;

// Colours with alpha 0 erase; these two are recognised by exact comparison.
extern const QColor kEraserColor;    // 0, 0, 0, 0: width follows the line width
extern const QColor kBigEraserColor; // 255, 0, 0, 0: always 120 pixels

class QtPaintWidget : public QWidget
{
    Q_OBJECT
public:
    using UndoQueue = QList<std::shared_ptr<UndoQueueEntry>>;
    static constexpr int kMaxUndoEntries = 50;
    static constexpr int kUncompressedEntries = 2;

    explicit QtPaintWidget(double devicePixelRatio, QWidget* parent = nullptr);

    // From any thread: post the contact change to the widget.
    void addTouch(int device, int touchId, const QPointF& normalised, double pressure, bool inverted);
    void updateTouch(int device, int touchId, const QPointF& normalised, double pressure);
    void removeTouch(int device, int touchId);
    void postTouchEvent(Qt::TouchPointState state, int device, int touchId, const QPointF& normalised,
                        double pressure, bool inverted);

    // Whole pixels of a segment at the pressure (-1: the full line width) with the current colour.
    int lineThicknessForPressure(double pressure) const;
    void paintLine(const QPointF& from, const QPointF& to, double width);
    void compositeAndResetCurrentStroke();
    void resizeImage(const QSize& size);
    void clear();

    bool canUndo() const { return !theUndoQueue.isEmpty(); }
    bool canRedo() const { return !theRedoQueue.isEmpty(); }

    QColor color() const { return theColor; }
    double lineWidth() const { return theLineWidth; }
    int alpha() const { return theAlpha; }
    double devicePixelRatioUsed() const { return theRatio; }
    const QImage& canvas() const { return theCanvas; }
    const QImage& strokeLayer() const { return theStrokeLayer; }
    // What the widget shows: the stroke layer over the canvas.
    QImage picture() const;
    const UndoQueue& undoQueue() const { return theUndoQueue; }
    const UndoQueue& redoQueue() const { return theRedoQueue; }

    static void addUndoEntryToQueue(UndoQueue& queue, const std::shared_ptr<UndoQueueEntry>& entry);
    void addUndoEntryForCurrentStateToQueue(UndoQueue& queue);

signals:
    void canUndoChanged(bool canUndo);
    void canRedoChanged(bool canRedo);
    // Where the picture is not transparent, in the widget's pixels: after every change of it.
    void paintedRegionChanged(const QRegion& painted);

public slots:
    void setColor(QColor newColor);
    void setLineWidth(double newLineWidth);
    void setAlpha(int alpha);
    void undo();
    void redo();
    void handleNewDrawingOperation();

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void handleTouch(const QtCustomTouchEvent& touch);
    QImage emptyImage(const QSize& size) const;
    // The painted region is found again in the area (the whole widget when null).
    void repaintArea(const QRect& area = QRect());
    QRegion paintedIn(const QRect& area) const;
    // Restores the entry into the images at the size they had.
    void restore(const std::shared_ptr<UndoQueueEntry>& entry);

    QColor theColor = Qt::black;
    double theLineWidth = 1.0;
    int theAlpha = 255;
    const double theRatio;
    QImage theCanvas;
    QImage theStrokeLayer;
    QMap<int, QMap<int, QPointF>> theLastPoints;
    UndoQueue theUndoQueue;
    UndoQueue theRedoQueue;
    std::shared_ptr<UndoQueueEntry> theCurrentEntry;
    QRegion thePainted;
};

} // namespace vornannotate
