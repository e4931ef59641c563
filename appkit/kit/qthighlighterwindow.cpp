#include "appkit/kit/qthighlighterwindow.h"

#include "appkit/kit/kitgeometry.h"
#include "appkit/kit/overlaywindow.h"
#include "appkit/kit/textlayout.h"
#include "appkit/kit/updatepauser.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QPainter>
#include <QPolygonF>
#include <QVector2D>

#include <algorithm>

namespace vornkit {

QRect mapRectFromGlobal(const QWidget* widget, const QRect& rect)
{
    return QRect(widget->mapFromGlobal(rect.topLeft()), rect.size());
}

QtHighlighterWindow::QtHighlighterWindow(QWidget* parent)
    : QWidget(parent)
{
    initialise();
}

QtHighlighterWindow::QtHighlighterWindow(const QRect& rect, QWidget* parent)
    : QWidget(parent)
{
    initialise();
    setHighlightRect(rect, 0);
}

QtHighlighterWindow::QtHighlighterWindow(const QRect& rect, int durationMs, const QColor& color, QWidget* parent)
    : QWidget(parent)
{
    initialise();
    highlightColor = color;
    setHighlightRect(rect, 0);
    closeAfter(durationMs);
}

QtHighlighterWindow::QtHighlighterWindow(const QString& text, const QPoint& position, int durationMs,
                                         const QColor& textColor, int fontSize, QWidget* parent)
    : QWidget(parent)
{
    initialise();
    setTextFontSize(fontSize);
    this->textColor = textColor;
    this->text = text;
    textPosition = position;
    updateGeometry();
    closeAfter(durationMs);
}

void QtHighlighterWindow::initialise()
{
    setTextFontSize(24);
    makeOverlayWindow(this);
    animationTimer.setParent(this);
    animationTimer.setInterval(kAnimationMs);
    connect(&animationTimer, &QTimer::timeout, this, &QtHighlighterWindow::updateAnimation);
}

void QtHighlighterWindow::closeAfter(int durationMs)
{
    QTimer::singleShot(durationMs, this, &QWidget::close);
}

void QtHighlighterWindow::setHighlightRect(const QRect& rect, int key)
{
    if (highlightRects.contains(key) && highlightRects.value(key) == rect && isVisible())
        return;
    const QRect clipped = rect.intersected(virtualDesktopRect().adjusted(-1, -1, 1, 1));
    highlightRects.insert(key, clipped.isEmpty() ? QRect() : clipped);
    updateGeometry();
}

void QtHighlighterWindow::setHighlightRectColor(const QColor& color, int key)
{
    highlightRectColors.insert(key, color);
}

void QtHighlighterWindow::setHighlightColor(const QColor& color)
{
    highlightColor = color;
}

void QtHighlighterWindow::setTextFontSize(int size)
{
    textFont = QFontDatabase().font(QStringLiteral("Verdana"), QStringLiteral("regular"), size);
}

void QtHighlighterWindow::setText(const QPoint& position, const QString& newText, const QColor& color)
{
    text = newText;
    textColor = color;
    textPosition = position;
    updateGeometry();
}

void QtHighlighterWindow::clearText()
{
    if (text.isEmpty())
        return;
    text = QLatin1String("");
    updateGeometry();
}

void QtHighlighterWindow::setCircle(const QPoint& center)
{
    if (circleShown && circleCenter == center)
        return;
    circleShown = true;
    circleCenter = center;
    updateGeometry();
}

void QtHighlighterWindow::clearCircle()
{
    circleShown = false;
    updateGeometry();
}

void QtHighlighterWindow::setArrow(const QPoint& from, const QPoint& to)
{
    if (arrowShown && arrowFrom == from && arrowTo == to)
        return;
    arrowShown = true;
    arrowFrom = from;
    arrowTo = to;
    updateGeometry();
}

void QtHighlighterWindow::clearArrow()
{
    arrowShown = false;
    updateGeometry();
}

void QtHighlighterWindow::updateAnimation()
{
    animationPhase += 0.08;
    update();
}

void QtHighlighterWindow::updateGeometry()
{
    UpdatePauser pauser(this, false);
    QRect extent;
    if (!highlightRects.isEmpty()) {
        const int m = int(2 * shadowWidth + lineWidth + 1);
        for (const QRect& rect : qAsConst(highlightRects)) {
            if (!rect.isNull())
                extent = extent.united(rect.adjusted(-m, -m, m, m));
        }
        animationTimer.start();
    } else {
        animationTimer.stop();
    }
    if (circleShown) {
        const double r = circleRadius;
        const int side = int(2 * r + 4);
        extent = extent.united(QRect(int(circleCenter.x() - r - 2), int(circleCenter.y() - r - 2), side, side));
    }
    if (arrowShown) {
        const double d = std::max(arrowHeadWidth, arrowHeadLength);
        const int side = int(2 * d + 4);
        for (const QPoint& end : {arrowFrom, arrowTo})
            extent = extent.united(QRect(int(end.x() - d - 2), int(end.y() - d - 2), side, side));
    }
    if (!text.isEmpty()) {
        const QFontMetrics metrics(textFont);
        const int h = metrics.height();
        const int b = metrics.boundingRect(text).width();
        const int p = int(2 + shadowWidth);
        extent = extent.united(QRect(textPosition.x() - p, textPosition.y() - h / 2 - p, b + 2 * p, h + 2 * p));
    }
    if (!extent.isEmpty()) {
        setGeometry(extent);
        if (isHidden())
            show();
    } else if (!isHidden()) {
        hide();
    }
    update();
}

void QtHighlighterWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPen solidDark(QBrush(shadowColor), int(2 * shadowWidth + lineWidth), Qt::SolidLine);

    if (!highlightRects.isEmpty()) {
        QPen dark(shadowColor);
        dark.setWidth(int(2 * shadowWidth + lineWidth));
        dark.setDashPattern({shadowDashLength, shadowDashLength});
        dark.setDashOffset(animationPhase * shadowDashLength * 2);
        QPen coloured(highlightColor);
        coloured.setWidth(int(lineWidth));
        coloured.setDashPattern({lineDashLength, lineDashLength});
        coloured.setDashOffset(animationPhase * lineDashLength * 2);
        painter.setBrush(Qt::transparent);
        const double o = 1 + lineWidth / 2;
        for (auto it = highlightRects.constBegin(); it != highlightRects.constEnd(); ++it) {
            if (it->isNull())
                continue;
            coloured.setColor(highlightRectColors.value(it.key(), highlightColor));
            const QPoint t = mapFromGlobal(it->topLeft());
            const QRectF stroke(t.x() - o, t.y() - o, it->width() + 2 * o, it->height() + 2 * o);
            painter.setPen(dark);
            painter.drawRect(stroke);
            painter.setPen(coloured);
            painter.drawRect(stroke);
        }
    }
    if (circleShown) {
        painter.setBrush(Qt::transparent);
        const QPoint c = mapFromGlobal(circleCenter);
        const double r = circleRadius;
        const QRect ellipse(int(c.x() - r), int(c.y() - r), int(2 * r), int(2 * r));
        painter.setPen(solidDark);
        painter.drawEllipse(ellipse);
        painter.setPen(QPen(QBrush(highlightColor), int(lineWidth), Qt::SolidLine));
        painter.drawEllipse(ellipse);
    }
    if (arrowShown) {
        const QPointF s = mapFromGlobal(arrowFrom);
        const QPointF t = mapFromGlobal(arrowTo);
        QVector2D u(t - s);
        if (u.length() == 0)
            u = QVector2D(0, 1);
        u.normalize();
        const QPointF up = u.toPointF();
        const QPointF n(u.y(), -u.x());
        const QPolygonF head({t, t - up * arrowHeadLength + n * arrowHeadWidth / 2,
                              t - up * arrowHeadLength - n * arrowHeadWidth / 2});
        const QLineF shaft(s, t - up * arrowHeadLength / 2);
        painter.setPen(solidDark);
        painter.drawLine(shaft);
        painter.setBrush(QBrush(highlightColor));
        painter.setPen(QPen(QBrush(shadowColor), shadowWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.drawConvexPolygon(head);
        painter.setBrush(Qt::transparent);
        painter.setPen(QPen(QBrush(highlightColor), int(lineWidth), Qt::SolidLine));
        painter.drawLine(shaft);
    }
    if (!text.isEmpty()) {
        const int h = QFontMetrics(textFont).height();
        const QPoint p = mapFromGlobal(textPosition);
        drawOutlinedText(painter, textFont, textColor, shadowColor, Qt::AlignLeft, Qt::AlignCenter, shadowWidth,
                         QRectF(p.x(), p.y() - h / 2, 1000.0, h), text);
    }
}

void QtHighlighterWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    emit closed();
}

} // namespace vornkit
