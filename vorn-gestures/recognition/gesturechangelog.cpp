// The recogniser's debug log of what changed in an update: swipe directions and edges, the
// direction of a zoom and of a rotation.

#include "vorn-gestures/recognition/gestureanalyzer.h"

#include <QDebug>

#include <iterator>

namespace {
// By swipe direction.
const char* const kSwipeTexts[] = {nullptr, "...Detected: Swiping LEFT", "...Detected: Swiping RIGHT",
                                   "...Detected: Swiping UP", "...Detected: Swiping DOWN"};
const char* const kEdgeTexts[] = {nullptr, "...Detected: Swiping from LEFT edge", "...Detected: Swiping from RIGHT edge",
                                  "...Detected: Swiping from TOP edge", "...Detected: Swiping from BOTTOM edge"};

// Code 0 has a null entry and codes outside 1 to 4 give null as well, which the callers take as
// nothing to log.
const char* textFor(const char* const (&texts)[5], int code)
{
    return code > 0 && code < int(std::size(texts)) ? texts[code] : nullptr;
}

// 1 above the threshold, -1 below its negative, else the direction stays.
int directionOf(double value, double threshold, int direction)
{
    // The band between the thresholds keeps a slow or trembling motion from flipping the
    // direction: with 0.002, the values 0.003, 0.001 and -0.003 give 1, 1 and -1.
    if (value > threshold)
        return 1;
    if (value < -threshold)
        return -1;
    return direction;
}
}

void HXGestureAnalyzer::log(const QString& message) const
{
    // The message is filled in last, so a percent sign followed by a digit in it is not taken for
    // a placeholder.
    qDebug().noquote() << QStringLiteral("[id %1] %2").arg(theSourceIndex).arg(message);
}

void HXGestureAnalyzer::logChanges()
{
    if (theCurrentType == HXGestureNone) {
        // Forgetting the logged values lets the next gesture log its direction again, even if it
        // is the same one.
        theLogged = HXGestureData();
        theLoggedSwipe = theLoggedZoom = theLoggedRotation = 0;
        return;
    }
    if (theWorking.swipeDirection != theLoggedSwipe) {
        if (const char* text = textFor(kSwipeTexts, theWorking.swipeDirection))
            log(QString::fromLatin1(text));
        // Stored even when there was no text, so a return to 0 makes the same direction count as
        // new later.
        theLoggedSwipe = theWorking.swipeDirection;
    }
    if (theWorking.swipeEdge != theLogged.swipeEdge) {
        if (const char* text = textFor(kEdgeTexts, theWorking.swipeEdge))
            log(QString::fromLatin1(text));
    }
    if (theCurrentType == HXGesturePinchAndSpread) {
        const int zoom = directionOf(theWorking.scaleDelta, 0.002, theLoggedZoom);
        // A difference here means 1 or -1, as directionOf gives 0 just when the logged direction
        // is 0 too; small changes at the start log nothing.
        if (zoom != theLoggedZoom)
            log(zoom == 1 ? QStringLiteral("... Detected: Zooming out") : QStringLiteral("... Detected: Zooming in"));
        theLoggedZoom = zoom;
    } else if (theCurrentType == HXGestureRotate) {
        const int rotation = directionOf(theWorking.rotationDelta, 0.25, theLoggedRotation);
        if (rotation != theLoggedRotation)
            log(rotation == 1 ? QStringLiteral("... Detected: Rotating anti-clockwise")
                              : QStringLiteral("... Detected: Rotating clockwise"));
        theLoggedRotation = rotation;
    }
    // Copied last, because the edge test above compares with the previous update's record.
    theLogged = theWorking;
}
