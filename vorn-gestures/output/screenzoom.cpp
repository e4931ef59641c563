/*
 * Zooms and pans the magnified screen, through the desktop's magnifier when there is one and
 * through synthetic input otherwise. Contact movement is added to a pan delta under the zoom
 * mutex; each advance turns that delta into whole-number pan records aimed at the desktop's edges
 * or corners, and these are later posted as mouse moves. Echoes of the moves tell when the pan has
 * stalled and end it. Two atomic mode values, taken from the Accessibility settings, decide
 * whether zooming and panning are possible at all.
 */
#include "vorn-gestures/output/screenzoom.h"

#include "platform/displaylist.h"
#include "platform/screenmagnifier.h"
#include "platform/screenzoomsettings.h"
#include "vorn-gestures/output/appeventtag.h"
#include "vorn-gestures/output/eventposting.h"
#include "vorn-gestures/output/eventpostingqueue.h"
#include "vorn-gestures/output/macprimitives.h"
#include "vorn-gestures/output/mousesequences.h"
#include "vorn-gestures/recognition/geometry.h"
#include "vorn-gestures/shell/shelldesktop.h"
#include "vorn-gestures/shell/shellpreferences.h"

#include "platform/hidsystemevent.h"
#include "platform/quartzevent.h"
#include "platform/syntheticinput.h"

#include <QHash>
#include <QRecursiveMutex>
#include <QtDebug>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>

namespace {
const QString kZoomModeKey = QStringLiteral("closeViewZoomMode");
const QString kPanningModeKey = QStringLiteral("closeViewPanningMode");
// The averaged delta must be longer than this for momentum to start; the same bound is handed to
// the decay step.
constexpr double kMomentumMinimum = 1.2;
constexpr double kMomentumDecay = 0.95;
// Counts repeats after the first echo, so a target stalls at its eleventh echo from one place.
constexpr int kStallEchoes = 10;
// Zoom steps that double the magnification: a spread to twice the fingers' distance, at the
// middle speed.
constexpr double kStepsPerDoubling = 1000;

// Where the pointer was last seen for one pan target, and how many times in a row it has been seen
// there again.
struct Echo
{
    int count = 0;
    int x = INT_MAX;
    int y = INT_MAX;
};

// The state shared by zooming and panning. All of it is read and written under the mutex; the
// helpers that take it as a parameter expect the caller to hold the lock.
struct Zoom
{
    QRecursiveMutex mutex;
    double factor = 1.0;
    ZoomScreenGeometry geometry;
    // Movement not yet taken up by an advance; during momentum, the movement of each advance.
    Vector2D panDelta = kZeroVector;
    // The running position of the pan. The anchor below trails it by the part too small to have
    // been sent as a whole unit.
    Vector2D panPosition = kNullVector;
    Vector2D panAnchor = kNullVector;
    // The contact point of the latest step: the base of the next difference, and the place the
    // cursor returns to at the end.
    Vector2D lastPanPoint = kNullVector;
    bool panMomentum = false;
    // The accumulated delta after each of the last three changed steps, averaged when the fingers
    // lift.
    Vector2D history[3] = {kZeroVector, kZeroVector, kZeroVector}; // newest first
    QHash<QPair<int, int>, Echo> stallTable;
};

Zoom& zoom()
{
    static Zoom state;
    return state;
}

// Atomic so that the settings observer can store them and the can-perform checks read them without
// the zoom mutex.
std::atomic<qint64> gZoomMode{0};
std::atomic<qint64> gPanningMode{0};

// Leaves the factor, the geometry and the history alone; the history is zeroed when a pan ends.
void resetPan(Zoom& state)
{
    state.panDelta = kZeroVector;
    state.panMomentum = false;
    state.stallTable.clear();
    state.panAnchor = kNullVector;
    state.panPosition = kNullVector;
    state.lastPanPoint = kNullVector;
}

// Inclusive rectangles: right = left + width - 1.
struct Bounds
{
    // The defaults make an empty rectangle, since right is less than left; the geometry code uses
    // this as "no screen yet".
    int left = 0, top = 0, right = -1, bottom = -1;
    bool isNull() const { return right < left || bottom < top; }
};

Bounds boundsOf(const QRect& rect)
{
    return {rect.left(), rect.top(), rect.right(), rect.bottom()};
}

// Gives the point only if some screen has its own corner exactly there. With screens of 1440 × 900
// at (0, 0) and 1920 × 1080 at (1440, 0), the bottom left of the united rectangle is (0, 1079),
// which lies on neither, so the result is null.
Vector2D desktopCornerPoint(const QList<Bounds>& screens, int x, int y, bool right, bool bottom)
{
    for (const Bounds& screen : screens) {
        if ((right ? screen.right : screen.left) == x && (bottom ? screen.bottom : screen.top) == y)
            return {double(x), double(y)};
    }
    return kNullVector;
}

void computeZoomScreenGeometry(Zoom& state)
{
    QList<Bounds> screens;
    for (const DisplayInfo& display : DisplayList::instance().activeDisplays())
        screens.append(boundsOf(display.geometry));
    Bounds leftmost, topmost, rightmost, bottommost, united;
    for (const Bounds& screen : screens) {
        // The strict comparisons let the first screen in the list win a tie.
        if (leftmost.isNull() || screen.left < leftmost.left)
            leftmost = screen;
        if (topmost.isNull() || screen.top < topmost.top)
            topmost = screen;
        if (rightmost.isNull() || screen.right > rightmost.right)
            rightmost = screen;
        if (bottommost.isNull() || screen.bottom > bottommost.bottom)
            bottommost = screen;
        if (united.isNull()) {
            united = screen;
        } else {
            united.left = qMin(united.left, screen.left);
            united.top = qMin(united.top, screen.top);
            united.right = qMax(united.right, screen.right);
            united.bottom = qMax(united.bottom, screen.bottom);
        }
    }
    ZoomScreenGeometry& g = state.geometry;
    // Each edge target is the middle of the outermost screen's side. For screens of 1440 × 900 at
    // (0, 0) and 1920 × 1080 at (1440, 0) the left one is (0, 449) and the right one (3359, 539).
    g.leftEdge = {double(leftmost.left), double((leftmost.top + leftmost.bottom) / 2)};
    g.rightEdge = {double(rightmost.right), double((rightmost.top + rightmost.bottom) / 2)};
    g.topEdge = {double((topmost.left + topmost.right) / 2), double(topmost.top)};
    g.bottomEdge = {double((bottommost.left + bottommost.right) / 2), double(bottommost.bottom)};
    if (screens.isEmpty()) {
        g.topLeft = g.topRight = g.bottomLeft = g.bottomRight = kNullVector;
        return;
    }
    g.topLeft = desktopCornerPoint(screens, united.left, united.top, false, false);
    g.topRight = desktopCornerPoint(screens, united.right, united.top, true, false);
    g.bottomLeft = desktopCornerPoint(screens, united.left, united.bottom, false, true);
    g.bottomRight = desktopCornerPoint(screens, united.right, united.bottom, true, true);
}

qint64 settingOr(const QString& key, qint64 missing)
{
    qint64 value = 0;
    return ScreenZoomSettings::instance().integerValue(key, &value) ? value : missing;
}

bool isShiftHeld()
{
    return ShellDesktop::instance().isShiftKeyDown();
}

bool allPanEchoesStalled(const Zoom& state)
{
    // An empty table means that no echo has arrived yet, which must not count as a stall.
    if (state.stallTable.isEmpty())
        return false;
    for (const Echo& echo : state.stallTable) {
        if (echo.count < kStallEchoes)
            return false;
    }
    return true;
}
}

void initializeScreenZoomTracking()
{
    Zoom& state = zoom();
    {
        QMutexLocker lock(&state.mutex);
        computeZoomScreenGeometry(state);
        resetPan(state);
    }
    ScreenZoomSettings& settings = ScreenZoomSettings::instance();
    if (!settings.available()) {
        // No Accessibility zoom on this desktop: neither zooming nor panning is possible.
        gZoomMode.store(0);
        gPanningMode.store(0);
        qDebug("Note: this desktop has no Accessibility screen zoom");
        return;
    }
    // A missing zoom mode reads as 0 and a missing panning mode as 1, a pair that allows both
    // zooming and panning.
    gZoomMode.store(settingOr(kZoomModeKey, 0));
    gPanningMode.store(settingOr(kPanningModeKey, 1));
    settings.addObserver(&onCloseViewSettingsChanged);
}

void removeScreenZoomObserver()
{
    ScreenZoomSettings::instance().removeObserver();
}

void onCloseViewSettingsChanged(const QVariantMap& userInfo)
{
    bool isNumber = false;
    const auto numberOf = [&isNumber](const QVariant& value) {
        // Each call sets the shared flag anew, so it has to be tested before the next value is
        // read. A missing key or a value of another type, even a numeric string, leaves the stored
        // mode as it was.
        isNumber = value.isValid() && (value.type() == QVariant::Int || value.type() == QVariant::LongLong
                                       || value.type() == QVariant::UInt || value.type() == QVariant::ULongLong
                                       || value.type() == QVariant::Double);
        return value.toLongLong();
    };
    const qint64 zoomMode = numberOf(userInfo.value(kZoomModeKey));
    if (isNumber) {
        gZoomMode.store(zoomMode);
        qDebug() << "Detected zoom mode changed to:" << zoomMode;
    }
    const qint64 panningMode = numberOf(userInfo.value(kPanningModeKey));
    if (isNumber) {
        gPanningMode.store(panningMode);
        qDebug() << "Detected panning mode changed to:" << panningMode;
    }
}

bool canPerformScreenPanning()
{
    // Stricter than the zoom check: with panning mode 1 and zoom mode 2, zooming is possible but
    // panning is not.
    return gPanningMode.load() == 1 && gZoomMode.load() == 0;
}

bool canPerformScreenZoom()
{
    return gPanningMode.load() == 1 || gZoomMode.load() == 1;
}

void refreshZoomScreenGeometry()
{
    Zoom& state = zoom();
    QMutexLocker lock(&state.mutex);
    computeZoomScreenGeometry(state);
}

ZoomScreenGeometry zoomScreenGeometry()
{
    Zoom& state = zoom();
    QMutexLocker lock(&state.mutex);
    return state.geometry;
}

void setScreenZoomFactor(double value)
{
    Zoom& state = zoom();
    QMutexLocker lock(&state.mutex);
    // NaN and values below 1 are stored as 1, so readers get a factor of at least 1.
    state.factor = std::isnan(value) || value < 1.0 ? 1.0 : value;
}

double screenZoomFactor()
{
    Zoom& state = zoom();
    QMutexLocker lock(&state.mutex);
    return state.factor;
}

// Speed 50 is neutral. Above it the factor grows evenly, up to 8 at speed 100. Below it the
// integer division works in whole tens: 41 to 49 still give 1, 40 gives 1/2 and 0 gives 1/6.
double screenSpeedFactor(int speed)
{
    if (speed == 50)
        return 1.0;
    if (speed > 50)
        return 1.0 + (speed - 50) * 0.14;
    return 1.0 / ((50 - speed) / 10 + 1);
}

void postScreenZoomEvent(double amount, const Vector2D& location, int updates)
{
    // The curve is steeper for small amounts: a merged record's sum through it once would give
    // far fewer steps than its updates did, so each update's share goes through it.
    const int n = std::max(1, updates);
    // An amount of 0.3 from 3 updates sends 100 through the curve and multiplies the result by 3.
    // The curve sees the magnitude only, and the sign is put back outside it. The cast drops
    // fractions, so a very small amount may give no step at all.
    const int steps = int(sign(amount) * n * applyAccelerationCurve(std::fabs(amount * 1000) / n, 2.0, 4.0));
    if (steps == 0)
        return;
    ScreenMagnifier& magnifier = ScreenMagnifier::instance();
    if (magnifier.available()) {
        // 1000 steps double the magnification, -1000 halve it and 500 multiply it by about 1.41.
        // The factor is then read back from the magnifier instead of being computed here.
        magnifier.zoomBy(std::exp2(steps / kStepsPerDoubling), location.toPoint());
        setScreenZoomFactor(magnifier.factor());
        return;
    }
    MacPrimitives::instance().get_event_driver();
    HidSystemEvent event;
    event.type = MacEventType::Zoom;
    event.x = qint16(int(location.x));
    event.y = qint16(int(location.y));
    // The three fields carry the same step count on different scales: 25 steps give 2, 163850 and
    // 25.
    event.data.zoomTenths = qint16(steps / 10);
    event.data.zoomFixed = steps * 6554;
    event.data.zoomSteps = steps;
    event.flags = 0;
    event.options = HidSystemEvent::SetCursorPosition;
    if (!SyntheticInput::instance().postHidEvent(event))
        qWarning() << "Warning: Failed to post the zoom event: this host's HID event stream takes mouse events only";
}

// The zoom mutex is never held while the queue mutex is taken (the touch loop takes them the other
// way round): the records of a pan are queued after it is released.
void panScreenStep(const QString& gesture, int panState, const Vector2D& point)
{
    Zoom& state = zoom();
    QMutexLocker lock(&state.mutex);
    ShellPreferences& shell = ShellPreferences::instance();
    switch (panState) {
    case 1:
        // The reset comes first because it nulls the three points set next. It also empties the
        // stall table, so echoes counted for an earlier pan cannot end this one.
        resetPan(state);
        state.panPosition = point;
        state.panAnchor = point;
        state.lastPanPoint = point;
        // The probe queues moves, so the zoom mutex has to be released before it starts.
        lock.unlock();
        startZoomScaleProbe(point);
        return;
    case 2: {
        // Covers a changed step that arrives while no pan position is set, as after
        // initialization.
        if (state.panPosition.isNull())
            state.panPosition = point;
        if (state.panAnchor.isNull())
            state.panAnchor = point;
        double k = screenSpeedFactor(
            shell.getActionOptionPreference(gesture, QStringLiteral("pan screen speed"), HXPrefTypeInt, QVariant()).toInt());
        if (!shell.getActionOptionPreference(gesture, QStringLiteral("scroll direction natural"), HXPrefTypeBool, QVariant())
                 .toBool())
            k = -k;
        if (isShiftHeld())
            k *= 0.2;
        Vector2D step = point - state.lastPanPoint;
        // The last point may be null; clearing the flag keeps the accumulated delta an ordinary
        // vector.
        step.null = false;
        // Steps add up until the next advance takes them: movements of 3 and then 4 with k = 1
        // leave a delta of 7.
        state.panDelta = state.panDelta + step * k;
        state.lastPanPoint = point;
        // Shifted from the oldest end so that no entry is overwritten before it has been copied.
        state.history[2] = state.history[1];
        state.history[1] = state.history[0];
        state.history[0] = state.panDelta;
        return;
    }
    // The release speed is the mean of the last three entries. The divisor is always three, so a
    // pan with a single entry of 6 ends with 2. The entries are zeroed on the way because the
    // reset does not touch them.
    case 4: {
        Vector2D sum = kZeroVector;
        for (Vector2D& entry : state.history) {
            sum += entry;
            entry = kZeroVector;
        }
        state.panDelta = sum * 0.3333333333333333;
        const bool momentum =
            shell.getActionOptionPreference(gesture, QStringLiteral("momentum"), HXPrefTypeBool, QVariant()).toBool();
        if (momentum && state.panDelta.length() > kMomentumMinimum) {
            // Held for as long as the momentum runs; ending or stopping the pan releases it.
            holdZoomProbeTap();
            state.panMomentum = true;
            return;
        }
        // Without momentum the averaged delta is not used: ending the pan sets it to zero. The
        // lock goes first, as that call queues a move.
        lock.unlock();
        endScreenPan(kNullVector);
        return;
    }
    default:
        return;
    }
}

// One tick of the pan: adds the delta to the position, queues the whole units gained since the
// last tick, and then either decays the delta or drops it. Does nothing when no pan position is
// set.
void advanceScreenPan()
{
    struct Move
    {
        int dx, dy;
        Vector2D point;
    };
    QList<Move> moves;
    bool ended = false;
    Zoom& state = zoom();
    QMutexLocker lock(&state.mutex);
    if (state.panPosition.isNull() || state.panAnchor.isNull())
        return;
    const auto queuePanMove = [&moves](int dx, int dy, const Vector2D& point) { moves.append({dx, dy, point}); };
    // Dividing by the whole part of the zoom factor slows the pointer movement as magnification
    // grows; a factor of 2.7 divides by 2.
    const int d = qMax(1, int(state.factor));
    state.panPosition += state.panDelta;
    // With d = 2, anchor 100 and position 105, sx is 2 and the anchor moves to 104. The remaining
    // 1 stays in the difference and counts in the next tick, so slow pans are not lost to
    // rounding.
    const int sx = int((state.panPosition.x - state.panAnchor.x) / d);
    const int sy = int((state.panPosition.y - state.panAnchor.y) / d);
    state.panAnchor.x += d * sx;
    state.panAnchor.y += d * sy;
    // The pointer is pushed the opposite way to the pan position.
    const int dx = -sx;
    const int dy = -sy;
    bool cornered = false;
    if (dx != 0 && dy != 0) {
        const ZoomScreenGeometry& g = state.geometry;
        // A diagonal push needs one target where both edges meet. If the desktop has no screen
        // corner there, the push is split into a horizontal and a vertical record, each at its own
        // edge.
        const Vector2D corner = dx < 0 ? (dy < 0 ? g.topLeft : g.bottomLeft) : (dy < 0 ? g.topRight : g.bottomRight);
        if (!corner.isNull()) {
            queuePanMove(dx, dy, corner);
            cornered = true;
        }
    }
    if (!cornered) {
        if (dx != 0)
            queuePanMove(dx, 0, dx < 0 ? state.geometry.leftEdge : state.geometry.rightEdge);
        if (dy != 0)
            queuePanMove(0, dy, dy < 0 ? state.geometry.topEdge : state.geometry.bottomEdge);
    }
    if (state.panMomentum) {
        state.panDelta = scaledVectorAboveThreshold(kMomentumDecay, kMomentumMinimum, state.panDelta);
        ended = state.panDelta.length() < 0.0001;
    } else {
        // Without momentum the delta has now been used up, and the pan rests until the next
        // contact step.
        state.panDelta = kZeroVector;
    }
    // So far the moves have only been collected; they are queued now that the zoom mutex is free.
    lock.unlock();
    for (const Move& move : moves)
        enqueueMouseEvent(true, QueuedMouseEvent::pan(move.dx, move.dy, move.point));
    if (ended)
        endScreenPan(kNullVector);
}

bool isScreenPanActive()
{
    Zoom& state = zoom();
    QMutexLocker lock(&state.mutex);
    // The momentum flag counts as well, unlike in the plain delta check that follows.
    return state.panDelta.x != 0 || state.panDelta.y != 0 || state.panMomentum;
}

bool hasScreenPanDelta()
{
    Zoom& state = zoom();
    QMutexLocker lock(&state.mutex);
    return state.panDelta.x != 0 || state.panDelta.y != 0;
}

// Stops the pan and queues a cursor move to the target. A null target means the last contact
// point, or no move at all when a magnifier is available or no such point is known.
void endScreenPan(const Vector2D& target)
{
    Zoom& state = zoom();
    Vector2D back = target;
    {
        QMutexLocker lock(&state.mutex);
        state.panMomentum = false;
        state.panDelta = kZeroVector;
        releaseZoomProbeTap();
        // A magnifier that pans by the pointer would pan back with it.
        if (back.isNull() && !ScreenMagnifier::instance().available())
            back = state.lastPanPoint;
    }
    if (back.isNull())
        return;
    enqueueMouseEvent(true, QueuedMouseEvent::mouse(QueuedMouseEvent::MouseMoved, false, false, 0, 0, back));
}

// Stops the pan like the function above, but leaves the cursor where it is.
void stopScreenPanning()
{
    Zoom& state = zoom();
    QMutexLocker lock(&state.mutex);
    state.panMomentum = false;
    state.panDelta = kZeroVector;
    releaseZoomProbeTap();
}

void postPanMouseMove(int dx, int dy, const Vector2D& point)
{
    if (point.isNull())
        return;
    ScreenMagnifier& magnifier = ScreenMagnifier::instance();
    if (magnifier.available()) {
        // The magnifier takes the distance directly, so the target point serves only for the
        // synthetic move below.
        magnifier.panBy(dx, dy);
        return;
    }
    QuartzEvent event(QuartzEvent::MouseMoved, point.toPointF());
    event.setIntegerField(QuartzEvent::MouseEventButtonNumber, 0);
    // The deltas carry the push, while the event's position stays at the edge or corner.
    event.setIntegerField(QuartzEvent::MouseEventDeltaX, dx);
    event.setIntegerField(QuartzEvent::MouseEventDeltaY, dy);
    // The tag is made from the target point, so the move can be recognised later as a pan towards
    // that point.
    event.setIntegerField(QuartzEvent::EventSourceUserData, qint64(panEventTag(int(point.x), int(point.y))));
    SyntheticInput::instance().postQuartzEvent(event);
}

// Ends a pan that no longer gets anywhere. Each target keeps the place where the pointer was
// observed, and the pan stops once every target in the table has repeated its place often enough.
void notePanMoveEcho(int targetX, int targetY, int observedX, int observedY)
{
    Zoom& state = zoom();
    QMutexLocker lock(&state.mutex);
    const QPair<int, int> target(targetX, targetY);
    auto entry = state.stallTable.find(target);
    if (entry == state.stallTable.end()) {
        state.stallTable.insert(target, {0, observedX, observedY});
        return;
    }
    if (entry->x != observedX || entry->y != observedY) {
        // Movement at one target shows that the pan is still alive, so the counts of all targets
        // start over, not just this one's.
        state.stallTable.clear();
        return;
    }
    ++entry->count;
    if (!allPanEchoesStalled(state))
        return;
    // Ending the pan queues a cursor move, so the mutex is released first.
    lock.unlock();
    qDebug("Detected pan movement stopped");
    endScreenPan(kNullVector);
}
