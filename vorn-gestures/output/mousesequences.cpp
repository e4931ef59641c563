/*
 * Turns clicks, double clicks and drags into series of move, button, wait and proximity records on
 * the shared event queue, and measures screen zoom with tagged probe moves. Click and drag calls
 * hold the queue mutex for the whole series, so that no other holder of the mutex can put records
 * in between. A click ends by restoring the saved cursor and arming the waits; a drag spans
 * several calls, linked by the last position kept here. The zoom part posts its two probes
 * directly, past the queue, and a separate later call moves the cursor to where a probe landed.
 */
#include "vorn-gestures/output/mousesequences.h"

#include "platform/displaylist.h"
#include "platform/screenmagnifier.h"
#include "platform/syntheticinput.h"
#include "vorn-gestures/output/appeventtag.h"
#include "vorn-gestures/output/eventposting.h"
#include "vorn-gestures/output/eventpostingqueue.h"
#include "vorn-gestures/output/macprimitives.h"
#include "vorn-gestures/output/savedcursor.h"
#include "vorn-gestures/output/screenzoom.h"
#include "vorn-gestures/recognition/screengeometry.h"
#include "vorn-gestures/shell/shellpreferences.h"

#include <QtDebug>

#include <cfloat>
#include <optional>

namespace {
using Q = QueuedMouseEvent;

struct ButtonTypes
{
    int down, up, dragged;
};

// Nothing for a button without records.
std::optional<ButtonTypes> buttonTypes(int button)
{
    // Callers must allow for no value: with button 3 a click queues its moves and the cursor
    // restore but no press or release.
    switch (button) {
    case 0: return ButtonTypes{Q::LeftMouseDown, Q::LeftMouseUp, Q::LeftMouseDragged};
    case 1: return ButtonTypes{Q::RightMouseDown, Q::RightMouseUp, Q::RightMouseDragged};
    case 2: return ButtonTypes{Q::OtherMouseDown, Q::OtherMouseUp, Q::OtherMouseDragged};
    default: return std::nullopt;
    }
}

// Written and read only by queueDragStep, under the queue mutex. It lets a step without movement
// be skipped and tells the end of the drag where to release.
Vector2D lastDragPosition = kZeroVector;

void queue(bool replace, const QueuedMouseEvent& record)
{
    enqueueMouseEvent(replace, record);
}

// The wiggle before a sequence: a move to the screen corner farthest from the point and a wait of
// the wiggle time in a new generation. True when one was queued.
bool queueWiggle(const char* text, bool tablet, const Vector2D& position, bool replace = true)
{
    const int wiggle =
        ShellPreferences::instance().getIntegerPreference(QStringLiteral("gesture mouse wiggle duration"), 0);
    // The default of 0 turns the wiggle off; the caller then has to open the wait generation
    // itself.
    if (wiggle <= 0)
        return false;
    qDebug() << text << wiggle << "milliseconds)";
    const QPoint corner = farthestScreenCornerFromPoint(position.toPoint());
    queue(replace, Q::mouse(Q::MouseMoved, tablet, false, 0, 0, Vector2D::fromPoint(corner)));
    queue(replace, Q::wait(wiggle, false));
    return true;
}

// The start of a click or double click: the proximity record of a pen's left click, the wiggle
// and the landing-probe move. True when the wiggle queued a wait.
bool queueClickStart(const char* wiggleText, int button, int tabletMode, const Vector2D& position)
{
    const bool tablet = tabletMode != 0;
    // Only mode 1 announces the pen, and it does so ahead of any move, so the pen is near before
    // it points. Other nonzero modes still mark their mouse records as tablet ones.
    if (button == 0 && tabletMode == 1)
        queue(true, Q::proximity(true, false, position));
    const bool wiggled = queueWiggle(wiggleText, tablet, position);
    queue(true, Q::mouse(Q::MouseMoved, tablet, false, 1, 0, position));
    return wiggled;
}

// Closes both click sequences. The restore is queued behind the last release, and the waits are
// armed only once the whole series is in the queue. The pen's departure is left to a timer, given
// the position and the click length.
void queueClickEnd(int button, int tabletMode, int clickLengthMs, const Vector2D& position)
{
    restoreSavedMousePosition(tabletMode != 0, true);
    armQueuedWaits();
    if (button == 0 && tabletMode == 1) {
        setProximityUpPosition(position);
        startProximityUpTimer(clickLengthMs);
    }
}
}

// For button 0, mode 0, 50 ms and no wiggle, the queue receives a move, a press at pressure 1.0, a
// wait of 50 and a release at pressure 0, all at one rounded point, and then the cursor restore.
void queueClick(int button, int tabletMode, int clickLengthMs, const Vector2D& at)
{
    QMutexLocker lock(&eventQueueMutex());
    const Vector2D position = at.rounded();
    const bool tablet = tabletMode != 0;
    const bool wiggled = queueClickStart("(wiggling cursor before click for", button, tabletMode, position);
    if (const std::optional<ButtonTypes> types = buttonTypes(button)) {
        queue(true, Q::mouse(types->down, tablet, false, 2, 1.0, position));
        // After a wiggle this wait joins the generation the wiggle opened; without one it is the
        // first wait and opens a new generation.
        queue(true, Q::wait(clickLengthMs, wiggled));
        queue(true, Q::mouse(types->up, tablet, false, 2, 0, position));
    }
    queueClickEnd(button, tabletMode, clickLengthMs, position);
}

// With a click length of 30 ms and an interval of 100 ms, the second press follows the first by
// about 130 ms. On the Quartz path that sum, not the interval alone, has to stay below the
// system's double-click time for the second press to be numbered 2.
void queueDoubleClick(int button, int tabletMode, int clickLengthMs, int intervalMs, const Vector2D& at)
{
    QMutexLocker lock(&eventQueueMutex());
    const Vector2D position = at.rounded();
    const bool tablet = tabletMode != 0;
    const bool wiggled = queueClickStart("(wiggling cursor before double lick for", button, tabletMode, position);
    if (const std::optional<ButtonTypes> types = buttonTypes(button)) {
        queue(true, Q::mouse(types->down, tablet, false, 2, 1.0, position));
        queue(true, Q::wait(clickLengthMs, wiggled));
        queue(true, Q::mouse(types->up, tablet, false, 2, 0, position));
        // From here on a wait always precedes in this sequence, so the remaining waits join its
        // generation whether or not there was a wiggle.
        queue(true, Q::wait(intervalMs, true));
        queue(true, Q::mouse(types->down, tablet, false, 2, 1.0, position));
        queue(true, Q::wait(clickLengthMs, true));
        queue(true, Q::mouse(types->up, tablet, false, 2, 0, position));
    }
    queueClickEnd(button, tabletMode, clickLengthMs, position);
}

// Phase 1 starts a drag, phase 4 ends it and other values continue it. A pressure of -1 means none
// was given: it becomes 1.0 while the button is held and 0 at the release.
void queueDragStep(int button, int phase, int tabletMode, bool replace, double pressure, const Vector2D& startAt,
                   const Vector2D& currentAt)
{
    QMutexLocker lock(&eventQueueMutex());
    const Vector2D start = startAt.rounded();
    const Vector2D current = currentAt.rounded();
    const bool tablet = tabletMode != 0;
    const std::optional<ButtonTypes> types = buttonTypes(button);
    const bool hasButton = types.has_value();
    // The end ignores both points passed in and releases where the last step left off, so the
    // release cannot jump away from the drag.
    if (phase == 4) {
        const double released = pressure == -1 ? 0 : pressure;
        if (hasButton)
            queue(replace, Q::mouse(types->up, tablet, false, 0, released, lastDragPosition));
        queue(replace, Q::mouse(Q::MouseMoved, tablet, false, 0, released, lastDragPosition));
        restoreSavedMousePosition(tablet, true);
        if (tabletMode == 1) {
            setProximityUpPosition(lastDragPosition);
            startProximityUpTimer(0);
        }
        return;
    }
    // A departure still pending from an earlier pen click would otherwise fall into the middle of
    // this drag.
    if (tablet)
        stopProximityUpTimer();
    const double pressed = pressure == -1 ? 1.0 : pressure;
    if (phase == 1) {
        if (tabletMode == 1)
            queue(replace, Q::proximity(true, false, start));
        queueWiggle("(wiggling cursor before drag for", tablet, start, replace);
        queue(replace, Q::mouse(Q::MouseMoved, tablet, false, 0, pressed, start));
        if (hasButton)
            queue(replace, Q::mouse(types->down, tablet, false, 0, pressed, start));
    } else if (current != lastDragPosition && hasButton) {
        // Queued only when the rounded point has changed, so a change in pressure alone adds no
        // record.
        queue(replace, Q::mouse(types->dragged, tablet, false, 0, pressed, current));
    }
    // Phase 1 also stores the current point, not the start: pressed at (100,100) with the current
    // point at (104,100), a release straight after is queued at (104,100).
    lastDragPosition = current;
}

void queueMouseMove(bool tablet, const Vector2D& position)
{
    queue(true, Q::mouse(Q::MouseMoved, tablet, false, 0, 0, position));
}

// Sets the factor at once if the magnifier knows it or there is no room to probe. Otherwise it
// returns with only the probes posted, and the factor is not yet updated.
void startZoomScaleProbe(const Vector2D& position)
{
    // The desktop's magnifier tells its factor; probing it would move the area it shows.
    ScreenMagnifier& magnifier = ScreenMagnifier::instance();
    if (magnifier.available()) {
        setScreenZoomFactor(magnifier.factor());
        return;
    }
    const Vector2D probePoint = findZoomProbePoint(100, position);
    // Without a probe point the screen is taken as not zoomed.
    if (probePoint.isNull()) {
        setScreenZoomFactor(1.0);
        return;
    }
    {
        // The tap has to be on before the first probe is posted, or the moves would pass
        // unobserved. The block ends the lock before posting starts.
        QMutexLocker lock(&zoomProbeMutex());
        enableZoomProbeTapForProbe();
    }
    MacPrimitives& primitives = MacPrimitives::instance();
    // The first probe goes off diagonally and the second comes back, so the pointer ends at the
    // requested position.
    primitives.postTaggedMouseMove(0, 0, appEventTag(kZoomScaleProbe1), probePoint.x, probePoint.y);
    primitives.postTaggedMouseMove(0, 0, appEventTag(kZoomScaleProbe2), position.x, position.y);
}

// Tries the four diagonals and returns the first point that stays at least the radius inside the
// screen holding the position. On a 1440x900 screen at the origin, with radius 100 and position
// (1300,850), both downward tries fail and up-left gives (1200,750). The null vector means no
// display holds the position or no diagonal fits.
Vector2D findZoomProbePoint(double radius, const Vector2D& position)
{
    const QPoint point = position.toPoint();
    QRect screen;
    for (const DisplayInfo& display : DisplayList::instance().displays()) {
        if (display.geometry.contains(point)) {
            screen = display.geometry;
            break;
        }
    }
    if (!screen.isNull()) {
        const int r = int(radius);
        const QRect inner = screen.adjusted(r, r, -r, -r);
        const Vector2D offsets[] = {{radius, radius}, {-radius, radius}, {-radius, -radius}, {radius, -radius}};
        for (const Vector2D& offset : offsets) {
            // The test looks a tenth farther out than the point returned, which leaves a margin to
            // the inner edge.
            const QPoint test = (position + offset * 1.1).toPoint();
            if (test.x() >= inner.left() && test.x() <= inner.right() && test.y() >= inner.top()
                && test.y() <= inner.bottom())
                return position + offset;
        }
    }
    qWarning("Warning: couldn't move mouse to determine how much the screen is zoomed");
    return kNullVector;
}

void correctCursorForZoom(const Vector2D& position)
{
    const QPointF landing = zoomProbeLandingPosition();
    // DBL_MAX in both coordinates stands for no recorded landing, so the cursor is left alone.
    if (landing.x() == DBL_MAX && landing.y() == DBL_MAX)
        return;
    // An exact comparison: any difference, even a fraction of a point, leads to the warp below.
    if (landing.x() == position.x && landing.y() == position.y)
        return;
    qDebug("(Screen appears to be zoomed -- adjusting cursor position)");
    SyntheticInput::instance().warpCursor(landing);
}
