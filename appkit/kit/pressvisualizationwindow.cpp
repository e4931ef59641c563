#include "appkit/kit/pressvisualizationwindow.h"

#include <QPainter>
#include <QStringList>
#include <QTimer>

namespace vornkit {

namespace {
void stopAndDelete(QPointer<QPropertyAnimation>& animation)
{
    if (!animation)
        return;
    animation->stop();
    delete animation.data();
    animation.clear();
}
} // namespace

QColor PressVisualizationWindow::colourFromSetting(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 3)
        return QColor(56, 120, 190, 255);
    return QColor(parts.at(0).trimmed().toInt(), parts.at(1).trimmed().toInt(), parts.at(2).trimmed().toInt(), 255);
}

PressVisualizationWindow::PressVisualizationWindow(const Look& look, Cancel cancel, QWidget* parent)
    : QWidget(parent)
    , theRingPen(QBrush(look.colour), look.penWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin)
    , thePenWidth(look.penWidth)
    , theHalfSize(int(look.radius + look.penWidth + 5))
    , theCancelStyle(cancel)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setStyleSheet(QStringLiteral("background: transparent"));
    setFixedSize(2 * theHalfSize, 2 * theHalfSize);
}

void PressVisualizationWindow::setAnimationU(double u)
{
    theAnimationU = u;
    update();
}

void PressVisualizationWindow::setFade(double fade)
{
    theFade = fade;
    update();
}

void PressVisualizationWindow::startVisualization(int screenX, int screenY, int timeMS)
{
    if (timeMS < 2)
        return;
    move(screenX - theHalfSize, screenY - theHalfSize);
    stopAndDelete(theRingAnimation);
    setFade(1.0);
    theCancelled = false;
    theRingAnimation = new QPropertyAnimation(this, "animationU", this);
    theRingAnimation->setStartValue(0.0);
    theRingAnimation->setEndValue(1.0);
    theRingAnimation->setDuration(timeMS);
    theRingAnimation->start();
    show();
}

void PressVisualizationWindow::cancelVisualization()
{
    stopAndDelete(theRingAnimation);
    if (theCancelStyle == Cancel::HideAtOnce) {
        hide();
        return;
    }
    theCancelled = true;
    update();
}

void PressVisualizationWindow::fadeOut()
{
    stopAndDelete(theFadeAnimation);
    theFadeAnimation = new QPropertyAnimation(this, "fade", this);
    theFadeAnimation->setStartValue(1.0);
    theFadeAnimation->setEndValue(0.0);
    theFadeAnimation->setDuration(kFadeMs);
    theFadeAnimation->start();
}

void PressVisualizationWindow::clearWindow(QPainter& painter)
{
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    painter.restore();
}

void PressVisualizationWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double u = theAnimationU;
    if (theCancelled) {
        theCancelled = false;
        clearWindow(painter);
        QTimer::singleShot(0, this, &QWidget::hide);
    } else if (u < theLastU) {
        clearWindow(painter);
    } else if (u > 0.5) {
        const int pw = int(thePenWidth);
        const QRect arcRect(pw, pw, int(width() - 2 * thePenWidth), int(height() - 2 * thePenWidth));
        painter.setPen(theRingPen);
        painter.setBrush(Qt::NoBrush);
        painter.drawArc(arcRect, 0, int((u - 0.5) * 2 * -5760));
        if (u == 1.0 && theLastU != 1.0)
            QTimer::singleShot(0, this, &PressVisualizationWindow::fadeOut);
    }
    theLastU = u;
    if (theFade < 1.0) {
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.fillRect(rect(), QColor(255, 255, 255, int(theFade * 255)));
        if (theFade == 0.0) {
            stopAndDelete(theFadeAnimation);
            QTimer::singleShot(0, this, &QWidget::hide);
        }
    }
}

} // namespace vornkit
