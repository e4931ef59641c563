// The annotation canvas: pen segments per second from posted contact events to painted pixels on
// a 1920 × 1080 canvas (width 5, alpha 204), a new stroke with its undo snapshot every 200
// segments, on one core. The baseline draws the same segments with QPainter straight into an
// image of the same format. Target: 20,000 segments a second (ten times ten contacts of a 200 Hz
// pen).

#include "annotate/qtcustomtouchevent.h"
#include "annotate/qtpaintwidget.h"

#include "benchstats.h"

#include <QApplication>
#include <QPainter>
#include <QThreadPool>

#include <cmath>
#include <cstdio>

using vornannotate::QtCustomTouchEvent;
using vornannotate::QtPaintWidget;

namespace {
const int kSegments = 20000;
const int kSegmentsPerStroke = 200;
const double kTarget = 20000;

// Where segment i of a stroke goes: a wave across the canvas, a few pixels a step like a pen.
QPointF pointAt(int stroke, int i)
{
    return QPointF((40 + i * 8) % 1900 + 10.0, 100 + stroke * 37 % 900 + 30 * std::sin(i / 10.0));
}

bool drawThroughWidget(QtPaintWidget& widget)
{
    for (int stroke = 0; stroke * kSegmentsPerStroke < kSegments; ++stroke) {
        widget.handleNewDrawingOperation();
        const QPointF first = pointAt(stroke, 0);
        widget.addTouch(1, 0, QPointF(first.x() / 1920, first.y() / 1080), 0.8, false);
        for (int i = 1; i <= kSegmentsPerStroke; ++i) {
            const QPointF p = pointAt(stroke, i);
            widget.updateTouch(1, 0, QPointF(p.x() / 1920, p.y() / 1080), 0.8);
        }
        widget.removeTouch(1, 0);
        QCoreApplication::sendPostedEvents(&widget, QtCustomTouchEvent::eventType());
        QCoreApplication::processEvents(); // the repaints of the stroke
    }
    return true;
}

bool drawByHand(QImage& image)
{
    for (int stroke = 0; stroke * kSegmentsPerStroke < kSegments; ++stroke) {
        QPointF last = pointAt(stroke, 0);
        for (int i = 1; i <= kSegmentsPerStroke; ++i) {
            const QPointF p = pointAt(stroke, i);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.setPen(QPen(QColor(0, 0, 255, 204), 4, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin));
            painter.drawLine(p, last);
            last = p;
        }
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QThreadPool::globalInstance()->setMaxThreadCount(1); // compression on the one other core it may use

    QtPaintWidget widget(1.0);
    widget.resize(1920, 1080);
    widget.show();
    widget.setColor(Qt::blue);
    widget.setLineWidth(5);
    widget.setAlpha(204);
    QCoreApplication::processEvents();
    const qint64 widgetNs = ShortestRunNs(3, [&widget] { return drawThroughWidget(widget); },
                                          [&widget] { widget.clear(); });

    QImage image(1920, 1080, QImage::Format_RGBA8888);
    image.fill(Qt::transparent);
    const qint64 handNs = ShortestRunNs(3, [&image] { return drawByHand(image); });
    QThreadPool::globalInstance()->waitForDone();

    const double rate = PerSecond(kSegments, widgetNs);
    const double baseline = PerSecond(kSegments, handNs);
    PrintAgainstHandWritten("pen segments, 1920 x 1080", 30, "segments", rate, baseline, kTarget,
                            "   (posted events, undo snapshots every 200)\n");
    return rate >= kTarget ? 0 : 1;
}
