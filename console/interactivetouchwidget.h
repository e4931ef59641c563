#pragma once

#include "vornpointerevent.h"

#include <QPen>
#include <QWidget>

// The press-and-hold ring: while a touch is held for a right click, the driver's
// interactive-touch records give the hold's progress, and from 42 % on a ring around the
// pointer fills clockwise. At most one ring is on screen; records of other devices are ignored
// while it is.
class InteractiveTouchWidget : public QWidget
{
public:
    // The parent is not used: the ring is a window of its own, centred on the pointer.
    explicit InteractiveTouchWidget(QWidget* parent = nullptr);

    // The filled share, 0 to 100; repaints at once.
    void SetPct(int percent);
    int percent() const { return thePercent; }
    QColor colour() const { return thePen.color(); }

    // Handles one interactive-touch record (GUI thread).
    static void DoInteractiveTouch(const _PointerEvent& record);
    // The ring on screen, or null.
    static InteractiveTouchWidget* current();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPen thePen;
    int theRadius = 0;
    int thePenWidth = 0;
    int thePercent = 0;
};
