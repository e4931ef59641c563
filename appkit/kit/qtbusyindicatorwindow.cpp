#include "appkit/kit/qtbusyindicatorwindow.h"

#include "appkit/kit/kitgeometry.h"
#include "appkit/kit/overlaywindow.h"

#include <QPainter>

namespace vornkit {

const QColor QtBusyIndicatorWindow::kRingColor(172, 172, 172, 255);
const QColor QtBusyIndicatorWindow::kArcColor(96, 96, 255, 255);

QtBusyIndicatorWindow::QtBusyIndicatorWindow(QWidget* parent)
    : QWidget(parent)
    , theAnimation(new QPropertyAnimation(this, "animationStep", this))
{
    makeOverlayWindow(this);
    resize(kSide, kSide);
    theAnimation->setStartValue(0);
    theAnimation->setEndValue(360);
    theAnimation->setDuration(kTurnMs);
    theAnimation->setLoopCount(-1);
    theAnimation->start();
}

void QtBusyIndicatorWindow::setAnimationStep(const int& value)
{
    theAnimationStep = value;
    update();
}

void QtBusyIndicatorWindow::showCentredAt(const QPoint& centre)
{
    move(centre - QPoint(width() / 2, height() / 2));
    show();
    update();
}

void QtBusyIndicatorWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const QRect ring = centeredRect(QPoint(width() / 2, height() / 2), kRingSide);
    painter.setBrush(Qt::transparent);

    QPen pen(QBrush(kRingColor), 4, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter.setPen(pen);
    painter.drawArc(ring, 0, 360 * 16);

    pen.setColor(kArcColor);
    painter.setPen(pen);
    painter.drawArc(ring, -theAnimationStep * 16, 90 * 16);
    painter.drawArc(ring, -(theAnimationStep + 180) * 16, 90 * 16);
}

} // namespace vornkit
