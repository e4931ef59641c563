#include "vorn-gestures/app/pressvisualizationwindow.h"

#include "vorn-gestures/services/preferencecache.h"
#include "vorn-tuio/kit/overlaywindow.h"

#include <QPainter>
#include <QPropertyAnimation>
#include <QTimer>

namespace vorngestures {

QColor PressVisualizationWindow::colourFromSetting(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 3)
        return QColor(56, 120, 190, 255);
    return QColor(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), 255);
}

PressVisualizationWindow::PressVisualizationWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus
                          | Qt::NoDropShadowWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setStyleSheet(QStringLiteral("background: transparent"));
    vornkit::makeOverlayWindow(this);

    theRingRadius = getIntegerPreference(QStringLiteral("InteractiveTouchRadius"), 35) * 1.5;
    thePenWidth = getIntegerPreference(QStringLiteral("interactivetouchpenwidth"), 9);
    const QColor colour = colourFromSetting(getStringPreference(QStringLiteral("interactivetouchpencolour"), QString()));
    theRingPen = QPen(QBrush(colour), thePenWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    theHalfSize = int(theRingRadius + thePenWidth + 5);
    setFixedSize(2 * theHalfSize, 2 * theHalfSize);

    show();
    QTimer::singleShot(5, this, &QWidget::hide);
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
    delete theRingAnimation.data();
    setFade(1.0);
    theRingAnimation = new QPropertyAnimation(this, "animationU", this);
    theRingAnimation->setStartValue(0.0);
    theRingAnimation->setEndValue(1.0);
    theRingAnimation->setDuration(timeMS);
    theRingAnimation->start();
    show();
}

void PressVisualizationWindow::cancelVisualization()
{
    delete theRingAnimation.data();
    hide();
}

void PressVisualizationWindow::fadeOut()
{
    delete theFadeAnimation.data();
    theFadeAnimation = new QPropertyAnimation(this, "fade", this);
    theFadeAnimation->setStartValue(1.0);
    theFadeAnimation->setEndValue(0.0);
    theFadeAnimation->setDuration(kFadeMs);
    theFadeAnimation->start();
}

void PressVisualizationWindow::clearWindow(QPainter& painter)
{
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), QColor(255, 255, 255, 0));
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void PressVisualizationWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double u = theAnimationU;
    if (u < theLastU) {
        clearWindow(painter);
    } else if (u > 0.5) {
        const int pw = int(thePenWidth);
        const QRect arcRect(pw, pw, int(width() - 2 * thePenWidth), int(height() - 2 * thePenWidth));
        painter.setPen(theRingPen);
        painter.drawArc(arcRect, 0, int((u - 0.5) * 2 * -5760));
        if (u == 1.0 && theLastU != 1.0)
            QTimer::singleShot(0, this, &PressVisualizationWindow::fadeOut);
    }
    theLastU = u;
    if (theFade < 1.0) {
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.fillRect(rect(), QColor(255, 255, 255, int(theFade * 255)));
        if (theFade == 0.0) {
            delete theFadeAnimation.data();
            QTimer::singleShot(0, this, &QWidget::hide);
        }
    }
}

} // namespace vorngestures
