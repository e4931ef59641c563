/*
 * Remembers one cursor point and queues the records that take the cursor back to it and show it
 * again. A return reads the point and stamps the time under the point's own lock, releases that,
 * and only then takes the queue mutex, so the two are not held together here. The point is kept
 * after a return and can be used again.
 */
#include "vorn-gestures/output/savedcursor.h"

#include "vorn-gestures/output/eventpostingqueue.h"
#include "vorn-gestures/recognition/monotonicclock.h"
#include "vorn-gestures/recognition/vector2d.h"
#include "vorn-gestures/shell/shellcursor.h"
#include "vorn-gestures/shell/shellpreferences.h"

#include <QPointF>
#include <QRecursiveMutex>
#include <QVariant>
#include <QtDebug>

namespace {
constexpr int kReturnWaitMs = 10;
constexpr double kSaveRefusalMs = 40;

struct SavedPosition
{
    QRecursiveMutex mutex;
    QVariant point; // a QPointF; invalid while nothing is saved
    // Far enough in the past that the first save is accepted whatever the clock reads.
    double lastReturnMs = -1e300;
};

SavedPosition& saved()
{
    static SavedPosition position;
    return position;
}

bool gesturePreference(const char* name)
{
    return ShellPreferences::instance().getGesturePreference(name, HXPrefTypeBool).toBool();
}
}

void saveMousePositionForReset(double x, double y)
{
    SavedPosition& position = saved();
    QMutexLocker lock(&position.mutex);
    // After a return at 1000 ms a save at 1040 is refused and the older point stays; one at 1041
    // is taken.
    if (machTimeMilliseconds() - position.lastReturnMs > kSaveRefusalMs)
        position.point = QPointF(x, y);
}

void restoreSavedMousePosition(bool tablet, bool reuseGeneration)
{
    if (!gesturePreference("reset mouse position"))
        return;
    QPointF point;
    {
        SavedPosition& position = saved();
        QMutexLocker lock(&position.mutex);
        if (!position.point.isValid())
            return;
        // This is the time the return was requested, not the time the queued move is posted.
        position.lastReturnMs = machTimeMilliseconds();
        point = position.point.toPointF();
    }
    QMutexLocker lock(&eventQueueMutex());
    // One lock spans the wait, the move and the show record, so records queued under this mutex
    // elsewhere cannot fall between them. Show comes last so that the cursor appears at its
    // restored place.
    enqueueMouseEvent(true, QueuedMouseEvent::wait(kReturnWaitMs, reuseGeneration));
    enqueueMouseEvent(true, QueuedMouseEvent::mouse(QueuedMouseEvent::MouseMoved, tablet, false, 0, 0,
                                                    Vector2D::fromPoint(point)));
    if (gesturePreference("hide cursor during touches")) {
        qDebug("Cursor: showing after reseting the cursor position");
        enqueueMouseEvent(true, QueuedMouseEvent(QueuedMouseEvent::ShowCursor));
    }
}

void finishOneShotAction()
{
    if (!ShellCursor::instance().isCursorHidden() || !gesturePreference("reset mouse position")
        || !gesturePreference("hide cursor during touches"))
        return;
    qDebug("Cursor: showing after action is completed");
    QMutexLocker lock(&eventQueueMutex());
    enqueueMouseEvent(true, QueuedMouseEvent(QueuedMouseEvent::ShowCursor));
}
