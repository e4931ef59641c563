/*
 * Installs a process-wide Qt message handler that appends each message to a list before passing it
 * on. The static handler finds its log through one atomic pointer, so the lifetimes of two logs
 * must not overlap.
 */
#pragma once

#include <QMutex>
#include <QStringList>
#include <QtGlobal>

#include <atomic>

// The messages the process logs while it lives (they still go to the previous handler).
class MessageLog
{
public:
    MessageLog()
    {
        // Stored before the handler is installed, so the first message handled already finds its
        // log.
        current().store(this);
        thePrevious = qInstallMessageHandler(&handle);
    }
    ~MessageLog()
    {
        qInstallMessageHandler(thePrevious);
        current().store(nullptr);
    }

    QStringList messages() const
    {
        QMutexLocker lock(&theMutex);
        return theMessages;
    }
    // How many messages so far contain the text.
    int count(const QString& text) const
    {
        QMutexLocker lock(&theMutex);
        int found = 0;
        for (const QString& message : theMessages)
            found += message.contains(text) ? 1 : 0;
        return found;
    }

private:
    static std::atomic<MessageLog*>& current()
    {
        static std::atomic<MessageLog*> log{nullptr};
        return log;
    }
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        MessageLog* log = current().load();
        if (!log)
            return;
        {
            // The lock ends with this block: theMutex is not recursive, and the previous handler
            // may itself read the messages.
            QMutexLocker lock(&log->theMutex);
            log->theMessages.append(message);
        }
        if (log->thePrevious)
            log->thePrevious(type, context, message);
    }

    mutable QMutex theMutex;
    QStringList theMessages;
    QtMessageHandler thePrevious = nullptr;
};

