#pragma once

#include <QColor>
#include <QPen>
#include <QPointer>
#include <QPropertyAnimation>
#include <QWidget>

class QPainter;

namespace vornkit {

// The ring around a held press: a transparent overlay that shows nothing for the first half of
// the wait, closes a ring clockwise from three o'clock during the second half, fades it out over
// 125 ms and hides. The apps read the look from their own settings and set the window up for
// their own window server.
class PressVisualizationWindow : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(double animationU READ getAnimationU WRITE setAnimationU)
    Q_PROPERTY(double fade READ getFade WRITE setFade)
public:
    static constexpr int kFadeMs = 125;

    struct Look
    {
        double radius;
        double penWidth;
        QColor colour;
    };
    // Hide at once, or first paint the window empty so no old ring shows on the next start.
    enum class Cancel { HideAtOnce, ClearThenHide };

    PressVisualizationWindow(const Look& look, Cancel cancel, QWidget* parent = nullptr);

    double getAnimationU() const { return theAnimationU; }
    void setAnimationU(double u);
    double getFade() const { return theFade; }
    void setFade(double fade);

    // From the middle to the window's edge: the ring, its pen and 5 pixels.
    int halfSize() const { return theHalfSize; }
    QPen ringPen() const { return theRingPen; }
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
    void clearWindow(QPainter& painter);

    QPen theRingPen;
    double thePenWidth;
    int theHalfSize;
    Cancel theCancelStyle;
    double theAnimationU = 0.0;
    double theFade = 1.0;
    bool theCancelled = false;
    QPointer<QPropertyAnimation> theRingAnimation;
    QPointer<QPropertyAnimation> theFadeAnimation;
    // The progress of the last paint: a new ring starts below it.
    double theLastU = -1.0;
};

} // namespace vornkit
