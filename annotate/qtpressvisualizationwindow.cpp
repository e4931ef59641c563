#include "annotate/qtpressvisualizationwindow.h"

#include "annotate/annotateprefs.h"
#include "annotate/windowhelpers.h"

#include <QApplication>
#include <QDebug>
#include <QPainter>
#include <QPropertyAnimation>
#include <QStringList>
#include <QTimer>

namespace vornannotate {

QPointer<QtPressVisualizationWindow> QtPressVisualizationWindow::theWindow;
double QtPressVisualizationWindow::theLastU = -1;

namespace {
const QColor kDefaultRingColour(56, 120, 190);

void stopAndDelete(QPointer<QPropertyAnimation>& animation)
{
    if (!animation)
        return;
    animation->stop();
    delete animation.data();
    animation.clear();
}
} // namespace

QtPressVisualizationWindow::QtPressVisualizationWindow(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("QtPressVisualizationWindow"));
    platformSpecificPressVisualizationWindowSetup(this);
    setAttribute(Qt::WA_TranslucentBackground);
    setStyleSheet(QStringLiteral("background: transparent"));
    theRadius = getIntegerPreference(QStringLiteral("interactivetouchradius"), 35) * 3 * 0.5;
    thePenWidth = getIntegerPreference(QStringLiteral("interactivetouchpenwidth"), 9);
    const QColor colour = ringColour(getStringPreference(QStringLiteral("interactivetouchpencolour"), QString()));
    theRingPen = QPen(colour, thePenWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    theMargin = int(theRadius + thePenWidth + 5);
    setFixedSize(2 * theMargin, 2 * theMargin);
}

QColor QtPressVisualizationWindow::ringColour(const QString& setting)
{
    const QStringList parts = setting.split(QLatin1Char(','));
    if (parts.size() != 3)
        return kDefaultRingColour;
    return QColor(parts.at(0).trimmed().toInt(), parts.at(1).trimmed().toInt(), parts.at(2).trimmed().toInt());
}

void QtPressVisualizationWindow::setAnimationU(double value)
{
    theAnimationU = value;
    update();
}

void QtPressVisualizationWindow::setFade(double value)
{
    theFade = value;
    update();
}

void QtPressVisualizationWindow::startPressVisualization(int screenX, int screenY, int timeMS)
{
    executeInMainThread([screenX, screenY, timeMS] {
        maybeCreatePressVisualizationWindow();
        theWindow->startVisualization(screenX, screenY, timeMS);
    });
}

void QtPressVisualizationWindow::cancelPressVisualization()
{
    executeInMainThread([] {
        if (theWindow)
            theWindow->cancelVisualization();
    });
}

void QtPressVisualizationWindow::closePressVisualizationWindow()
{
    executeInMainThread([] {
        if (!theWindow)
            return;
        theWindow->close();
        theWindow->deleteLater();
        theWindow.clear();
    });
}

QtPressVisualizationWindow* QtPressVisualizationWindow::window()
{
    return theWindow.data();
}

void QtPressVisualizationWindow::maybeCreatePressVisualizationWindow()
{
    if (theWindow)
        return;
    qDebug() << "Creating press window";
    theWindow = new QtPressVisualizationWindow(nullptr);
    QPointer<QtPressVisualizationWindow> made = theWindow;
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, made, [made] {
        if (!made)
            return;
        made->close();
        made->deleteLater();
        if (theWindow == made)
            theWindow.clear();
    });
}

void QtPressVisualizationWindow::startVisualization(int screenX, int screenY, int timeMS)
{
    if (timeMS < 2)
        return;
    move(screenX - theMargin, screenY - theMargin);
    stopAndDelete(theProgress);
    setFade(1);
    theCancelled = false;
    theProgress = new QPropertyAnimation(this, "animationU", this);
    theProgress->setStartValue(0.0);
    theProgress->setEndValue(1.0);
    theProgress->setDuration(timeMS);
    theProgress->start();
    show();
}

void QtPressVisualizationWindow::cancelVisualization()
{
    stopAndDelete(theProgress);
    theCancelled = true;
    update();
}

void QtPressVisualizationWindow::fadeOut()
{
    stopAndDelete(theFadeAnimation);
    theFadeAnimation = new QPropertyAnimation(this, "fade", this);
    theFadeAnimation->setStartValue(1.0);
    theFadeAnimation->setEndValue(0.0);
    theFadeAnimation->setDuration(kFadeOutMs);
    theFadeAnimation->start();
}

void QtPressVisualizationWindow::clearWindow(QPainter& painter)
{
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::transparent);
    painter.drawRect(rect());
    painter.restore();
}

void QtPressVisualizationWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const double u = theAnimationU;
    if (theCancelled) {
        theCancelled = false;
        clearWindow(painter);
        QTimer::singleShot(0, this, &QWidget::hide);
    } else if (u < theLastU) {
        clearWindow(painter);
    } else if (u > 0.5) {
        painter.setPen(theRingPen);
        painter.setBrush(Qt::NoBrush);
        const int p = int(thePenWidth);
        const QRect arc(p, p, int(width() - 2 * thePenWidth), int(height() - 2 * thePenWidth));
        painter.drawArc(arc, 0, int(-(u - 0.5) * 2 * 5760));
        if (u == 1.0 && theLastU != 1.0)
            QTimer::singleShot(0, this, &QtPressVisualizationWindow::fadeOut);
    }
    theLastU = u;
    if (theFade < 1) {
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.fillRect(rect(), QColor(255, 255, 255, int(theFade * 255)));
        if (theFade == 0) {
            stopAndDelete(theFadeAnimation);
            QTimer::singleShot(0, this, &QWidget::hide);
        }
    }
}

} // namespace vornannotate
