/*
 * Turns a gesture and the name of its action into effects on the desktop. performGestureAction is
 * the centre: it resets its outputs, may move the cursor, then runs either an entry of the
 * one-shot table or a branch for the action, and the continuous performers fill in hidType and
 * eventData for the caller. The swipe axis and last direction carry over from call to call in
 * file-level variables. Separately, one mutex-guarded record holds a withheld gesture, which is
 * copied, replaced or cleared as a whole.
 */
#include "vorn-gestures/engine/actiondispatch.h"

#include "platform/quartzevent.h"
#include "vorn-gestures/engine/gestureengine.h"
#include "vorn-gestures/engine/windowactionthreads.h"
#include "vorn-gestures/engine/withheldgestures.h"
#include "vorn-gestures/output/actionperformers.h"
#include "vorn-gestures/output/macprimitives.h"
#include "vorn-gestures/output/savedcursor.h"
#include "vorn-gestures/recognition/gesturerecordops.h"
#include "vorn-gestures/recognition/touchmaps.h"
#include "vorn-gestures/shell/shelldesktop.h"
#include "vorn-gestures/shell/shellpreferences.h"

#include <QMutex>
#include <QVariant>
#include <QtDebug>

#include <functional>

namespace {
// The mutex sits beside the record it guards; reach the record through the copy, store and clear
// functions below, which take the lock.
struct Withheld
{
    QMutex mutex;
    WithheldGesture record;
};

Withheld& withheld()
{
    // Built on first use, which C++ makes thread-safe, so it does not depend on the order of
    // static initialisation.
    static Withheld state;
    return state;
}

// Engine state of the dispatch: the swipe performers' axis and the last swipe direction.
int gSwipeMotion = 0;
// Has to outlive a single call, because the swipe performer is handed the direction seen earlier.
// No lock guards it or the axis, so keep their use on one thread.
int gLastSwipeDirection = _SwipeDirectionNone;

// Actions on this list may move the cursor to the gesture before they run. Others, such as
// "click", get that step only through the "override reposition cursor" option.
bool isRepositioningAction(const QString& action)
{
    static const QStringList actions{QStringLiteral("scroll"),           QStringLiteral("rotate"),
                                     QStringLiteral("zoom"),             QStringLiteral("swipe between spaces"),
                                     QStringLiteral("swipe"),            QStringLiteral("desktop launchpad"),
                                     QStringLiteral("smart zoom"),       QStringLiteral("keystroke")};
    return actions.contains(action);
}

void postMouseMoved(const Vector2D& point, bool tablet, double pressure)
{
    // The casts cut the fraction off rather than round: 10.9 becomes 10.
    MacPrimitives::instance().postMouseEvent(QuartzEvent::MouseMoved, int(point.x), int(point.y), tablet, 0, pressure);
}

// The system primitives and window actions that run once and then show the cursor again.
const QMap<QString, std::function<void(const TouchMap&, const QString&, const HXGestureData&, bool)>>& oneShots()
{
    using Run = std::function<void(const TouchMap&, const QString&, const HXGestureData&, bool)>;
    // The lambda is called at once, so the map is filled a single time and is constant afterwards.
    static const QMap<QString, Run> table = [] {
        QMap<QString, Run> map;
        // Fits a parameterless MacPrimitives method to the table's common signature by ignoring
        // the gesture arguments. The instance is fetched when the action runs, not when the table
        // is built.
        auto primitive = [](void (MacPrimitives::*call)()) {
            return Run([call](const TouchMap&, const QString&, const HXGestureData&, bool) {
                (MacPrimitives::instance().*call)();
            });
        };
        // Works out the gesture's screen position at run time and hands it to the window action,
        // so the target follows the fingers and not the cursor.
        auto window = [](void (*start)(const Vector2D&)) {
            return Run([start](const TouchMap& touches, const QString& gesture, const HXGestureData& data, bool) {
                start(gestureScreenPosition(touches, gesture, data));
            });
        };
        map.insert(QStringLiteral("mission control"), primitive(&MacPrimitives::showMissionControl));
        map.insert(QStringLiteral("show app windows"), primitive(&MacPrimitives::showApplicationWindows));
        map.insert(QStringLiteral("show desktop"), primitive(&MacPrimitives::showDesktop));
        map.insert(QStringLiteral("launchpad"), primitive(&MacPrimitives::showLaunchpad));
        map.insert(QStringLiteral("dashboard"), primitive(&MacPrimitives::showDashboard));
        map.insert(QStringLiteral("hide application"), primitive(&MacPrimitives::hideFrontApplication));
        map.insert(QStringLiteral("quit application"), primitive(&MacPrimitives::quitFrontApplication));
        map.insert(QStringLiteral("toggle keyboard viewer"), primitive(&MacPrimitives::toggleOnScreenKeyboard));
        map.insert(QStringLiteral("minimize window"), window(&minimizeWindowAt));
        map.insert(QStringLiteral("close window"), window(&closeWindowAt));
        map.insert(QStringLiteral("zoom window"), window(&zoomWindowAt));
        map.insert(QStringLiteral("toggle full screen"), window(&toggleFullScreenWindowAt));
        // The path is read on each run, so a changed option takes effect without rebuilding the
        // table.
        map.insert(QStringLiteral("open file"),
                   [](const TouchMap&, const QString& gesture, const HXGestureData&, bool web) {
                       const QString path =
                           engineActionOption(gesture, QStringLiteral("open file path"), HXPrefTypeString, web).toString();
                       MacPrimitives::instance().openFile(path);
                   });
        return map;
    }();
    return table;
}
}

namespace {
// The desktop's own switch stands in for the dock swipe that X has no form for: fingers to the
// left bring the next desktop, as they bring the next space on a trackpad.
void switchDesktopForSwipe(int swipeDirection)
{
    if (swipeDirection == QuartzEvent::SwipeLeft)
        MacPrimitives::instance().switchDesktop(1);
    else if (swipeDirection == QuartzEvent::SwipeRight)
        MacPrimitives::instance().switchDesktop(-1);
}

// A page swipe with "focus window under gesture" brings the window under the fingers to the
// front first; its event waits until the activation is done.
void focusWindowUnderSwipe(const TouchMap& touches, const QString& gesture, quint32 hidType, const HXGestureData& data,
                           const OSX_GestureData& eventData)
{
    const QString focusOption = QStringLiteral("focus window under gesture");
    const bool focus =
        ShellPreferences::instance().getActionOptionPreference(gesture, focusOption, HXPrefTypeBool, QVariant())
            .toBool();
    // Without a swipe direction there is no page swipe to hold back, so no window is activated
    // either.
    if (!focus || eventData.swipeDirection == 0)
        return;
    // The window is chosen by the centre of the touches, rounded to whole pixels. cursorPoint is
    // not used, as it can be kNoCursorPoint when repositioning is off.
    const QPoint centroid = touchesCentroid(touches).toPoint();
    // The event is withheld only if the activation call returns true; executeWithheldGesture is
    // handed over as its callback. Otherwise nothing is recorded.
    if (ShellDesktop::instance().activateWindowUnderScreenPosition(centroid.x(), centroid.y(), &executeWithheldGesture))
        withholdGesture(touches, QStringLiteral("swipe"), gesture, qint32(hidType), data, eventData);
}
}

// The first three parameters are outputs and are overwritten on every call. An action name that
// matches nothing leaves hidType at 0 and eventData empty, yet the cursor step, the direction
// update and the switcher release still take place.
void performGestureAction(quint32& hidType, OSX_GestureData& eventData, Vector2D& cursorPoint, const TouchMap& touches,
                          const QString& action, const QString& gesture, const HXGestureData& data,
                          OSX_GestureState phase, OSX_GestureState previousPhase, int tabletMode, bool web)
{
    hidType = 0;
    eventData = OSX_GestureData();
    // Must come before the action: performScroll takes the resulting point, and a mouse move
    // posted here has to precede whatever the action posts.
    cursorPoint = repositionCursorForGesture(touches, gesture, action, phase, tabletMode, web, data);
    // Any other action ends a swipe, so the next one starts with no axis and no earlier direction.
    // The two swipe actions keep both values between calls.
    if (action != QLatin1String("swipe between spaces") && action != QLatin1String("swipe")) {
        gSwipeMotion = 0;
        gLastSwipeDirection = _SwipeDirectionNone;
    }
    const ActionOptions options = engineActionOptions(gesture, web);
    const auto oneShot = oneShots().constFind(action);
    // The table is consulted first, so an action listed there never reaches the branches below.
    if (oneShot != oneShots().cend()) {
        (*oneShot)(touches, gesture, data, web);
        finishOneShotAction();
    } else if (action == QLatin1String("click")) {
        performClick(gesture, tabletMode, options, data);
    } else if (action == QLatin1String("double click")) {
        performDoubleClick(gesture, tabletMode, options, data);
    } else if (action == QLatin1String("click and drag")) {
        performClickAndDrag(eventData, dragFingerTrail(), touches, phase, tabletMode, data, options);
    } else if (action == QLatin1String("move mouse cursor")) {
        performMoveMouseCursor(gesture, phase, tabletMode, options, data);
    } else if (action == QLatin1String("scroll")) {
        performScroll(hidType, eventData, cursorPoint, gesture, phase, options, data);
    } else if (action == QLatin1String("rotate")) {
        performRotate(hidType, eventData, gesture, phase, tabletMode, options, data);
    } else if (action == QLatin1String("zoom")) {
        performZoom(hidType, eventData, gesture, phase, tabletMode, options, data);
    } else if (action == QLatin1String("swipe between spaces")) {
        // Both swipe branches use the same performer and share the axis and last direction. They
        // differ in the number passed last and in the step that follows.
        performSwipeBetweenSpaces(hidType, eventData, gSwipeMotion, gesture, phase, previousPhase, data,
                                  gLastSwipeDirection, options, 23);
        // Reads the direction the performer has just put into eventData, so it must follow that
        // call. SwipeLeft switches by 1, SwipeRight by -1, and other values switch nothing.
        switchDesktopForSwipe(eventData.swipeDirection);
    } else if (action == QLatin1String("swipe")) {
        performSwipeBetweenSpaces(hidType, eventData, gSwipeMotion, gesture, phase, previousPhase, data,
                                  gLastSwipeDirection, options, 16);
        // Runs after the performer because the withheld gesture takes hidType and eventData as
        // they stand now.
        focusWindowUnderSwipe(touches, gesture, hidType, data, eventData);
    } else if (action == QLatin1String("app switcher")) {
        MacPrimitives::instance().invokeAppSwitcher();
    } else if (action == QLatin1String("desktop launchpad")) {
        performDesktopLaunchpad(hidType, eventData, phase, data);
    } else if (action == QLatin1String("notification center")) {
        // The cursor goes to the gesture before the toggle is started, and the saved position is
        // restored last.
        moveCursorToGesture(touches, gesture, tabletMode, data);
        toggleNotificationCenterOnThread();
        restoreSavedMousePosition(tabletMode != 0, false);
    } else if (action == QLatin1String("keystroke")) {
        performKeystroke(tabletMode, options);
    } else if (action == QLatin1String("look up in dictionary")) {
        performLookUpInDictionary(touches, gesture, tabletMode, data);
    } else if (action == QLatin1String("smart zoom")) {
        // No performer is called here: hidType alone tells the caller what to do, and eventData
        // stays empty.
        hidType = 22;
        restoreSavedMousePosition(tabletMode != 0, false);
    } else if (action == QLatin1String("zoom screen")) {
        performZoomScreen(touches, gesture, phase, options, data);
    } else if (action == QLatin1String("pan screen")) {
        performPanScreen(touches, gesture, phase);
    }
    // Updated only after the action, so that the swipe performer above was given the earlier
    // direction and not this one. A call without a direction keeps the older value.
    if (data.swipeDirection != _SwipeDirectionNone)
        gLastSwipeDirection = data.swipeDirection;
    // The switcher's keys are held while fingers are down; lifting the last one chooses, as
    // letting go of Alt does.
    if (allTouchesUp(touches))
        MacPrimitives::instance().releaseAppSwitcher();
}

Vector2D repositionCursorForGesture(const TouchMap& touches, const QString& gesture, const QString& action,
                                    OSX_GestureState phase, int tabletMode, bool web, const HXGestureData& data)
{
    if (gesture.isEmpty() || action.isEmpty())
        return kNoCursorPoint;
    // The override skips both the list of actions and the "reposition cursor" option, so even
    // "click" gets a point.
    const bool override =
        engineActionOption(gesture, QStringLiteral("override reposition cursor"), HXPrefTypeBool, web).toBool();
    if (!override) {
        if (!isRepositioningAction(action))
            return kNoCursorPoint;
        // With web set, a listed action is repositioned without asking the option. Otherwise
        // "scroll" needs the gesture's option to be true, with the action's own default used as
        // the fallback.
        if (!web) {
            const QVariant fallback = ShellPreferences::instance().defaultRepositionCursor(action);
            const QVariant option = ShellPreferences::instance().getActionOptionPreference(
                gesture, QStringLiteral("reposition cursor"), HXPrefTypeBool, fallback);
            if (!option.toBool())
                return kNoCursorPoint;
        }
    }
    const Vector2D point = gestureScreenPosition(touches, gesture, data);
    // The point is returned in every phase, but the mouse moves only in phase 1: "zoom" posts a
    // move in phase 1 and just returns the point in phase 2. The two swipes and "desktop
    // launchpad" never post one here.
    if (action == QLatin1String("swipe between spaces") || action == QLatin1String("swipe") || phase != 1
        || action == QLatin1String("desktop launchpad"))
        return point;
    postMouseMoved(point, tabletMode != 0, 0);
    return point;
}

// Moves the cursor whatever the options and phase say, and passes the average touch pressure where
// repositionCursorForGesture passes 0.
void moveCursorToGesture(const TouchMap& touches, const QString& gesture, int tabletMode, const HXGestureData& data)
{
    postMouseMoved(gestureScreenPosition(touches, gesture, data), tabletMode != 0, averageTouchPressure(touches));
}

int dispatchSwipeMotion()
{
    return gSwipeMotion;
}

// Can hold a direction even after an action that is no swipe, because performGestureAction stores
// the gesture's direction after the reset.
int dispatchLastSwipeDirection()
{
    return gLastSwipeDirection;
}

WithheldGesture copyWithheldGesture()
{
    // The copy is made before the lock is released, so the caller can work on it without holding
    // the mutex.
    Withheld& state = withheld();
    QMutexLocker lock(&state.mutex);
    return state.record;
}

void storeWithheldGesture(const WithheldGesture& record)
{
    Withheld& state = withheld();
    QMutexLocker lock(&state.mutex);
    state.record = record;
}

void clearWithheldGesture()
{
    // Cleared means equal to a default-constructed record; there is no separate flag to keep in
    // step.
    storeWithheldGesture(WithheldGesture());
}
