/*
 * Turns a Quartz event type and a position into a SyntheticMouseEvent with a button and a click
 * count, and posts it. The count is updated before it is copied into the event, so a press already
 * carries its new number. Callers of postMouseEventCGEventInterface share one poster, so their
 * events form a single click sequence.
 */
#include "console/quartzmouseposter.h"

#include "platform/syntheticinput.h"

#include <QLineF>

namespace {
// Presses and releases closer than this to the last click belong to it.
const qreal kClickDistance = 17;

int buttonOf(unsigned int type)
{
    switch (type) {
    case SyntheticMouseEvent::RightMouseDown:
    case SyntheticMouseEvent::RightMouseUp:
    case SyntheticMouseEvent::RightMouseDragged: return 1;
    case SyntheticMouseEvent::OtherMouseDown:
    case SyntheticMouseEvent::OtherMouseUp:
    case SyntheticMouseEvent::OtherMouseDragged: return 2;
    default: return 0;
    }
}

bool isPress(unsigned int type)
{
    return type == SyntheticMouseEvent::LeftMouseDown || type == SyntheticMouseEvent::RightMouseDown
        || type == SyntheticMouseEvent::OtherMouseDown;
}

bool isRelease(unsigned int type)
{
    return type == SyntheticMouseEvent::LeftMouseUp || type == SyntheticMouseEvent::RightMouseUp
        || type == SyntheticMouseEvent::OtherMouseUp;
}
}

void QuartzMousePoster::countClicks(unsigned int type, int button, const QPointF& at)
{
    const qreal distance = QLineF(theLastClick, at).length();
    if (isPress(type)) {
        // The timer is invalid until the first press, which therefore counts as 1. It restarts at
        // each press: with a 400 ms interval, presses on one spot at 0, 300 and 600 ms count 1, 2
        // and 3, and one at 1100 ms counts 1 again.
        const bool again = theClickTimer.isValid() && theClickTimer.elapsed() < theDoubleClickMs
            && button == theLastButton && distance < kClickDistance;
        if (again) {
            ++theClickCount;
        } else {
            theClickCount = 1;
            theLastButton = button;
        }
        theClickTimer.start();
        theLastClick = at;
    } else if (isRelease(type)) {
        // A release 17 or more pixels from the press ends a drag, not a click, so it carries 0. A
        // quick press near that point then counts as 1. Moves and drags leave the count alone.
        if (distance >= kClickDistance)
            theClickCount = 0;
        theLastClick = at;
    }
}

void QuartzMousePoster::post(unsigned int type, float x, float y)
{
    SyntheticMouseEvent event;
    event.type = int(type);
    event.button = buttonOf(type);
    event.position = QPointF(x, y);
    // X works out the deltas of moves and drags itself.
    countClicks(type, event.button, event.position);
    event.clickState = theClickCount;
    SyntheticInput::instance().postMouseEvent(event);
}

QuartzMousePoster& processQuartzPoster()
{
    static QuartzMousePoster poster;
    return poster;
}

void postMouseEventCGEventInterface(unsigned int type, float x, float y)
{
    processQuartzPoster().post(type, x, y);
}
