#pragma once

// The per-user tray agent of system-tray mode: the hidden main window, the tray icon, the
// agent's names with the driver and, for the primary agent (the one holding "VORN Daemon"), the
// extensions, driver callbacks, monitor watcher and simple touch. The driver keeps names per
// connection, so they are registered again on every new connection (a restarted daemon); the
// library registers the callbacks again by itself.

#include "console/mymainwindow.h"

#include <QObject>

class SystrayAgent : public QObject
{
    Q_OBJECT
public:
    SystrayAgent();
    ~SystrayAgent() override;

    // Waits for the driver, shows the icon and takes the agent's names. The exit code when the
    // agent ends here (1: another agent of this user runs); -1 when its event loop is to run.
    int start();
    // After the event loop: ends simple touch and closes the connection.
    void end();
    // The agent's name for this user: "VORN Daemon_<user>".
    static QString userName();

    bool isPrimary() const { return thePrimary; }
    MyMainWindow& window() { return theWindow; }

private slots:
    void onDriverConnected();
    void onDriverDisconnected() { theLost = true; }

private:
    void becomeSecondary();

    MyMainWindow theWindow;
    bool theStarted = false;
    // The connection went since the names were last registered.
    bool theLost = false;
    bool thePrimary = false;
};
