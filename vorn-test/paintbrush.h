#pragma once

#include "vorn-test/touchposition.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRect>
#include <QString>

class QFontMetrics;
class QPainter;

namespace vorntest {

class QtPaintWidget;

// One drawn contact: where it was last, which colour it takes, and its label while it is down.
struct PaintBrush
{
    // The pressure of a contact that reports none.
    static constexpr double kNoPressure = -1.0;

    QPointF position; // widget coordinates
    int index = 0;    // touch id, cursor id or mouse-button index; shown plus one
    bool active = false;
    QString label;
    BrushLabelPosition labelPosition = LabelBeside;
    double pressure = kNoPressure; // 1.0 full
    bool eraser = false;

    // Each is ignored unless the brush is inactive (start) or active (the others).
    void startBrush(QtPaintWidget& widget, const QPointF& point, int index, const QList<QColor>& colours,
                    const QString& label, BrushLabelPosition labelPosition, double pressure, bool eraser);
    void moveBrush(QtPaintWidget& widget, const QPointF& point, const QList<QColor>& colours, double pressure);
    // The last segment to the point, then inactive.
    void removeBrush(QtPaintWidget& widget, const QPointF& point, const QList<QColor>& colours);
    // Inactive without a last segment.
    void removeBrush(QtPaintWidget& widget);

    bool matchesIndex(int other) const { return index == other; }
    // "<label> <index + 1>".
    QString labelText() const;
    // "Pressure: <percent>%".
    QString pressureLabelText() const;
    bool hasPressureLabel() const { return pressure != kNoPressure; }
    QRect labelWindowPos() const;
    QRect pressureLabelWindowPos() const;
    // The area both labels cover, grown by 2 pixels: what a label change repaints.
    QRect labelsBoundingRect(const QFontMetrics& metrics) const;
    // 4 without pressure, else the whole part of pressure × 7, plus 1, within 1..8.
    static double lineThicknessForPressure(double pressure);
    // Nothing for an inactive brush.
    void drawBrushLabel(QPainter& painter) const;

private:
    QColor colour(const QList<QColor>& colours) const;
    void updateLabels(QtPaintWidget& widget, const QRect& alsoThis = QRect()) const;
};

} // namespace vorntest
