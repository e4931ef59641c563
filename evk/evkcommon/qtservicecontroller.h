#pragma once

// The client side of a service: its installation record in the system-wide settings ("QtSoftware",
// group "services") and its control channel, a Unix-domain socket under "/var/tmp/" named after
// the service and the user. Any process can use it by service name.

#include <QString>
#include <QStringList>

class QtServiceController
{
public:
    enum StartupType { AutoStartup = 0, ManualStartup = 1 };

    explicit QtServiceController(const QString& name);
    virtual ~QtServiceController();

    QString serviceName() const;

    // The record has a subgroup of exactly this name.
    bool isInstalled() const;
    // The control socket accepts a connection (nothing is sent).
    bool isRunning() const;

    // The record's "description" and "path"; empty when absent.
    QString serviceDescription() const;
    QString serviceFilePath() const;
    // The record's "startupType" (0 when absent).
    StartupType startupType() const;

    // Runs the program with "-i", account, password and waits for it; true when it exits with 0.
    static bool install(const QString& serviceFilePath, const QString& account = QString(),
                        const QString& password = QString());
    // Removes the service's record; false (with a message on standard error) when the settings
    // cannot be written.
    bool uninstall();
    // Starts the recorded program detached with the arguments; false when the service is not
    // installed, already runs, or cannot be started.
    bool start(const QStringList& arguments);
    bool start();

    // "terminate", "pause", "resume" and "num:<code>" on the control channel; true when the
    // service answers "true". Each blocks until the service answers or closes the connection.
    bool stop();
    bool pause();
    bool resume();
    bool sendCommand(int code);

private:
    QString theName;
};
