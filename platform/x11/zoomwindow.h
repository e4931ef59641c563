#pragma once

#include <QPixmap>
#include <QRect>
#include <QTimer>
#include <QWidget>

// The suite's own magnifier for a desktop without one: a window beside the pointer showing the
// area around it, read from the X server and scaled by the factor. It follows the pointer, stays
// above the other windows without the window manager (override-redirect) and takes no input, so
// clicks reach the windows beneath. It never covers the area it shows. Main thread only.
class ZoomWindow : public QWidget
{
public:
    // Where the area shown and the window are, for a pointer on a screen.
    struct Layout
    {
        QRect source;
        QRect window;
    };

    ZoomWindow();

    // Shows the window at a factor above 1, hides it at 1.
    void setFactor(double factor);
    double factor() const { return theFactor; }

    // A quarter of the screen each way, beside the area shown: to its right, or to its left where
    // the right has no room, and level with the pointer.
    static Layout layoutFor(const QPoint& pointer, const QRect& screen, double factor);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();

    QTimer theTimer;
    QPixmap theArea;
    double theFactor = 1.0;
};
