#pragma once

// The desktop around the app: Accessibility, the running applications and their windows, the
// modifier keys and the online displays.

#include "platform/accessibility.h"
#include "vorn-gestures/recognition/vector2d.h"
#include "vorn-gestures/shell/shellpart.h"

#include <QRect>
#include <QSizeF>
#include <QString>
#include <QtGlobal>

#include <functional>

// One online display: its inclusive pixel rectangle and its size in millimetres.
struct DisplayBounds
{
    QRect bounds;                   // null when the index is out of range
    QSizeF physicalSize{-1.0, -1.0}; // -1, -1 when unknown or out of range
};

// The answer of the search for the clickable element nearest to a touch.
struct NearestClickableElement
{
    bool ok = false;          // an element is to be used
    AccessibilityElement element;
    Vector2D clickPoint;
    bool pointFound = false;  // a visible point of the element could be found
};

class ShellDesktop : public ShellPart<ShellDesktop>
{
public:
    virtual ~ShellDesktop() = default;

    virtual bool isAccessibilityEnabled() = 0;
    // The pid of the one running application with that bundle id; 0 when not exactly one.
    virtual qint64 pidForBundleIdentifier(const QString& bundleId) = 0;
    virtual void sendQuitAppleEvent(qint64 pid) = 0;
    // Calls closed once (on the main thread, never inside the call) when the notification list
    // goes away; where that cannot be seen, on the main thread's next turn.
    virtual void InvokeNotificationCenter(std::function<void()> closed) = 0;
    // Brings the window under the point to the front; true when that is pending, in which case
    // done is called on the calling thread once it is frontmost or 5000 ms have passed.
    virtual bool activateWindowUnderScreenPosition(int x, int y, std::function<void()> done) = 0;
    virtual bool isControlKeyDown() = 0;
    // Shift is held: the modifier flags the session poster reports.
    virtual bool isShiftKeyDown();
    // The clickable element nearest to a desktop point within radius pixels. Not ok until the
    // search exists, and whenever Accessibility is not trusted.
    virtual NearestClickableElement findNearestClickableUIElement(const Vector2D& position, int radius);
    // The element is a menu item that only wants the cursor over it while a menu is open.
    virtual bool isMenuHoverTarget(const AccessibilityElement& element);
    // The element offers the "AXPress" action.
    virtual bool uiElementSupportsPress(const AccessibilityElement& element);
    virtual DisplayBounds displayBoundsAndPhysicalSize(int displayIndex) = 0;
};
