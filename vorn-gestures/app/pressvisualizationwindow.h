#pragma once

#include <QPen>
#include <QPropertyAnimation>
#include <QPointer>
#include <QWidget>

namespace vorngestures {

// The ring around a held finger: a transparent overlay that shows nothing for the first half of
// the press time, closes a ring clockwise from three o'clock during the second half, fades it out
// over 125 ms and hides. Its size, pen and colour come from the driver's interactive-touch
// settings, read once.
class PressVisualizationWindow : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(double animationU READ getAnimationU WRITE setAnimationU)
    Q_PROPERTY(double fade READ getFade WRITE setFade)
public:
    static constexpr int kFadeMs = 125;

    explicit PressVisualizationWindow(QWidget* parent = nullptr);

    double getAnimationU() const { return theAnimationU; }
    void setAnimationU(double u);
    double getFade() const { return theFade; }
    void setFade(double fade);

    int halfSize() const { return theHalfSize; }
    QColor ringColour() const { return theRingPen.color(); }
    QPropertyAnimation* ringAnimation() const { return theRingAnimation; }
    QPropertyAnimation* fadeAnimation() const { return theFadeAnimation; }

    // "r,g,b" in decimal; any other number of parts gives the suite's blue.
    static QColor colourFromSetting(const QString& text);

public slots:
    void startVisualization(int screenX, int screenY, int timeMS);
    void cancelVisualization();
    void fadeOut();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void clearWindow(class QPainter& painter);

    QPen theRingPen;
    double theRingRadius;
    double thePenWidth;
    int theHalfSize;
    double theAnimationU = 0.0;
    double theFade = 1.0;
    QPointer<QPropertyAnimation> theRingAnimation;
    QPointer<QPropertyAnimation> theFadeAnimation;
    // The progress of the last paint: a new ring starts below it.
    double theLastU = -1.0;
};

} // namespace vorngestures
