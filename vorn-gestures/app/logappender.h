#pragma once

// Every diagnostic message of the gestures app in one place: warnings and worse to the system
// log, the rest to standard error, and the last 1000 kept for the log window, each announced by
// appendText. Logging never waits: a thread that finds another appending sends its message on
// but keeps it out of the list and the window.

#include <QObject>
#include <QRecursiveMutex>
#include <QStringList>

#include <functional>

namespace vorngestures {

class LogAppender : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMaxLines = 1000;

    // The process's appender, made on the first call and never destroyed.
    static LogAppender& instance();

    // type is Qt's message type (0 debug, 1 warning, 2 critical, 3 fatal, 4 info).
    void append(int type, const char* text);
    // The kept lines joined with "\n"; empty, after a warning, when another thread holds them.
    QString joinedLines();
    QStringList lines();

    // Where debug and info text goes (standard error); tests catch it.
    using TextSink = std::function<void(const char* text)>;
    void setStandardErrorSink(TextSink sink);

signals:
    void appendText(const QString& text);

private:
    LogAppender() = default;
    void writeStandardError(const char* text);

    QRecursiveMutex theMutex;
    QStringList theLines;
    TextSink theStandardError;
};

// The Qt message handler: every message, as local 8-bit text, to the appender.
void logMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message);

} // namespace vorngestures
