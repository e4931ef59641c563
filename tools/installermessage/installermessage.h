#pragma once

#include <QString>

#include <sys/types.h>

class InstallerLogFollower;
class InstallerPrompter;

// The installer-failure notifier: finds the Installer process of the installation under way in
// the Installer's log, follows the log until it reports a result, the Installer quits or the
// limit passes, and when the installation failed tells the user and offers to save its log lines.
class InstallerMessage
{
public:
    static constexpr const char* kInstallLogPath = "/private/var/log/install.log";
    // Its presence marks the installation as failed, whatever the log says.
    static constexpr const char* kErrorIndicatorPath = "/private/tmp/vorn_installer_error";
    static constexpr int kPollIntervalMs = 100;
    static constexpr int kPollLimitMs = 600 * 1000;
    static constexpr int kAlertPauseMs = 750;

    explicit InstallerMessage(InstallerPrompter& prompter);

    // One whole run; the exit status, always 0.
    int run();

    // Tests shorten the waits.
    void setPollInterval(int ms) { thePollIntervalMs = ms; }
    void setPollLimit(int ms) { thePollLimitMs = ms; }
    void setAlertPause(int ms) { theAlertPauseMs = ms; }

private:
    struct Outcome
    {
        bool resultSeen = false;
        bool failed = false;
    };

    Outcome follow(InstallerLogFollower& follower, const QString& tag, qint64 pid, QString& collected) const;
    void alertAndSave(const QString& collected, mode_t logPermissions) const;

    InstallerPrompter& thePrompter;
    int thePollIntervalMs = kPollIntervalMs;
    int thePollLimitMs = kPollLimitMs;
    int theAlertPauseMs = kAlertPauseMs;
};
