/*
 * Turns the pointer's height during a drag into a signed speed, which a timer adds to the vertical
 * scroll bar on each tick, so scrolling goes on while the pointer rests near an edge. Drag moves
 * start and stop the timer; leaving or dropping stops it.
 */
#include "appkit/kit/automaticscroller.h"

#include <QAbstractItemView>
#include <QDragMoveEvent>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace vornkit {

AutomaticScroller::AutomaticScroller(QAbstractItemView* view)
    : QObject(view)
    , theView(view)
{
    theTimer.setInterval(kTickMs);
    connect(&theTimer, &QTimer::timeout, this, &AutomaticScroller::onTimerFired);
}

void AutomaticScroller::onTimerFired()
{
    QScrollBar* bar = theView->verticalScrollBar();
    // The bar clamps the value to its range, so ticks at either end change nothing.
    bar->setValue(bar->value() + theSpeed);
}

bool AutomaticScroller::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragLeave:
    case QEvent::Drop:
        if (theTimer.isActive())
            theTimer.stop();
        break;
    case QEvent::DragEnter:
        theSpeed = 0;
        break;
    case QEvent::DragMove: {
        const int margin = theView->autoScrollMargin();
        const int y = int(std::lround(static_cast<QDragMoveEvent*>(event)->posF().y()));
        const int height = theView->viewport()->height();
        // With a margin of 16 and a height of 200, y = 4 gives -12, y = 100 gives 0 and y = 195
        // gives 11.
        if (y < margin)
            theSpeed = y - margin;
        else
            theSpeed = std::max(0, y + margin - height);
        if (theSpeed != 0) {
            // Restarting a running timer on each move would keep putting off its next tick.
            if (!theTimer.isActive())
                theTimer.start();
        } else if (theTimer.isActive()) {
            theTimer.stop();
        }
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace vornkit
