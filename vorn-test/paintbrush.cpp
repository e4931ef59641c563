/*
 * Draws one contact as a stroke with labels beside it. Strokes go through the widget's paintLine
 * and stay on its canvas, while labels are painted anew from the brush's fields at each repaint. A
 * change must therefore repaint the area the labels leave as well as the one they enter.
 */
#include "vorn-test/paintbrush.h"

#include "vorn-test/qtpaintwidget.h"
#include "vorn-test/testutilities.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>

namespace vorntest {

namespace {
constexpr int kLabelWidth = 500;
constexpr int kLabelHeight = 16;
// Font metrics measure the text laid out in a box wider than any label.
constexpr int kMeasureWidth = 5000;
constexpr Qt::Alignment kLabelAlignment = Qt::AlignLeft | Qt::AlignVCenter;

QRect measured(const QFontMetrics& metrics, const QRect& box, const QString& text)
{
    return metrics.boundingRect(QRect(box.topLeft(), QSize(kMeasureWidth, kLabelHeight)), int(kLabelAlignment), text);
}
} // namespace

void PaintBrush::startBrush(QtPaintWidget& widget, const QPointF& point, int newIndex, const QList<QColor>& colours,
                            const QString& newLabel, BrushLabelPosition newLabelPosition, double newPressure,
                            bool newEraser)
{
    if (active)
        return;
    position = point;
    index = newIndex;
    label = newLabel;
    labelPosition = newLabelPosition;
    pressure = newPressure;
    eraser = newEraser;
    active = true;
    // The fields are set first because colour() reads index and eraser. Two equal points make
    // paintLine draw a dot.
    widget.paintLine(point, point, lineThicknessForPressure(pressure), colour(colours));
    updateLabels(widget);
}

void PaintBrush::moveBrush(QtPaintWidget& widget, const QPointF& point, const QList<QColor>& colours, double newPressure)
{
    if (!active)
        return;
    // Taken before position and pressure change; otherwise the old labels would stay on the
    // screen.
    const QRect before = labelsBoundingRect(widget.fontMetrics());
    widget.paintLine(position, point, lineThicknessForPressure(newPressure), colour(colours));
    position = point;
    pressure = newPressure;
    updateLabels(widget, before);
}

void PaintBrush::removeBrush(QtPaintWidget& widget, const QPointF& point, const QList<QColor>& colours)
{
    if (!active)
        return;
    widget.paintLine(position, point, lineThicknessForPressure(pressure), colour(colours));
    // position stays at the last stored point, so the update covers the labels where they were
    // shown, and the inactive brush no longer draws them.
    active = false;
    updateLabels(widget);
}

void PaintBrush::removeBrush(QtPaintWidget& widget)
{
    if (!active)
        return;
    active = false;
    updateLabels(widget);
}

QString PaintBrush::labelText() const
{
    return QStringLiteral("%1 %2").arg(label).arg(index + 1);
}

QString PaintBrush::pressureLabelText() const
{
    return QtPaintWidget::tr("Pressure: %1%").arg(std::lround(pressure * 100.0));
}

QRect PaintBrush::labelWindowPos() const
{
    const int left = int(position.x() + 8);
    // For a contact at y = 100 the top is 92 beside, 80 above and 104 below; the box beside is
    // centred on the contact.
    int top = int(position.y() - 8);
    if (labelPosition == LabelAbove)
        top -= 12;
    else if (labelPosition == LabelBelow)
        top += 12;
    return QRect(left, top, kLabelWidth, kLabelHeight);
}

QRect PaintBrush::pressureLabelWindowPos() const
{
    return QRect(int(position.x() - 24), int(position.y() + 16), kLabelWidth, kLabelHeight);
}

QRect PaintBrush::labelsBoundingRect(const QFontMetrics& metrics) const
{
    QRect area = measured(metrics, labelWindowPos(), labelText());
    if (hasPressureLabel())
        area = area.united(measured(metrics, pressureLabelWindowPos(), pressureLabelText()));
    return area.adjusted(-2, -2, 2, 2);
}

double PaintBrush::lineThicknessForPressure(double pressure)
{
    if (pressure == kNoPressure)
        return 4;
    // Bounded before the conversion: a device may report more than its maximum.
    const double whole = qBound(-1.0, std::trunc(pressure * 7), 8.0);
    // Pressure 0.5 gives 3.5, cut to 3, so the line is 4 wide; 1.0 gives 8. A reported 2.0 gives
    // 14, bounded to 8, and the clamp brings 9 back to 8.
    return clamp(int(whole) + 1, 1, 8);
}

void PaintBrush::drawBrushLabel(QPainter& painter) const
{
    if (!active)
        return;
    painter.drawText(labelWindowPos(), int(kLabelAlignment), labelText());
    if (hasPressureLabel())
        painter.drawText(pressureLabelWindowPos(), int(kLabelAlignment), pressureLabelText());
}

QColor PaintBrush::colour(const QList<QColor>& colours) const
{
    // Transparent erases because paintLine replaces canvas pixels instead of blending over them.
    return eraser ? QColor(Qt::transparent) : retrieveColor(colours, unsigned(index));
}

void PaintBrush::updateLabels(QtPaintWidget& widget, const QRect& alsoThis) const
{
    // Uniting with a null rectangle changes nothing, so a start or removal repaints just the
    // current label area.
    widget.update(labelsBoundingRect(widget.fontMetrics()).united(alsoThis));
}

} // namespace vorntest
