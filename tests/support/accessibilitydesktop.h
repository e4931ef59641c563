#pragma once

// A private accessible desktop for a test: an Xvfb, a session bus, the AT-SPI bus launcher and
// registry on it (at-spi2-core), and this process pointed at them (DISPLAY and
// DBUS_SESSION_BUS_ADDRESS), so that libatspi and QtDBus find them. GTK test windows
// (atspiwindow.py) and the onboard stand-in (onboard-standin.py, found on PATH as "onboard") run
// on it. Everything is ended by its pid when the object goes.

#include "childprocess.h"
#include "dbussession.h"
#include "xvfbserver.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

class AccessibilityDesktop
{
public:
    explicit AccessibilityDesktop(const QSize& screen = QSize(1024, 768)) : theXvfb(screen) {}
    ~AccessibilityDesktop();

    // Why the tests cannot run here (at-spi2-core missing); empty when they can.
    static QString missing();

    // Starts everything and points this process at it; false with the reason in error().
    bool start();
    QString error() const { return theError; }
    QByteArray displayName() const { return theXvfb.displayName(); }
    QByteArray sessionBusAddress() const { return theSession.address(); }
    // The desktop's own runtime folder (XDG_RUNTIME_DIR).
    QString runtimeFolder() const { return theFolder.path(); }

    // Starts a test window with extra arguments; its record (clicked, field focused) is window().
    bool startWindow(const QStringList& arguments = {});
    pid_t windowPid() const { return theWindow.pid(); }
    void stopWindow() { theWindow.stop(); }
    // The lines the window wrote so far.
    QStringList windowRecord() const;

    // A folder to put first on PATH holding the onboard stand-in as "onboard"; its calls are
    // onboardRecord().
    QString onboardFolder() const;
    QStringList onboardRecord() const;

    // The launcher that answers for the accessibility switch (org.a11y.Bus).
    pid_t launcherPid() const { return theLauncher.pid(); }
    // Ends the accessibility bus (its launcher), as when the session's bus goes away.
    void stopAccessibilityBus();
    bool restartAccessibilityBus();

private:
    bool startAccessibilityBus();

    XvfbServer theXvfb;
    DbusSession theSession;
    ChildProcess theLauncher;
    ChildProcess theRegistry;
    ChildProcess theWindow;
    QTemporaryDir theFolder;
    QString theError;
};
