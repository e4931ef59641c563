#pragma once

#include <QColor>
#include <QPropertyAnimation>
#include <QWidget>

namespace vornkit {

// A 22 × 22 click-through overlay with a grey ring on which two opposite blue quarters turn
// clockwise once a second, from construction until the window ends.
class QtBusyIndicatorWindow : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int animationStep READ animationStep WRITE setAnimationStep NOTIFY animationStepChanged)
public:
    explicit QtBusyIndicatorWindow(QWidget* parent = nullptr);

    const int& animationStep() const { return theAnimationStep; }
    // Stores the ring's rotation in degrees and schedules a repaint; emits neither signal.
    void setAnimationStep(const int& value);
    // Places the window's middle on the point and shows it.
    void showCentredAt(const QPoint& centre);

    static constexpr int kSide = 22;
    static constexpr int kRingSide = 18;
    static constexpr int kTurnMs = 1000;
    static const QColor kRingColor;
    static const QColor kArcColor;

signals:
    void animationStepChanged();
    void animationStepChangedToValue(int oldValue, int newValue);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int theAnimationStep = 0;
    QPropertyAnimation* theAnimation;
};

} // namespace vornkit
