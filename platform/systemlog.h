#pragma once

#include <QString>

// The system log (syslog, daemon facility, the process id in every line).
class SystemLog
{
public:
    enum Level { Error, Warning, Information, Debug };

    virtual ~SystemLog() = default;

    // Writes one message under the given identity (the program or service name).
    virtual void write(Level level, const QString& identity, const QString& message);

    static SystemLog& instance();
    // Tests put a recording fake in place; null restores the system implementation.
    static void setInstance(SystemLog* fake);
};
