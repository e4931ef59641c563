#pragma once

#include <QByteArray>
#include <QMutex>
#include <QPoint>
#include <QString>

#include <memory>

class Ewmh;
class XTestConnection;

// What the apps do to the desktop's windows and files: the Linux counterpart of pressing a
// window's buttons through Accessibility, the show-desktop key and opening a file through Launch
// Services. Windows are driven through the window manager by the messages of the EWMH and ICCCM
// standards, sent to the root window of the X server of the display given ($DISPLAY by default),
// connecting on first use. Quitting the front application is the workspace's (Workspace).
// Thread-safe: calls are serialised.
class DesktopActions
{
public:
    enum WindowAction {
        CloseWindow,      // _NET_CLOSE_WINDOW
        MinimiseWindow,   // WM_CHANGE_STATE to the iconic state
        ZoomWindow,       // _NET_WM_STATE toggling both maximised states
        ToggleFullScreen, // _NET_WM_STATE toggling the full-screen state
    };

    explicit DesktopActions(const QByteArray& display = QByteArray());
    virtual ~DesktopActions();

    DesktopActions(const DesktopActions&) = delete;
    DesktopActions& operator=(const DesktopActions&) = delete;

    // Asks the window manager to act on the managed window under the desktop point (the topmost
    // viewable top-level window there, or the client window inside it). False, with nothing sent,
    // without an X server or with no window at the point.
    virtual bool windowAction(WindowAction action, const QPoint& point);
    // Shows the desktop, or the windows again when it is showing (_NET_SHOWING_DESKTOP). False
    // without an X server.
    virtual bool toggleShowingDesktop();
    // Opens the file with the desktop's default application (xdg-open with the file's canonical
    // path as its one argument, through CommandRunner). Only a regular file owned by this user or
    // root, which neither it nor any folder above it lets anyone else write; false, with the
    // reason in *reason, for any other path or when xdg-open cannot be started.
    virtual bool openFile(const QString& path, QString* reason = nullptr);
    // Moves to the next (step 1) or the previous (step -1) virtual desktop of the window manager
    // (_NET_CURRENT_DESKTOP), staying within _NET_NUMBER_OF_DESKTOPS. False, with nothing sent,
    // without an X server, without a window manager that keeps desktops, or at the last desktop
    // in that direction.
    virtual bool switchDesktop(int step);
    // Hides the front application as a window manager can: minimises (WM_CHANGE_STATE to the
    // iconic state) every window of the client list (_NET_CLIENT_LIST) whose _NET_WM_PID is the
    // active window's. False, with nothing sent, without an X server or a window manager that
    // names an active window, or when that window tells no process.
    virtual bool hideFrontApplication();

    // The file check of openFile, for the given user id.
    static bool isSafeToOpen(const QString& path, uint uid, QString* canonical, QString* reason);

    static DesktopActions& instance();
    // Tests put a fake in place; null restores the system implementation.
    static void setInstance(DesktopActions* fake);

private:
    XTestConnection* connection();

    const QByteArray theDisplayName;
    QMutex theMutex;
    std::unique_ptr<XTestConnection> theConnection;
    std::unique_ptr<Ewmh> theEwmh; // the connection's atoms
    bool theConnectTried = false;
};
