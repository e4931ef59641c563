#pragma once

#include "platform/workspace.h"

#include <QByteArray>
#include <QMutex>

#include <memory>

class Ewmh;
class FrontWindowWatcher;
class LogindSession;
class XConnection;

// The workspace of the user's X desktop, through the window manager (EWMH): the front application
// follows _NET_ACTIVE_WINDOW, and each change posts the activation notice on the main thread; the
// running applications are the owners of the windows of _NET_CLIENT_LIST, one per process;
// activation and quit are the window manager's client messages. Applications are named by their
// desktop-file id (DesktopEntries), which applicationPath and launchApplication take too. The
// session is logind's, when one is given. Without a window manager that follows the standard,
// every answer is the plain workspace's (no front application, none running). Thread-safe.
class X11Workspace : public Workspace
{
public:
    // For the display (empty: $DISPLAY); the session may be null (always active).
    explicit X11Workspace(const QByteArray& display = QByteArray(), LogindSession* session = nullptr);
    ~X11Workspace() override;

    bool isSessionActive() const override;
    // The front application's identity; empty when none is known.
    QString activeApplicationBundleName() const override;
    QList<RunningApplication> runningApplications() const override;
    using Workspace::runningApplications;
    // The desktop file of the application with the id; empty when none is installed.
    QString applicationPath(const QString& bundleIdentifier) const override;
    // Starts a desktop file's Exec, or an executable, with no arguments and no shell.
    bool launchApplication(const QString& path) override;
    // Politely: closes every window of the process, or sends SIGTERM to a process without one.
    // With force: SIGKILL. Refused for this process and for pids below 2.
    bool terminateApplication(qint64 pid, bool force) override;
    // Asks the window manager to close every window of the process.
    void sendQuitRequest(qint64 pid) override;
    // Asks the window manager to activate the process's topmost window.
    bool activateApplication(qint64 pid) override;
    void activateThisApplication() override;

    // The application in front, as the last change named it.
    RunningApplication frontApplication() const;

private:
    void frontChanged(const RunningApplication& front);
    // The windows of the process, bottom to top; empty without a window manager.
    QList<unsigned long> windowsOfProcess(qint64 pid) const;
    bool closeWindows(qint64 pid) const;

    LogindSession* const theSession;
    mutable QMutex theLock; // the query connection and the front application
    std::unique_ptr<XConnection> theConnection;
    std::unique_ptr<Ewmh> theEwmh; // the query connection's atoms
    RunningApplication theFront;
    bool theFirstSeen = false;
    std::unique_ptr<FrontWindowWatcher> theWatcher;
};
