#pragma once

// What the gestures app's input and output sides ask of its shell: the controller, the
// preference cache over the driver's global settings with the built-in gesture data, and the
// desktop helpers (cursor, Accessibility, on-screen keyboards, system settings). The app's shell
// implements it and puts its one instance in place at start; tests put a fake in its place.
//
// Every operation may be called from any thread: the recogniser's and touch sources' threads,
// the event-posting thread and the main thread. Work for the controller or for windows is done
// in the main thread (the shell queues it there).

#include "platform/accessibility.h"
#include "vorn-gestures/recognition/vector2d.h"
#include "vorn-gestures/shell/hxpreftype.h"

#include <QPoint>
#include <QRect>
#include <QSizeF>
#include <QString>
#include <QVariant>

#include <functional>

enum OnScreenKeyboardType {
    OnScreenKeyboardViewer = 0,
    OnScreenKeyboardKeyUp = 1,
    OnScreenKeyboardAccessibility = 2,
};

// What a tap on the Keyboard Viewer hit: 0 no key, 1 an ordinary key, 2 Command, 3 Option,
// 4 Shift, 5 Control, 6 fn, 7 Caps Lock.
using KeyboardViewerTapResult = int;

// A modifier key, which the tap manager latches.
inline bool isKeyboardViewerModifierKey(KeyboardViewerTapResult result)
{
    return result > 1;
}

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

class GestureShell
{
public:
    virtual ~GestureShell() = default;

    // The shell in place; the program stops with a message when none is.
    static GestureShell& instance();
    // The shell's start (or a test) puts its instance in place; null removes it. The caller
    // keeps ownership.
    static void setInstance(GestureShell* shell);

    // ---- preferences (a cache of the driver's global settings) ----
    // The setting "gesture " + name, typed; its default from the gesture data's "defaults".
    virtual QVariant getGesturePreference(const char* name, HXPrefType type) = 0;
    // A setting read by its full name: "true"/"false" or an integer (non-zero is true); the
    // default when it is absent or empty.
    virtual bool getBooleanPreference(const QString& key, bool defaultValue) = 0;
    virtual int getIntegerPreference(const QString& key, int defaultValue) = 0;
    virtual QString getStringPreference(const QString& key, const QString& defaultValue) = 0;
    // The setting "gesture action option " + the gesture's display name + " " + option; an
    // invalid default means the gesture's option default, else the option's built-in one.
    virtual QVariant getActionOptionPreference(const QString& gesture, const QString& option, HXPrefType type,
                                               const QVariant& defaultValue) = 0;
    // The default of an action option for a gesture: its "option defaults" entry, else the
    // option's built-in default; invalid when the gesture data is not at hand.
    virtual QVariant defaultActionOptionValue(const QString& gesture, const QString& option);
    // The action of a gesture: the stored one when the gesture offers it, else "no action"; the
    // gesture's default action when nothing is stored.
    virtual QString getGestureActionPreference(const QString& gesture) = 0;
    // The default of the option "reposition cursor" for an action (a boolean variant).
    virtual QVariant defaultRepositionCursor(const QString& action) = 0;
    // The "API only" interface mode: the boolean gesture preference "APIonly".
    virtual bool isAPIOnly() = 0;
    // Empties the cache, so that the next read goes to the driver.
    virtual void clearCaches() = 0;
    // Display names from the gesture data; "<None>" for an empty name.
    virtual QString gestureDisplayName(const QString& gesture) = 0;
    virtual QString actionDisplayName(const QString& action) = 0;
    virtual bool isPaintingAppFrontmost() = 0;
    // The point (desktop pixels) lies in a scroll area of one of the "web browsers".
    virtual bool screenPositionInWebBrowser(const Vector2D& point) = 0;
    virtual OnScreenKeyboardType onScreenKeyboardType() = 0;

    // ---- the controller ----
    virtual void showSettingsWindow() = 0;
    virtual void quitCleanly() = 0;
    virtual void onVORNConnectionOpened() = 0;
    virtual void onVORNConnectionClosed() = 0;
    virtual void handleSettingsChanged() = 0;
    virtual void handleConnectedDevicesChanged() = 0;
    virtual void updateAllTouchInputOutputInterfaces() = 0;
    virtual void initializeTUIO() = 0;
    virtual void deinitializeTUIO() = 0;
    virtual void loadProfileFromFile(const QString& path) = 0;
    // Shows the press progress around a desktop point, filling over ms (ignored below 2 ms).
    virtual void startPressVisualization(int x, int y, int ms) = 0;
    virtual void cancelPressVisualization() = 0;
    // Touch (stylus) output is active and the global setting "touches_enabled"
    // ("stylus_enabled", default true) is set.
    virtual bool touchesEnabled() = 0;
    virtual bool stylusEnabled() = 0;
    virtual bool isSystemOutputInterfaceActive() = 0;

    // ---- threads, time and process ----
    // Runs work later in the application's main thread.
    virtual void runInMainThread(std::function<void()> work) = 0;
    virtual int getOSXMinorVersionNumber() = 0;
    virtual qint64 currentProcessId() = 0;
    // The system double-click interval in seconds.
    virtual double getDoubleClickTime() = 0;
    virtual void startMouseTrackingThread() = 0;
    virtual void stopMouseTrackingThread() = 0;
    virtual void startEventFilteringWorker() = 0;
    virtual void stopEventFilteringWorker() = 0;

    // ---- cursor ----
    virtual void hideCursor() = 0;
    virtual bool isCursorHidden() = 0;
    virtual void showCursor() = 0;
    virtual void startShowingCursorOnMouseMovement() = 0;
    // Hides the cursor again when another process showed it while the shell has it hidden; true
    // when it did.
    virtual bool rehideCursorIfVisible();

    // ---- Accessibility, applications and displays ----
    virtual bool isAccessibilityEnabled() = 0;
    // The pid of the one running application with that bundle id; 0 when not exactly one.
    virtual qint64 pidForBundleIdentifier(const QString& bundleId) = 0;
    virtual void sendQuitAppleEvent(qint64 pid) = 0;
    // Calls closed (on the main thread) when the Notification Center window goes away; nothing
    // is registered without Accessibility or without a Notification Center.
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

    // ---- on-screen keyboards ----
    // A tap at a desktop point, for the Keyboard Viewer; a modifier key is latched.
    virtual KeyboardViewerTapResult handleKeyboardViewerTap(const QPoint& point) = 0;
    virtual bool isKeyboardViewerOpen() = 0;
    virtual void displayKeyboardViewer() = 0;
    virtual void dismissKeyboardViewer() = 0;
    virtual bool isKeyUpVisible() = 0;
    virtual void showKeyUp() = 0;
    virtual void hideKeyUp() = 0;
    virtual bool isAccessibilityKeyboardEnabled() = 0;
    virtual void showAccessibilityKeyboard() = 0;
    virtual void hideAccessibilityKeyboard() = 0;

    // ---- system settings ----
    virtual void installInkingPrefPane() = 0;
    virtual void removeInkingPrefPane() = 0;
    virtual void overrideSwipeBetweenPages() = 0;
    virtual void restoreSwipeBetweenPages() = 0;

    // ---- the pressure calibration dialog ----
    virtual bool isPressureCalibrationRunning() = 0;
    virtual quint8 pressureCalibrationDevice() = 0;
    virtual void forwardPressureToCalibration(quint32 rawPressure) = 0;
};
