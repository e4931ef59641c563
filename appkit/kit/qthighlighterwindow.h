#pragma once

#include <QColor>
#include <QFont>
#include <QMap>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QWidget>

namespace vornkit {

// A click-through overlay that draws attention to places on the desktop: animated dashed
// rectangles, a circle, an arrow and a line of outlined text, all in global coordinates. It
// covers just the shapes it shows, hides when it shows nothing, and may close itself after a time.
class QtHighlighterWindow : public QWidget
{
    Q_OBJECT
public:
    explicit QtHighlighterWindow(QWidget* parent = nullptr);
    QtHighlighterWindow(const QRect& rect, QWidget* parent = nullptr);
    QtHighlighterWindow(const QRect& rect, int durationMs, const QColor& color, QWidget* parent = nullptr);
    QtHighlighterWindow(const QString& text, const QPoint& position, int durationMs, const QColor& textColor,
                        int fontSize, QWidget* parent = nullptr);

    // The rectangle for the key, clipped to the desktop grown by a pixel; off every screen it is
    // stored null and neither drawn nor covered.
    void setHighlightRect(const QRect& rect, int key);
    void setHighlightRectColor(const QColor& color, int key);
    void setHighlightColor(const QColor& color);
    void setTextFontSize(int size);
    void setText(const QPoint& position, const QString& text, const QColor& color);
    void clearText();
    void setCircle(const QPoint& center);
    void clearCircle();
    void setArrow(const QPoint& from, const QPoint& to);
    void clearArrow();

    QRect highlightRect(int key) const { return highlightRects.value(key); }
    bool isAnimating() const { return animationTimer.isActive(); }
    double currentAnimationPhase() const { return animationPhase; }
    static constexpr int kAnimationMs = 33;

signals:
    void closed();

protected slots:
    void updateAnimation();

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void initialise();
    void closeAfter(int durationMs);
    void updateGeometry();

    QColor highlightColor{127, 127, 255, 255};
    QColor shadowColor{0, 0, 0, 208};
    double lineWidth = 2.0;
    double shadowWidth = 1.0;
    double lineDashLength = 4.0;
    double shadowDashLength = 2.0;
    double animationPhase = 0.0;
    double circleRadius = 8.0;
    double arrowHeadWidth = 16.0;
    double arrowHeadLength = 18.0;
    QFont textFont;
    QMap<int, QRect> highlightRects;
    QMap<int, QColor> highlightRectColors;
    bool circleShown = false;
    QPoint circleCenter;
    bool arrowShown = false;
    QPoint arrowFrom;
    QPoint arrowTo;
    QPoint textPosition;
    QString text;
    QColor textColor;
    QTimer animationTimer;
};

// The rectangle of the same size whose top-left corner is rect's mapped from global to widget
// coordinates.
QRect mapRectFromGlobal(const QWidget* widget, const QRect& rect);

} // namespace vornkit
