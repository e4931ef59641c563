/*
 * Sends each message to syslog as one open, write and close sequence under a process-wide mutex.
 * The identity can therefore differ from message to message, although syslog itself holds only one
 * at a time.
 */
#include "platform/systemlog.h"
#include "platform/platformservice.h"

#include <QMutex>
#include <QMutexLocker>

#include <syslog.h>

namespace {
// openlog keeps the identity pointer: one message at a time, closed again before it goes away.
QMutex syslogMutex;

int priorityOf(SystemLog::Level level)
{
    switch (level) {
    case SystemLog::Error: return LOG_ERR;
    case SystemLog::Warning: return LOG_WARNING;
    case SystemLog::Information: return LOG_INFO;
    case SystemLog::Debug: return LOG_DEBUG;
    }
    // Reached only by a value outside the enumerators, which is logged as information.
    return LOG_INFO;
}
}

void SystemLog::write(Level level, const QString& identity, const QString& message)
{
    // Declared before the lock, so the bytes openlog points to outlive both closelog and the
    // unlocking.
    const QByteArray ident = identity.toUtf8();
    const QByteArray text = message.toUtf8();
    QMutexLocker lock(&syslogMutex);
    openlog(ident.constData(), LOG_PID, LOG_DAEMON);
    // The text is passed as an argument, not as the format, so a percent sign in a message is
    // printed as it stands.
    syslog(priorityOf(level), "%s", text.constData());
    closelog();
}

SystemLog& SystemLog::instance()
{
    return PlatformService<SystemLog>::get();
}

void SystemLog::setInstance(SystemLog* fake)
{
    PlatformService<SystemLog>::set(fake);
}
