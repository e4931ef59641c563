#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

struct CommandResult
{
    enum Outcome { NotStarted, Finished, Crashed, TimedOut };
    Outcome outcome = NotStarted;
    int exitCode = -1; // meaningful only when outcome is Finished
    QByteArray standardOutput;
    QByteArray standardError;

    bool succeeded() const { return outcome == Finished && exitCode == 0; }
};

// Runs other programs: the Linux counterpart of kextload, launchctl, "ps" and the other commands
// the system starts. Always a program and an argument list, never a shell line.
class CommandRunner
{
public:
    virtual ~CommandRunner() = default;

    // Runs the program and waits at most timeoutMs for it; a program still running then is killed
    // (TimedOut). Standard input is closed at once.
    virtual CommandResult run(const QString& program, const QStringList& arguments,
                              int timeoutMs = 30000) const;

    // Starts the program without waiting for it, in workingFolder (empty: this process's current
    // folder); false when it could not be started.
    virtual bool startDetached(const QString& program, const QStringList& arguments,
                               const QString& workingFolder = QString()) const;

    static CommandRunner& instance();
    // Tests put a recording fake in place; null restores the system implementation.
    static void setInstance(CommandRunner* fake);
};
