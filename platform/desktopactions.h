#pragma once

#include <QPoint>
#include <QString>

// What the apps do to the desktop's windows and files: the Linux counterpart of pressing a
// window's buttons through Accessibility, the show-desktop key and opening a file through Launch
// Services. The implementation here, for a program without a desktop, opens files and does
// nothing to windows; the apps put the X11 one in place (X11DesktopActions, through
// DesktopPlatform). Quitting the front application is the workspace's (Workspace). Thread-safe.
class DesktopActions
{
public:
    enum WindowAction {
        CloseWindow,      // _NET_CLOSE_WINDOW
        MinimiseWindow,   // WM_CHANGE_STATE to the iconic state
        ZoomWindow,       // _NET_WM_STATE toggling both maximised states
        ToggleFullScreen, // _NET_WM_STATE toggling the full-screen state
    };

    DesktopActions() = default;
    virtual ~DesktopActions() = default;

    DesktopActions(const DesktopActions&) = delete;
    DesktopActions& operator=(const DesktopActions&) = delete;

    // Asks the window manager to act on the managed window under the desktop point. False, with
    // nothing sent, without a desktop or with no window at the point.
    virtual bool windowAction(WindowAction action, const QPoint& point);
    // Shows the desktop, or the windows again when it is showing. False without a desktop.
    virtual bool toggleShowingDesktop();
    // Opens the file with the desktop's default application (xdg-open with the file's canonical
    // path as its one argument, through CommandRunner). Only a regular file owned by this user or
    // root, which neither it nor any folder above it lets anyone else write; false, with the
    // reason in *reason, for any other path or when xdg-open cannot be started.
    virtual bool openFile(const QString& path, QString* reason = nullptr);
    // Moves to the next (step 1) or the previous (step -1) virtual desktop. False, with nothing
    // sent, without a desktop that keeps desktops, or at the last desktop in that direction.
    virtual bool switchDesktop(int step);
    // Hides the front application: minimises every window of the active window's process. False,
    // with nothing sent, without a desktop that names an active window, or when that window tells
    // no process.
    virtual bool hideFrontApplication();

    // The file check of openFile, for the given user id.
    static bool isSafeToOpen(const QString& path, uint uid, QString* canonical, QString* reason);

    static DesktopActions& instance();
    // The desktop's implementation or a test's fake; null restores the one without a desktop.
    static void setInstance(DesktopActions* fake);
};
