/*
 * Paints the kit's controls with sub-pixel offsets. The combo box, push button and spin boxes
 * share one path: the margins for the integer pixel ratio give a drawing rectangle in widget
 * coordinates, the style draws the control at the origin of the widget's own cached pixmap, and
 * that pixmap is then drawn into the rectangle, which is where the offset takes effect. The radio
 * button shifts its style option by whole pixels instead and paints straight onto the widget. The
 * line edit lets its base paint and adds frame lines on top.
 */
#include "appkit/kit/adjustedwidgets.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionSpinBox>

#include <cmath>

namespace vornkit {

// Equal and opposite left and right margins move the control, while a positive sum widens it. A
// 100 x 20 combo box gets (0.5, 0, 100, 20) at ratio 2, a half-pixel shift, and (1, 0, 99, 20) at
// ratio 1, a pixel cut from the left.
QRectF adjustedDrawingRect(const QMarginsF& m, const QSize& size)
{
    return QRectF(-m.left(), -m.top(), size.width() + m.left() + m.right(), size.height() + m.top() + m.bottom());
}

// The fraction is cut off, not rounded: a ratio of 1.5 is treated as 1 and 2.5 as 2.
int adjustedPixelRatio(const QWidget* widget)
{
    return int(widget->devicePixelRatioF());
}

// The reference stays valid until a later call replaces the pixmap. An 80 x 24 push button at
// ratio 2 has an 81 x 24 target and so a pixmap of 162 x 48 device pixels.
QPixmap& AdjustedPixmapCache::prepare(const QRectF& target, int ratio)
{
    const QSize pixels(int(target.width() * ratio), int(target.height() * ratio));
    // The size alone does not settle a match: 100 x 20 at ratio 2 and 200 x 40 at ratio 1 need the
    // same number of pixels.
    if (!thePixmap || thePixmap->size() != pixels || thePixmap->devicePixelRatio() != ratio)
        thePixmap = std::make_unique<QPixmap>(pixels);
    // Set before any painter opens on the pixmap, so that the style draws in the widget's logical
    // units.
    thePixmap->setDevicePixelRatio(ratio);
    // A reused pixmap still holds the last painting, which would show through the control's
    // transparent parts.
    thePixmap->fill(Qt::transparent);
    return *thePixmap;
}

namespace {

// Starts at the origin because the pixmap has its own coordinates; the target's offset is applied
// only by drawCached.
QRect optionRect(const QRectF& target)
{
    return QRect(0, 0, int(target.width()), int(target.height()));
}

void drawCached(QWidget* widget, const QRectF& target, const QPixmap& pixmap)
{
    QPainter painter(widget);
    // The source rectangle is in device pixels and the target in logical units, so the whole
    // pixmap lands on the target at full resolution.
    painter.drawPixmap(target, pixmap, QRectF(pixmap.rect()));
}

// Both spin boxes: the edit field's surround in the base colour, then the control.
void paintSpinBox(QAbstractSpinBox* box, QStyleOptionSpinBox& option, AdjustedPixmapCache& cache,
                  const QMarginsF& margins, int ratio)
{
    const QRectF target = adjustedDrawingRect(margins, box->size());
    QPixmap& pixmap = cache.prepare(target, ratio);
    // Must precede subControlRect, which places the edit field from the option's rectangle.
    option.rect = optionRect(target);
    {
        QPainter painter(&pixmap);
        const QRect e = box->style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxEditField);
        const QColor base = box->palette().color(QPalette::Base);
        painter.setPen(base);
        painter.setBrush(base);
        // One unit beyond the edit field on each side; the control is drawn afterwards, so its
        // frame lies over this fill.
        painter.drawRect(QRect(e.x() - 1, e.y() - 1, e.width() + 2, e.height() + 2));
        box->style()->drawComplexControl(QStyle::CC_SpinBox, &option, &painter, box);
    }
    drawCached(box, target, pixmap);
}

} // namespace

QMarginsF QtAdjustedComboBox::margins(int ratio)
{
    return ratio == 2 ? QMarginsF(-0.5, 0, 0.5, 0) : QMarginsF(-1, 0, 0, 0);
}

void QtAdjustedComboBox::paintEvent(QPaintEvent*)
{
    const int ratio = adjustedPixelRatio(this);
    const QRectF target = adjustedDrawingRect(margins(ratio), size());
    QPixmap& pixmap = theCache.prepare(target, ratio);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.rect = optionRect(target);
    {
        // The inner block ends this painter before drawCached reads the pixmap.
        QPainter painter(&pixmap);
        painter.setPen(palette().color(QPalette::Text));
        style()->drawComplexControl(QStyle::CC_ComboBox, &option, &painter, this);
        // The complex control leaves out the current item's icon and text; this second call draws
        // them over it.
        style()->drawControl(QStyle::CE_ComboBoxLabel, &option, &painter, this);
    }
    drawCached(this, target, pixmap);
}

// At ratio 2 the button grows by half a unit on both sides: a width of 80 becomes 81, starting at
// -0.5.
QMarginsF QtAdjustedPushButton::margins(int ratio)
{
    return ratio == 2 ? QMarginsF(0.5, 0, 0.5, 0) : QMarginsF(0, 0, 0, 0);
}

void QtAdjustedPushButton::paintEvent(QPaintEvent*)
{
    const int ratio = adjustedPixelRatio(this);
    const QRectF target = adjustedDrawingRect(margins(ratio), size());
    QPixmap& pixmap = theCache.prepare(target, ratio);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.rect = optionRect(target);
    {
        QPainter painter(&pixmap);
        painter.setPen(palette().color(QPalette::Text));
        style()->drawControl(QStyle::CE_PushButton, &option, &painter, this);
    }
    drawCached(this, target, pixmap);
}

// Ignores the ratio: the control moves one unit to the right and keeps its width.
QMarginsF QtAdjustedRadioButton::margins(int)
{
    return QMarginsF(-1, 0, 1, 0);
}

QRect QtAdjustedRadioButton::adjustedOptionRect(const QRect& rect, int ratio)
{
    const QRectF t = adjustedDrawingRect(margins(ratio), rect.size()).translated(rect.topLeft());
    return QRect(int(std::round(t.x())), int(std::round(t.y())), int(std::round(t.width())),
                 int(std::round(t.height())));
}

void QtAdjustedRadioButton::paintEvent(QPaintEvent*)
{
    QStyleOptionButton option;
    initStyleOption(&option);
    option.rect = adjustedOptionRect(option.rect, adjustedPixelRatio(this));
    QPainter painter(this);
    style()->drawControl(QStyle::CE_RadioButton, &option, &painter, this);
}

// The base paints first, so the two frame lines cover its own edge. At ratio 2 a pen of 0.5 is one
// device pixel wide.
void QtAdjustedCustomUndoLineEdit::paintEvent(QPaintEvent* event)
{
    QtCustomUndoLineEdit::paintEvent(event);
    if (adjustedPixelRatio(this) != 2)
        return;
    QPainter painter(this);
    painter.setBrush(Qt::NoBrush);
    const double w = width();
    const double h = height();
    painter.setPen(QPen(QBrush(QColor(177, 177, 177)), 0.5, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawRect(QRectF(0, 0, w - 0.5, h - 0.5));
    painter.setPen(QPen(QBrush(QColor(240, 240, 240)), 0.5, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    // Lies directly inside the outer line: for a width of 100 the outer rectangle spans 0 to 99.5
    // and this one 0.5 to 99.
    painter.drawRect(QRectF(0.5, 0.5, w - 1.5, h - 1.5));
}

// A 60-wide box is drawn 63 wide from -1.5 at ratio 2, otherwise 62 wide from -1.
QMarginsF QtAdjustedCustomUndoSpinBox::margins(int ratio)
{
    return ratio == 2 ? QMarginsF(1.5, 0, 1.5, 0) : QMarginsF(1, 0, 1, 0);
}

void QtAdjustedCustomUndoSpinBox::paintEvent(QPaintEvent*)
{
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    const int ratio = adjustedPixelRatio(this);
    paintSpinBox(this, option, theCache, margins(ratio), ratio);
}

QMarginsF QtAdjustedCustomUndoDoubleSpinBox::margins(int ratio)
{
    return QtAdjustedCustomUndoSpinBox::margins(ratio);
}

void QtAdjustedCustomUndoDoubleSpinBox::paintEvent(QPaintEvent*)
{
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    const int ratio = adjustedPixelRatio(this);
    paintSpinBox(this, option, theCache, margins(ratio), ratio);
}

} // namespace vornkit
