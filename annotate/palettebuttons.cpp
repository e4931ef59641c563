/*
 * Draws the palette's two swatch buttons on top of the normal tool button look. Both paint
 * handlers let QToolButton draw first, take the inner rectangle from swatchRect, fill it and
 * outline it. The colour button may add an icon over the fill, while the other button fills with
 * one of two checker brushes built once in its constructor.
 */
#include "annotate/palettebuttons.h"

#include "annotate/windowhelpers.h"

#include "appkit/kit/kitgeometry.h"

#include <QPainter>
#include <QPixmap>

namespace vornannotate {

namespace {
const QColor kOutline(128, 128, 128);

// With a one-pixel pen drawRect reaches one pixel past the rectangle on the right and bottom, so
// those edges lie just outside the fill.
void outline(QPainter& painter, const QRect& swatch)
{
    painter.setPen(QPen(kOutline, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(swatch);
}
} // namespace

QBrush createCheckerBrush(int size, const QColor& squares, const QColor& background)
{
    QPixmap tile(2 * size, 2 * size);
    tile.fill(background);
    QPainter painter(&tile);
    painter.fillRect(0, 0, size, size, squares);
    painter.fillRect(size, size, size, size, squares);
    // Ends painting before the pixmap is shared with the brush.
    painter.end();
    return QBrush(tile);
}

// For a 40 × 40 button whose box comes back unchanged, the swatch starts at (8, 8), measures 25 ×
// 25 and ends at pixel 32.
QRect swatchRect(const QRect& buttonRect, bool downOrChecked)
{
    const QRect box = adjustButtonInteriorBoxForPlatform(
        QRect(QPoint(0, 0), QPoint(buttonRect.width() - 1, buttonRect.height() - 1)), downOrChecked);
    return QRect(box.left() + 8, box.top() + 8, box.width() - 15, box.height() - 15);
}

QtColorButton::QtColorButton(QWidget* parent)
    : QToolButton(parent)
{
}

void QtColorButton::setColor(QColor c)
{
    theColor = c;
    update();
}

void QtColorButton::paintEvent(QPaintEvent* event)
{
    QToolButton::paintEvent(event);
    QPainter painter(this);
    const QRect swatch = swatchRect(rect(), isDown() || isChecked());
    painter.fillRect(swatch, theColor);
    outline(painter, swatch);
    const QSize size = iconSize();
    if (!icon().isNull() && size.width() > 0 && size.height() > 0) {
        const QRect target = vornkit::rectCenteredAt(QPoint((width() - 1) / 2, (height() - 1) / 2), size);
        painter.drawPixmap(target, icon().pixmap(size, QIcon::Normal, QIcon::Off));
    }
}

QtTransparencyButton::QtTransparencyButton(QWidget* parent)
    : QToolButton(parent)
    , theNormalBrush(createCheckerBrush(8, QColor(192, 192, 192), Qt::white))
    , thePressedBrush(createCheckerBrush(8, QColor(128, 128, 128), QColor(192, 192, 192)))
{
}

void QtTransparencyButton::paintEvent(QPaintEvent* event)
{
    QToolButton::paintEvent(event);
    QPainter painter(this);
    const QRect swatch = swatchRect(rect(), isDown() || isChecked());
    // Checked moves the swatch as pressing does, but only pressing darkens the pattern.
    painter.fillRect(swatch, isDown() ? thePressedBrush : theNormalBrush);
    outline(painter, swatch);
}

} // namespace vornannotate
