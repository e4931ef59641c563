// The pointer actions: click, double click, click and drag, move the cursor.

#include "vorn-gestures/output/actionperformers.h"

#include "platform/accessibility.h"
#include "vorn-gestures/output/eventpostingqueue.h"
#include "vorn-gestures/output/mousesequences.h"
#include "vorn-gestures/output/savedcursor.h"
#include "vorn-gestures/recognition/gesturerecordops.h"
#include "vorn-gestures/recognition/touchmaps.h"
#include "vorn-gestures/shell/shelldesktop.h"
#include "vorn-gestures/shell/shellpreferences.h"

#include <QtDebug>

namespace {
// Both double-click paths use this gap, so a double click at the finger and one at a nearby
// element have the same rhythm.
constexpr int kDoubleClickIntervalMs = 30;

QVariant option(const ActionOptions& options, const char* name, HXPrefType type)
{
    return options(QString::fromLatin1(name), type);
}

// Queues a record that needs nothing but its type, such as hide or show cursor. The mutex is held
// for this one record only.
void queueCursorRecord(qint32 type)
{
    QMutexLocker lock(&eventQueueMutex());
    enqueueMouseEvent(true, QueuedMouseEvent(type));
}

// A click at a nearby element's point, inside hide and show records unless the cursor is hidden
// during touches anyway.
void clickWrapped(const std::function<void()>& click, const char* showLine)
{
    // With this preference on, a show record here would bring back a cursor that is meant to stay
    // hidden while the fingers are down, so the click is queued bare.
    const bool hidden =
        ShellPreferences::instance().getGesturePreference("hide cursor during touches", HXPrefTypeBool).toBool();
    if (hidden) {
        click();
    } else {
        // The order of these calls is the order of the records: hide, the click's own records,
        // show. The callback must therefore queue its records before it returns, not later.
        queueCursorRecord(QueuedMouseEvent::HideCursor);
        click();
        qDebug("%s", showLine);
        queueCursorRecord(QueuedMouseEvent::ShowCursor);
    }
    // Runs on both paths, and only after the last record has been queued.
    armQueuedWaits();
}
}

// Gives the button numbers that the mouse sequences take. An option that is empty or holds another
// text counts as the left button.
int clickUsingButton(const ActionOptions& options)
{
    const QString choice = option(options, "click using", HXPrefTypeString).toString();
    if (choice == QLatin1String("click using right button"))
        return 1;
    if (choice == QLatin1String("click using middle button"))
        return 2;
    return 0;
}

// Tries the targets in order: the finger's own position when no nearby element is wanted or found,
// then the element's click point, then an accessibility press for an element without such a point.
// At most one of them is carried out.
void performClick(const QString& gesture, int tabletMode, const ActionOptions& options, const HXGestureData& data)
{
    const int button = clickUsingButton(options);
    const bool nearest = option(options, "click nearest", HXPrefTypeBool).toBool();
    const int length = option(options, "click length", HXPrefTypeInt).toInt();
    const Vector2D position = tapFingerPosition(gesture, data);
    if (!nearest) {
        queueClick(button, tabletMode, length, position);
        return;
    }
    const int radius = option(options, "click nearest radius", HXPrefTypeInt).toInt();
    ShellDesktop& shell = ShellDesktop::instance();
    const NearestClickableElement found = shell.findNearestClickableUIElement(position, radius);
    // Nothing lies within the radius, so the click falls back to the place of the tap as if the
    // option were off.
    if (!found.ok) {
        queueClick(button, tabletMode, length, position);
        return;
    }
    if (found.pointFound) {
        // For such an element the pointer's arrival is enough: only a move is queued, with no
        // button records and no hide or show.
        if (shell.isMenuHoverTarget(found.element)) {
            qDebug("= ...moving cursor to nearby ui element");
            queueMouseMove(false, found.clickPoint);
            return;
        }
        qDebug("= ...clicking nearby ui element");
        // The lambda captures locals by reference, which holds because clickWrapped runs it before
        // returning.
        clickWrapped([&] { queueClick(button, tabletMode, length, found.clickPoint); },
                     "Cursor: showing cursor after clicking the nearest element");
        return;
    }
    // An element was found but has no point to click. The press action carries no button, so it
    // can stand in for a left click only; click length and tablet mode play no part, and nothing
    // is queued.
    if (button == 0 && shell.uiElementSupportsPress(found.element)) {
        qDebug("= ...sending 'press' action to nearby ui element");
        const int error = Accessibility::instance().performAction(found.element, QStringLiteral("AXPress"));
        if (error != Accessibility::Success)
            qDebug() << "Error: could not send 'press' action to element. Error:" << error;
        return;
    }
    // Unlike the case where no element was found, there is no fallback to the finger's position:
    // the gesture ends without a click.
    qDebug("Warning: no way to click closest clickable object on screen -- it is too small and/or obscured");
}

// Differs from the single click when an element has no click point: the double click then goes to
// the finger's position, and no press action is tried.
void performDoubleClick(const QString& gesture, int tabletMode, const ActionOptions& options,
                        const HXGestureData& data)
{
    const int button = clickUsingButton(options);
    const bool nearest = option(options, "click nearest", HXPrefTypeBool).toBool();
    const int length = option(options, "click length", HXPrefTypeInt).toInt();
    const Vector2D position = tapFingerPosition(gesture, data);
    // With "click nearest" off this stays as constructed, and the shared fallback below relies on
    // that reading as not found.
    NearestClickableElement found;
    ShellDesktop& shell = ShellDesktop::instance();
    if (nearest)
        found = shell.findNearestClickableUIElement(position,
                                                    option(options, "click nearest radius", HXPrefTypeInt).toInt());
    if (!found.ok || !found.pointFound) {
        queueDoubleClick(button, tabletMode, length, kDoubleClickIntervalMs, position);
        return;
    }
    // A hover target gets the move first and then one single click, even though the gesture asked
    // for two.
    if (shell.isMenuHoverTarget(found.element)) {
        qDebug("= ...moving cursor to nearby ui element and clicking it");
        queueMouseMove(false, found.clickPoint);
        queueClick(button, tabletMode, length, found.clickPoint);
        return;
    }
    qDebug("= ...double clicking nearby ui element");
    clickWrapped([&] { queueDoubleClick(button, tabletMode, length, kDoubleClickIntervalMs, found.clickPoint); },
                 "Cursor: showing cursor after double-clicking the nearest element");
}

// Queues one drag step for each gesture step, or several on the first step when the movement made
// before the gesture was recognised is replayed. It also marks the event data when the drag should
// press with force.
void performClickAndDrag(OSX_GestureData& eventData, QList<Vector2D>& movementBeforeDetection,
                         const TouchMap& touches, OSX_GestureState state, int tabletMode,
                         const HXGestureData& data, const ActionOptions& options)
{
    const bool replay = option(options, "include movement before detection", HXPrefTypeBool).toBool();
    const double pressure = averageTouchPressure(touches);
    const int button = clickUsingButton(options);
    Vector2D first, current;
    dragFingerPosition(first, current, data, touches.size());
    // With stored points A, B and C the replay queues began at A, changed at B and C, then changed
    // at the current position. The button thus goes down where the fingers started, and the drag
    // has exactly one began step.
    if (state == OSX_GestureStateBegan && replay && !movementBeforeDetection.isEmpty()) {
        queueDragStep(button, 1, tabletMode, false, pressure, first, movementBeforeDetection.first());
        for (int i = 1; i < movementBeforeDetection.size(); ++i)
            queueDragStep(button, 2, tabletMode, false, pressure, first, movementBeforeDetection.at(i));
        queueDragStep(button, 2, tabletMode, false, pressure, first, current);
        // The list belongs to the caller; emptying it keeps the same points from being replayed by
        // a later drag.
        movementBeforeDetection.clear();
    } else {
        // The gesture state is passed on as the drag phase, so its values must stay 1 began, 2
        // changed and 4 ended.
        queueDragStep(button, state, tabletMode, false, pressure, first, current);
    }
    // Only a left-button drag can become a force click. The fields are only set here and never
    // reset, so clearing them is up to the owner of the event data.
    if (button == 0 && option(options, "use touch pressure", HXPrefTypeBool).toBool()) {
        eventData.forceClick = true;
        eventData.forceClickPressure = float(option(options, "force click pressure", HXPrefTypeFixed).toDouble());
        eventData.forceClickState = state;
    }
}

void performMoveMouseCursor(const QString& gesture, OSX_GestureState state, int tabletMode,
                            const ActionOptions& options, const HXGestureData& data)
{
    // The last step queues no move to the finger: it asks for the return to the saved position,
    // which does nothing when that preference is off.
    if (state == OSX_GestureStateEnded) {
        restoreSavedMousePosition(tabletMode != 0, false);
        return;
    }
    const bool tablet = tabletMode != 0;
    // Only these two drags offer a choice of finger; other gestures use the first point without
    // reading the option.
    if (gesture != QLatin1String("two finger drag") && gesture != QLatin1String("three finger drag")) {
        queueMouseMove(tablet, data.pixel1);
        return;
    }
    // A choice that matches none of the three names queues no move for this step.
    const QString finger = option(options, "finger to use", HXPrefTypeString).toString();
    if (finger == QLatin1String("use leftmost finger"))
        queueMouseMove(tablet, data.pixel1);
    else if (finger == QLatin1String("use rightmost finger"))
        queueMouseMove(tablet, data.pixel2);
    else if (finger == QLatin1String("use center finger"))
        queueMouseMove(tablet, data.pixel3);
}
