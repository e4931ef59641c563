#pragma once

// The ring that shows a press-and-hold on the canvas: drawn clockwise in the second half of the
// wait, complete at its end, then faded out. One window in the process, made on first use; its
// look follows the driver's interactive-touch settings.

#include <QPen>
#include <QPointer>
#include <QWidget>

class QPropertyAnimation;

namespace vornannotate {

class QtPressVisualizationWindow : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(double animationU READ getAnimationU WRITE setAnimationU)
    Q_PROPERTY(double fade READ getFade WRITE setFade)
public:
    static constexpr int kFadeOutMs = 125;

    explicit QtPressVisualizationWindow(QWidget* parent = nullptr);

    void setAnimationU(double value);
    double getAnimationU() const { return theAnimationU; }
    void setFade(double value);
    double getFade() const { return theFade; }
    int margin() const { return theMargin; }
    QPen ringPen() const { return theRingPen; }

    // From any thread: each schedules its work on the main thread and returns at once.
    static void startPressVisualization(int screenX, int screenY, int timeMS);
    static void cancelPressVisualization();
    static void closePressVisualizationWindow();
    // The one window, or null (main thread).
    static QtPressVisualizationWindow* window();

public slots:
    void startVisualization(int screenX, int screenY, int timeMS);
    void cancelVisualization();
    void fadeOut();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static void maybeCreatePressVisualizationWindow();
    void clearWindow(QPainter& painter);
    static QColor ringColour(const QString& setting);

    QPen theRingPen;
    double theAnimationU = 0;
    double theFade = 1;
    double theRadius = 0;
    double thePenWidth = 0;
    int theMargin = 0;
    QPointer<QPropertyAnimation> theProgress;
    QPointer<QPropertyAnimation> theFadeAnimation;
    bool theCancelled = false;

    static QPointer<QtPressVisualizationWindow> theWindow;
    static double theLastU;
};

} // namespace vornannotate
