#pragma once

#include <QList>
#include <QString>

struct ProcessInfo
{
    qint64 pid = 0;
    QString name;        // the short command name (/proc/<pid>/comm)
    QString commandLine; // arguments joined by blanks; "[name]" for kernel threads, as ps shows them
    uint realUid = 0;    // the real user id, whatever the effective one
    qint64 parentPid = 0;
};

// The running processes, read from /proc: the Linux counterpart of "ps -ax" and the sysctl table.
class ProcessTable
{
public:
    virtual ~ProcessTable() = default;

    // Every process that could be read, by ascending pid. Processes that end while the table
    // is read are left out.
    virtual QList<ProcessInfo> processes() const;

    // Whether a process with that id is in processes().
    bool isRunning(qint64 pid) const;

    // The longest command name the kernel keeps (/proc/<pid>/comm); a longer name is cut to it.
    static constexpr int kCommandNameLength = 15;
    // Whether a process's command name stands for name: the two are equal on their first
    // kCommandNameLength characters, so "VORNInstallerMe" stands for "VORNInstallerMessage".
    static bool commandNameMatches(const QString& commandName, const QString& name);

    static ProcessTable& instance();
    // Tests put a fake in place; null restores the system implementation.
    static void setInstance(ProcessTable* fake);
};
