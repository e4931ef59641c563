/*
 * Sets up a transparent window over one monitor and fills it with a paint widget. The widget takes
 * its drawing settings, undo steps and new-operation notices from the ApplicationManager and
 * reports back whether it can undo or redo. Its painted region becomes the window's shape, and a
 * new window size is passed on to the widget.
 */
#include "annotate/qtpaintwindow.h"

#include "annotate/applicationmanager.h"
#include "annotate/qtpaintwidget.h"
#include "annotate/windowhelpers.h"

#include "platform/windowproperties.h"

#include <QDebug>
#include <QResizeEvent>

namespace vornannotate {

QtPaintWindow::QtPaintWindow(const QRect& geometry, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("QtPaintWindow"));
    setStyleSheet(QStringLiteral("background:transparent;"));
    setAttribute(Qt::WA_TranslucentBackground);
    // Setup and geometry precede show(), so the window first appears in place.
    platformSpecificPaintWindowSetup(this);
    setGeometry(geometry);
    show();
    createPaintWidget();
    // Without a compositor the window would cover the desktop in black: it shows only what is
    // drawn, nothing at first.
    WindowProperties::instance().shapeToContent(this, QRegion());
    connect(thePaintWidget, &QtPaintWidget::paintedRegionChanged, this,
            [this](const QRegion& painted) { WindowProperties::instance().shapeToContent(this, painted); });
}

void QtPaintWindow::createPaintWidget()
{
    ApplicationManager* shell = ApplicationManager::get();
    // metric() returns an integer, so the widget works with a whole ratio.
    thePaintWidget = new QtPaintWidget(double(metric(QPaintDevice::PdmDevicePixelRatio)), this);
    thePaintWidget->setGeometry(0, 0, width(), height());
    // The signals below only tell of later changes, so a window created in mid-session needs the
    // present values first.
    thePaintWidget->setColor(shell->currentColor());
    thePaintWidget->setAlpha(shell->currentAlpha());
    thePaintWidget->setLineWidth(shell->currentLineWidth());
    connect(shell, &ApplicationManager::currentColorChanged, thePaintWidget, &QtPaintWidget::setColor);
    connect(shell, &ApplicationManager::currentLineWidthChanged, thePaintWidget, &QtPaintWidget::setLineWidth);
    connect(shell, &ApplicationManager::currentAlphaChanged, thePaintWidget, &QtPaintWidget::setAlpha);
    connect(shell, &ApplicationManager::newDrawingOperationStarted, thePaintWidget,
            &QtPaintWidget::handleNewDrawingOperation);
    connect(shell, &ApplicationManager::undo, thePaintWidget, &QtPaintWidget::undo);
    connect(shell, &ApplicationManager::redo, thePaintWidget, &QtPaintWidget::redo);
    connect(thePaintWidget, &QtPaintWidget::canUndoChanged, shell, &ApplicationManager::handleCanUndoChanged);
    connect(thePaintWidget, &QtPaintWidget::canRedoChanged, shell, &ApplicationManager::handleCanRedoChanged);
    thePaintWidget->show();
}

void QtPaintWindow::resizeEvent(QResizeEvent* event)
{
    // A resize can arrive during show() in the constructor, before the widget exists.
    if (thePaintWidget)
        thePaintWidget->setGeometry(0, 0, event->size().width(), event->size().height());
    QWidget::resizeEvent(event);
}

void QtPaintWindow::updateGeometry(const QRect& geometry, int monitor)
{
    if (this->geometry() == geometry)
        return;
    // The resize event that follows fits the paint widget, which grows its images if needed.
    setGeometry(geometry);
    qDebug().nospace() << "Resizing paint window for monitor: " << monitor << " to: " << geometry;
}

} // namespace vornannotate
