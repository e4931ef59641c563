#pragma once

#include "platform/workspace.h"

#include <QByteArray>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <functional>

// Follows the window manager's active window on a thread with its own X connection: the root
// window's PropertyNotify for _NET_ACTIVE_WINDOW and _NET_CLIENT_LIST (and for a window manager
// coming or going) wakes it, nothing polls. Each time the application in front changes it hands the new one to the
// callback, on this thread; an application with pid 0 and no identity means none is in front
// (no window active, or no window manager that tells).
class FrontWindowWatcher : public QThread
{
public:
    using Changed = std::function<void(const RunningApplication& front)>;

    FrontWindowWatcher(const QByteArray& display, Changed changed);
    // Stops the thread and waits for it.
    ~FrontWindowWatcher() override;

    // Waits until the first reading was handed over (or the display could not be opened).
    void waitForFirstReading();

protected:
    void run() override;

private:
    void watch();

    const QByteArray theDisplay;
    const Changed theChanged;
    int theWake = -1;
    QMutex theMutex;
    QWaitCondition theRead;
    bool theFirstRead = false;
};
