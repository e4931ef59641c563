#pragma once

// The small operations through which the gestures app acts on the desktop: key, modifier, mouse
// and tablet events for the HID event system or through Quartz, the system features (Mission
// Control, application windows, show desktop, Dashboard, Launchpad, look up, Notification Center
// and the application switcher, as the running desktop does them), window buttons and full
// screen, hiding and quitting the front application, opening a file and the on-screen keyboards. Events go to SyntheticInput, window
// and file actions to DesktopActions, element work to Accessibility.
//
// The process has one instance; its caches (the event driver, the mouse posting method and the
// click state) are shared by the event-posting and the window-action threads and kept under one
// mutex.

#include "vorn-gestures/recognition/vector2d.h"

#include <QMap>
#include <QMutex>
#include <QPointF>
#include <QString>
#include <QVariant>

#include <functional>

class QuartzEvent;

class MacPrimitives
{
public:
    // A window button and its fallback.
    struct WindowButton
    {
        int desktopAction;       // DesktopActions::WindowAction
        QString attribute;       // AXCloseButton, ...
        QString subrole;
        QString fallbackAttribute; // empty: none
        QVariant fallbackValue;
    };
    static const WindowButton kCloseButton;
    static const WindowButton kMinimiseButton;
    static const WindowButton kZoomButton;

    // Only these modifier bits are posted with a hot key: Shift, Control, Option and Command.
    static constexpr quint32 kHotKeyModifierMask = 0x1E0000;
    static constexpr quint32 kCommandFlag = 0x100000;
    static constexpr quint32 kControlFlag = 0x40000;
    // The distance from the last press below which a press counts as the next click.
    static constexpr double kClickDistance = 17;

    MacPrimitives();

    // ---- event posting ----
    // Opens the system's HID event poster once; a failure logs a warning and is retried on the
    // next use.
    bool get_event_driver();
    void postFlagsChangedEvent(quint32 flags);
    void postSymbolicHotKey(int keyCode, quint32 flags);
    // At once through the HID event system: flags changed to the modifiers, key down, key up,
    // flags changed to 0.
    void postKeystroke(quint16 keyCode, quint32 modifiers);
    // A mouse event of the macOS type at a desktop point, through the method chosen on the first
    // post ("gestureuseiohidinterface" 1: the HID event system, else Quartz); y is raised to
    // "gesture mouse min y". The tag (0: the plain app tag) goes only with Quartz.
    void postMouseEvent(int type, int x, int y, bool tablet, quint64 tag, double pressure);
    void postCGMouseEvent(int type, bool tablet, quint64 tag, double x, double y, double pressure);
    void postIOHIDMouseEvent(int type, qint16 x, qint16 y, bool tablet, double pressure);
    void postPlainMouseEvent(int type, int x, int y);
    // A mouse move with the delta fields and tag given (the zoom-scale probes).
    void postTaggedMouseMove(int dx, int dy, quint64 tag, double x, double y);
    void postIOHIDTabletProximityEvent(bool entering, int x, int y, bool eraser);
    bool isEventPostedByThisApp(const QuartzEvent& event);
    QPointF currentMouseLocation();

    // ---- system features ----
    // Each does the running desktop's own counterpart (SystemActions); where it has none,
    // nothing is posted and the reason is logged.
    void showMissionControl();
    void showApplicationWindows();
    void showDesktop();
    void showDashboard();
    void showLaunchpad();
    void lookUpInDictionary();
    // The desktop's notification list, shown or hidden again.
    void toggleNotificationCenter();
    // The window manager's next (1) or previous (-1) desktop: where a swipe between spaces goes.
    void switchDesktop(int step);

    // ---- Accessibility ----
    // The desktop's switcher, its key held until releaseAppSwitcher (the gesture's end).
    void invokeAppSwitcher();
    void releaseAppSwitcher();
    void performWindowAction(const WindowButton& button, const Vector2D& point);
    void toggleFullScreenAt(const Vector2D& point);
    void hideFrontApplication();
    void quitFrontApplication();
    void openFile(const QString& path);

    // ---- on-screen keyboards ----
    bool isOnScreenKeyboardOpen();
    void openOnScreenKeyboard();
    void closeOnScreenKeyboard();
    void toggleOnScreenKeyboard();

    static MacPrimitives& instance();

private:
    enum MouseMethod { Undecided, Quartz, IOHid };

    struct ClickState
    {
        int count = 0;
        int lastButton = -1;
        QPointF lastPosition;
        double timerStart = -1; // the monotonic clock at the last press or release; -1 invalid
    };

    MouseMethod mouseMethod();
    qint64 clickStateFor(int type, int button, const QPointF& position);
    void postHidEvent(int type, qint16 x, qint16 y, quint32 flags, quint32 options, quint16 keyCode = 0);

    QMutex theMutex;
    bool theDriverOpen = false;
    MouseMethod theMouseMethod = Undecided;
    ClickState theClicks;
};
