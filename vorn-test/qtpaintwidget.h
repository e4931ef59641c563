#pragma once

#include "vorn-test/paintbrush.h"
#include "vorn-test/qtcustomgestureevent.h"
#include "vorn-test/touchposition.h"

#include <QBrush>
#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <QMap>
#include <QPointF>
#include <QString>
#include <QWidget>

class QTimer;
class QTouchEvent;

namespace vorntest {

class QtCustomTouchEvent;

// The test tool's drawing surface. Every contact leaves a stroke on a canvas that keeps it until
// clear(); while a contact is down its label (and a pen's pressure label) follows it. Driver and
// TUIO contacts arrive as posted events from any thread and are logged; the mouse and Qt's own
// touches are drawn directly while their display is on. It also shows the driver's current
// gesture at its bottom and, in full screen, a grid behind the strokes.
class QtPaintWidget : public QWidget
{
    Q_OBJECT
public:
    explicit QtPaintWidget(QWidget* parent = nullptr);
    ~QtPaintWidget() override;

    // Thread-safe: each posts one contact change to the widget, which draws and logs it in its
    // own thread, in posting order.
    void addTouch(int device, int touchId, const TouchPosition& position, const QString& label,
                  BrushLabelPosition labelPosition, double pressure, bool eraser);
    void updateTouch(int device, int touchId, const TouchPosition& position, double pressure);
    void removeTouch(int device, int touchId);
    // Thread-safe: posts a driver gesture record's member.
    void receiveGesture(const GestureData& gesture, quint8 device);

    // Erases every stroke; labels of contacts that are down stay.
    void clear();
    void setShowGrid(bool show);
    bool isShowingGrid() const { return theShowGrid; }
    bool isShowingMouseEvents() const { return theShowMouseEvents; }
    bool isShowingQtTouchEvents() const { return theShowQtTouchEvents; }
    bool isRenderingScaled() const { return theRenderScaled; }

    // The strokes, 32-bit RGBA; it only grows.
    const QImage& canvas() const { return theCanvas; }
    // The labels shown now ("<label> <number>", and "Pressure: n%" after a pen's), in drawing order.
    QStringList shownLabels() const;
    QString gestureText() const { return theGestureText; }

    // Paints into the canvas, replacing its pixels (a transparent colour erases), and repaints
    // the segment's bounding rectangle grown by the width.
    void paintLine(const QPointF& from, const QPointF& to, double width, const QColor& colour);

    static QString gestureDirection(const GestureData& gesture);
    // "Tap", "Two finger drag (left); position: (120 , -5)", ...; empty for an unknown kind.
    static QString gestureDescription(const GestureData& gesture);

    static const QList<QColor> kMouseColours;
    static const QList<QColor> kTouchColours;
    // The least time a gesture's text stays after the gesture started.
    static constexpr int kGestureTextMs = 800;

public slots:
    void clearGestureText();
    void setShowMouseEvents(bool show);
    void setShowQtTouchEvents(bool show);
    void setRenderScaled(bool scaled);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    using BrushMap = QMap<int, PaintBrush>;

    void postTouchEvent(Qt::TouchPointState state, int device, int touchId, const TouchPosition& position,
                        double pressure, bool eraser, const QString& label, BrushLabelPosition labelPosition);
    // Where a posted contact is drawn, in widget coordinates.
    QPointF drawingPoint(const TouchPosition& position) const;
    void processTouchEvent(const QtCustomTouchEvent& event);
    void processTouchPressed(const QtCustomTouchEvent& event);
    void processTouchMoved(const QtCustomTouchEvent& event);
    void processTouchReleased(const QtCustomTouchEvent& event);
    void processQtTouchEvent(QTouchEvent* event);

    void processGesture(const QtCustomGestureEvent& event);
    void displayCurrentGesture(const GestureData& gesture, quint8 device);
    void clearGestureTextAfterAdequateTime();
    void updateGestureTextArea();

    void resizeImage(const QSize& size);
    static QBrush createGridBrush(int size);

    QImage theCanvas;
    PaintBrush theMouseBrush;
    QMap<int, BrushMap> theBrushes;             // device → contact
    QMap<QString, BrushMap> theQtTouchBrushes;  // touch device name → point id
    QMap<int, QMap<int, QPointF>> theLastLoggedPositions;
    QString theGestureText;
    QElapsedTimer theGestureClock;
    QTimer* theGestureTextTimer;
    bool theShowGrid = false;
    QBrush theGridBrush;
    bool theShowMouseEvents = false;
    bool theShowQtTouchEvents = false;
    bool theRenderScaled = true;
};

} // namespace vorntest
