#pragma once

// Synthesised mouse events of the annotation tool: Quartz events posted through SyntheticInput,
// with the click counts the system expects for double clicks. Called from the driver's event
// thread and from the main thread; the click state has a lock of its own.

#include <QElapsedTimer>
#include <QMutex>
#include <QPointF>

namespace vornannotate {

// The kinds the input side asks for.
enum MouseEventKind { MouseDown = 1, MouseUp = 2, MouseDrag = 3, MouseMove = 4 };

// kind 1 left down, 2 left up, 3 left dragged, 4 moved; other kinds post nothing. The point is in
// global pixels; the device is not used.
void postMouseEvent(unsigned char device, int kind, int x, int y);
// One Quartz mouse event of the type (MacEventType) at the point, through SyntheticInput.
void PostMouseEventCGEventInterface(int type, double x, double y);

// How far apart and how soon a press continues a multiple click.
class ClickState
{
public:
    static constexpr float kMaxDistance = 17.0f;

    // The click count of a press of the button at the point, now.
    qint64 press(int button, const QPointF& point);
    // The count of the click the latest press belongs to.
    qint64 current() const;
    void reset();

    static ClickState& instance();

private:
    mutable QMutex theMutex;
    int theLastButton = -1;
    QPointF theLastLocation{-1e9, -1e9};
    QElapsedTimer theTimer;
    qint64 theState = 0;
};

} // namespace vornannotate
