/*
 * Sends each message out of the process and then keeps it in a bounded list that other code can
 * read or follow through appendText. The Qt message handler feeds append from whichever thread
 * logs, so one recursive mutex guards the list.
 */
#include "vorn-gestures/app/logappender.h"

#include "vorn-gestures/app/widgethelpers.h"

#include <cstdio>
#include <cstring>

namespace vorngestures {

namespace {
const char kLockWarning[] = "WARNING: could not unlock log mutex\n";
}

LogAppender& LogAppender::instance()
{
    // Never deleted, so messages logged while static objects are being destroyed still find an
    // appender.
    static LogAppender* appender = new LogAppender;
    return *appender;
}

void LogAppender::setStandardErrorSink(TextSink sink)
{
    QMutexLocker lock(&theMutex);
    theStandardError = std::move(sink);
}

void LogAppender::writeStandardError(const char* text)
{
    if (theStandardError)
        theStandardError(text);
    else
        std::fputs(text, stderr);
}

void LogAppender::append(int type, const char* text)
{
    // The message always leaves the process first; a busy lock only keeps it out of the list.
    if (type >= QtWarningMsg && type <= QtFatalMsg) {
        // Info is 4, above fatal (3), so the range test sends it with debug (0) to standard error.
        logToSystemConsole(text);
    } else {
        const QByteArray line = QByteArray(text) + '\n';
        writeStandardError(line.constData());
    }
    if (!theMutex.try_lock()) {
        writeStandardError(kLockWarning);
        return;
    }
    const QString entry = QString::fromUtf8(text);
    theLines.append(entry);
    while (theLines.size() > kMaxLines)
        theLines.removeFirst();
    // Emitted with the lock held: a directly connected slot that logs enters append again on this
    // thread, which only a recursive mutex allows.
    emit appendText(entry);
    theMutex.unlock();
}

QString LogAppender::joinedLines()
{
    if (!theMutex.try_lock()) {
        writeStandardError(kLockWarning);
        return QString();
    }
    const QString joined = theLines.join(QLatin1Char('\n'));
    theMutex.unlock();
    return joined;
}

QStringList LogAppender::lines()
{
    // Waits for the lock, unlike joinedLines, so the result is complete even while another thread
    // appends.
    QMutexLocker lock(&theMutex);
    return theLines;
}

void logMessageHandler(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    LogAppender::instance().append(int(type), message.toLocal8Bit().constData());
}

} // namespace vorngestures
