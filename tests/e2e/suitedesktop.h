#pragma once

// The desktop a user of the suite has, private to one end-to-end test: an Xvfb of 1920 x 1080
// whose output reports 0 mm (as virtual machines and some projectors do), a session bus with the
// AT-SPI bus and registry (accessibility on), openbox as the window manager with four desktops, a system tray
// (trayer) and a GTK window over the screen below the tray, on every desktop, that records what
// it gets (recorderwindow.py). This process is pointed at it (DISPLAY, DBUS_SESSION_BUS_ADDRESS,
// XDG_RUNTIME_DIR), so the programs it starts are too. Everything is ended by its pid.

#include "accessibilitydesktop.h"
#include "childprocess.h"
#include "openboxserver.h"

#include <QByteArray>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class SuiteDesktop
{
public:
    static constexpr int kWidth = 1920;
    static constexpr int kHeight = 1080;

    SuiteDesktop();
    ~SuiteDesktop();

    // Starts it all and waits until the recorder window is up; false with the reason in error().
    bool start();
    QString error() const { return theError; }
    QByteArray displayName() const { return theDesktop.displayName(); }

    // The recorder's lines so far; a mark() is the count at a moment, lines(mark) what came after.
    QStringList lines() const;
    int mark() const { return lines().size(); }
    QStringList lines(int mark) const { return lines().mid(mark); }
    // Whether the tray's selection (_NET_SYSTEM_TRAY_S0) has an owner.
    bool trayRunning() const;
    // How many windows of the process (_NET_WM_PID) are docked in the tray.
    int trayIconsOf(qint64 pid) const;
    // The recorder's window among the window manager's clients (_NET_CLIENT_LIST); 0 when absent.
    unsigned long recorderWindow() const;
    // How many windows of the process (_NET_WM_PID) of that size are mapped and viewable.
    int mappedWindowsOf(qint64 pid, const QSize& size) const;

private:
    bool startTray();
    bool startRecorder();

    AccessibilityDesktop theDesktop{QSize(kWidth, kHeight)};
    std::unique_ptr<OpenboxServer> theOpenbox;
    ChildProcess theTray;
    ChildProcess theRecorder;
    QTemporaryDir theFolder;
    QString theError;
};
