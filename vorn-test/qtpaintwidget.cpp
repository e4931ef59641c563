/*
 * Turns mouse, Qt touch and posted events into brush strokes on an image, and paints that image
 * with labels over it. The mouse has one brush; the other sources keep maps of brushes, one map
 * per device. Brushes call back into paintLine, which draws on the canvas and requests a repaint,
 * and paintEvent then layers background, canvas, labels and gesture text. A resize may enlarge the
 * canvas but does not shrink it, so strokes beyond the edge of a smaller window are kept.
 */
#include "vorn-test/qtpaintwidget.h"

#include "vorn-test/qtcustomtouchevent.h"
#include "vorn-test/testutilities.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QTouchEvent>

#include <cmath>

namespace vorntest {

const QList<QColor> QtPaintWidget::kMouseColours = {
    QColor(152, 0, 0), QColor(0, 0, 152), QColor(0, 128, 0), QColor(96, 48, 0), QColor(96, 0, 96)};

const QList<QColor> QtPaintWidget::kTouchColours = {
    QColor(255, 0, 0),     QColor(0, 255, 0),     QColor(0, 0, 255),     QColor(255, 0, 255), QColor(255, 148, 28),
    QColor(0, 255, 255),   QColor(168, 0, 168),   QColor(0, 168, 0),     QColor(240, 110, 170), QColor(0, 191, 243),
    QColor(166, 124, 82),  QColor(125, 197, 188), QColor(127, 127, 127), QColor(191, 191, 0)};

namespace {
constexpr int kGridSize = 16;
constexpr int kInitialCanvasSize = 100;
// The canvas grows with room to spare, so that small resizes do not copy it each time.
constexpr int kCanvasSlack = 128;
constexpr double kSamePoint = 1e-12;
} // namespace

QtPaintWidget::QtPaintWidget(QWidget* parent)
    : QWidget(parent),
      theCanvas(kInitialCanvasSize, kInitialCanvasSize, QImage::Format_RGBA8888),
      theGestureTextTimer(new QTimer(this)),
      theGridBrush(createGridBrush(kGridSize))
{
    // A QImage made from a size starts with undefined pixels.
    theCanvas.fill(Qt::transparent);
    theGestureTextTimer->setSingleShot(true);
    theGestureTextTimer->setTimerType(Qt::PreciseTimer);
    connect(theGestureTextTimer, &QTimer::timeout, this, &QtPaintWidget::clearGestureText);
    // Without this attribute Qt sends the widget no touch events.
    setAttribute(Qt::WA_AcceptTouchEvents);
}

QtPaintWidget::~QtPaintWidget() = default;

void QtPaintWidget::setShowMouseEvents(bool show)
{
    theShowMouseEvents = show;
}

void QtPaintWidget::setShowQtTouchEvents(bool show)
{
    theShowQtTouchEvents = show;
}

void QtPaintWidget::setRenderScaled(bool scaled)
{
    theRenderScaled = scaled;
}

void QtPaintWidget::clear()
{
    // Only the strokes go: active brushes keep their positions and labels, and their next segment
    // starts from there.
    theCanvas.fill(Qt::transparent);
    update();
}

void QtPaintWidget::setShowGrid(bool show)
{
    theShowGrid = show;
    update();
}

// Follows the order and conditions of paintEvent, so a change to which labels are drawn there
// belongs here too. The gesture text is not included.
QStringList QtPaintWidget::shownLabels() const
{
    QStringList labels;
    auto add = [&labels](const PaintBrush& brush) {
        if (!brush.active)
            return;
        labels << brush.labelText();
        if (brush.hasPressureLabel())
            labels << brush.pressureLabelText();
    };
    if (theShowMouseEvents)
        add(theMouseBrush);
    for (const BrushMap& device : theBrushes) {
        for (const PaintBrush& brush : device)
            add(brush);
    }
    for (const BrushMap& device : theQtTouchBrushes) {
        for (const PaintBrush& brush : device)
            add(brush);
    }
    return labels;
}

void QtPaintWidget::paintLine(const QPointF& from, const QPointF& to, double width, const QColor& colour)
{
    {
        QPainter painter(&theCanvas);
        // Replaces pixels, alpha included, which lets a transparent colour erase.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.setRenderHint(QPainter::Antialiasing);
        if (std::fabs(from.x() - to.x()) <= kSamePoint && std::fabs(from.y() - to.y()) <= kSamePoint) {
            painter.setPen(QPen(colour, 1));
            painter.setBrush(colour);
            // The outline adds half a pixel on each side: at width 4 around (10, 10) the ellipse
            // spans 8.5 to 11.5 and the finished dot 8 to 12.
            const double side = width - 1;
            painter.drawEllipse(QRectF(from.x() - side / 2, from.y() - side / 2, side, side));
        } else {
            painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin));
            painter.drawLine(from, to);
        }
    }
    // Grown by the full width, though the stroke reaches only half of it past the points; the rest
    // covers the rounding to whole pixels. From x = 10 to 20 at width 4, the area runs from 6 to
    // 24.
    const QPoint topLeft(int(qMin(from.x(), to.x()) - width), int(qMin(from.y(), to.y()) - width));
    const QPoint bottomRight(int(qMax(from.x(), to.x()) + width), int(qMax(from.y(), to.y()) + width));
    update(QRect(topLeft, bottomRight));
}

bool QtPaintWidget::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        processQtTouchEvent(static_cast<QTouchEvent*>(event));
        // Accepted even while Qt touches are not shown: Qt sends no updates for a touch whose
        // begin was refused.
        event->accept();
        return true;
    default:
        break;
    }
    // The registered types are known only at run time, so they cannot be case labels above.
    if (event->type() == QtCustomGestureEvent::eventType()) {
        processGesture(*static_cast<QtCustomGestureEvent*>(event));
        event->accept();
        return true;
    }
    if (event->type() == QtCustomTouchEvent::eventType()) {
        processTouchEvent(*static_cast<QtCustomTouchEvent*>(event));
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void QtPaintWidget::paintEvent(QPaintEvent* event)
{
    const QRect exposed = event->rect();
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(exposed.adjusted(-1, -1, 1, 1), theShowGrid ? theGridBrush : QBrush(Qt::white));

    const double ratio = theCanvas.devicePixelRatio();
    // The source rectangle counts image pixels, the exposed one widget units: at ratio 2, x = 10
    // and width 50 become 20 and 100.
    const QRectF source(exposed.x() * ratio, exposed.y() * ratio, exposed.width() * ratio, exposed.height() * ratio);
    painter.drawImage(QRectF(exposed), theCanvas, source);

    if (theShowMouseEvents)
        theMouseBrush.drawBrushLabel(painter);
    // Released contacts may be visited too; drawBrushLabel skips an inactive brush.
    for (const BrushMap& device : theBrushes) {
        for (const PaintBrush& brush : device)
            brush.drawBrushLabel(painter);
    }
    for (const BrushMap& device : theQtTouchBrushes) {
        for (const PaintBrush& brush : device)
            brush.drawBrushLabel(painter);
    }
    if (!theGestureText.isEmpty())
        painter.drawText(QRect(15, height() - 30, 500, 16), Qt::AlignLeft | Qt::AlignVCenter, theGestureText);
}

void QtPaintWidget::resizeEvent(QResizeEvent* event)
{
    const double ratio = bestDevicePixelRatio();
    // The canvas size is in image pixels, so the widget's size is scaled before comparing. A
    // widget 400 wide at ratio 1.5 needs 600; a canvas 100 wide then grows to 400 × 2 + 128 = 928.
    if (width() * ratio > theCanvas.width() || height() * ratio > theCanvas.height()) {
        // Rounded up: a fractional ratio (1.5) needs more pixels than its whole part gives.
        const int whole = int(std::ceil(ratio));
        resizeImage(QSize(qMax(theCanvas.width(), width() * whole + kCanvasSlack),
                          qMax(theCanvas.height(), height() * whole + kCanvasSlack)));
        update();
    }
    QWidget::resizeEvent(event);
}

void QtPaintWidget::resizeImage(const QSize& size)
{
    if (theCanvas.size() == size)
        return;
    QImage grown(size, QImage::Format_RGBA8888);
    // Set before painting starts, so the old canvas is drawn in widget units and its strokes keep
    // their places.
    grown.setDevicePixelRatio(bestDevicePixelRatio());
    grown.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is assigned to the canvas.
        QPainter painter(&grown);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPointF(0, 0), theCanvas);
    }
    theCanvas = grown;
}

QBrush QtPaintWidget::createGridBrush(int size)
{
    QPixmap tile(size, size);
    tile.fill(Qt::white);
    QPainter painter(&tile);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::gray);
    // Only the right and bottom edges are drawn, so neighbouring tiles do not double the lines: at
    // size 16 they fall at 15, 31, 47 and so on.
    painter.drawLine(size - 1, 0, size - 1, size - 1);
    painter.drawLine(0, size - 1, size - 1, size - 1);
    return QBrush(tile);
}

void QtPaintWidget::mousePressEvent(QMouseEvent* event)
{
    if (!theShowMouseEvents) {
        // The base class ignores the event, which lets it go on to the parent widget.
        QWidget::mousePressEvent(event);
        return;
    }
    theMouseBrush.startBrush(*this, event->pos(), buttonIndex(int(event->button())), kMouseColours,
                             tr("Mouse button"), LabelBeside, PaintBrush::kNoPressure, false);
}

void QtPaintWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt delivers the second press of a double click here, so it starts a stroke like the first.
    mousePressEvent(event);
}

void QtPaintWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!theShowMouseEvents) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    // The brush ignores a move while no press has made it active.
    theMouseBrush.moveBrush(*this, event->pos(), kMouseColours, PaintBrush::kNoPressure);
}

void QtPaintWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (!theShowMouseEvents) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // A second button pressed while one is held was ignored: so is its release.
    if (theMouseBrush.matchesIndex(buttonIndex(int(event->button()))))
        theMouseBrush.removeBrush(*this, event->pos(), kMouseColours);
}

void QtPaintWidget::processQtTouchEvent(QTouchEvent* event)
{
    if (!theShowQtTouchEvents)
        return;
    // Devices with the same name share one map, as do events without a device, under the empty
    // name.
    const QString name = event->device() ? event->device()->name() : QString();
    BrushMap& brushes = theQtTouchBrushes[name];
    for (const QTouchEvent::TouchPoint& point : event->touchPoints()) {
        // Scaled, the whole touch surface maps onto the widget: a normalized x of 0.25 lands at
        // 200 in a widget 800 wide.
        const QPointF at = theRenderScaled
                               ? QPointF(point.normalizedPos().x() * width(), point.normalizedPos().y() * height())
                               : point.pos();
        switch (point.state()) {
        case Qt::TouchPointPressed: {
            const QString label = name.isEmpty() ? tr("Qt touch") : tr("Qt device \"%1\" touch").arg(name);
            brushes[point.id()].startBrush(*this, at, point.id(), kTouchColours, label, LabelBelow,
                                           PaintBrush::kNoPressure, false);
            break;
        }
        case Qt::TouchPointMoved:
            brushes[point.id()].moveBrush(*this, at, kTouchColours, PaintBrush::kNoPressure);
            break;
        case Qt::TouchPointReleased:
            brushes[point.id()].removeBrush(*this, at, kTouchColours);
            // Dropped after the last segment, which needs the stored position; the next contact
            // with this id gets a new brush.
            brushes.remove(point.id());
            break;
        // An event also lists points that have not moved; they need no drawing.
        default:
            break;
        }
    }
}

} // namespace vorntest
