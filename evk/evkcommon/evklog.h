#pragma once

// The framework's diagnostic log: one file per program, one typed line per EVKLog object, written
// when the object is destroyed. Lines of a type that is switched off cost only a flag test.
//
//   EVKLog(EVKLog::Dbg) << "port=" << port;

#include <QMutex>
#include <QString>
#include <QTextStream>

#include <cstdio>
#include <optional>
#include <vector>

class EVKMessageType;

class EVKLog
{
public:
    // Line types and modifiers; a line takes one or more of them, or'ed.
    enum Type : int {
        Sql = 0x01,       // "SQL: "
        Cmd = 0x02,       // "CMD: "
        Err = 0x04,       // "ERR: "
        Dbg = 0x08,       // "DBG: "
        Trc = 0x10,       // "TRC: "
        Always = 0x20,    // "***: ", written whenever the file is open
        Echo = 0x40,      // also to Qt's debug output
        Indent = 0x80,    // five spaces after the prefix
        Htp = 0x100,      // "HTP: ", enabled only by a program's own mask
        DebugHigh = 0x200 // in the enabled mask: keep the file open with no type enabled
    };

    explicit EVKLog(int flags);
    ~EVKLog();

    EVKLog(const EVKLog&) = delete;
    EVKLog& operator=(const EVKLog&) = delete;

    // Latin-1 text; a null pointer appends nothing. Pieces join without a separator.
    EVKLog& operator<<(const char* text);
    // The type's declared name.
    EVKLog& operator<<(const EVKMessageType& type);
    // Anything a QTextStream takes (QString as UTF-8 in the file, numbers, characters).
    template <class T>
    EVKLog& operator<<(const T& value)
    {
        if (theActive)
            *theStream << value;
        return *this;
    }

    // Writes the line as physical lines of at most 55-56 characters, time-stamped, CR LF.
    void Write();

    // Reads the evk/log* settings, rolls the previous log aside, deletes rolled logs older than
    // evk/logretentiondays and opens the file when a type is switched on. Runs once; the first
    // line of the process calls it.
    static void Init();
    // <log folder>/<program base name>.log
    static QString GetLogFilePath();
    // The mask the ini file configures: the evk/log* keys, "y" for on.
    static int Configured();
    // The enabled mask.
    static int Options();
    // Replaces the enabled mask; a non-zero mask opens the file when it is closed.
    static void SetOptions(int mask);
    static void SetLogPath(const QString& folder);
    static void LoggingOff();
    // Reopens for appending the given file (empty: the log file); a failure adds "Unable to open
    // <path>" to report and leaves logging off.
    static void LoggingOn(std::vector<QString>& report, const QString& path);
    // Empties the log file; it stays open only when logging was on.
    static void LoggingTruncate(std::vector<QString>& report);
    static void LogStateReport(std::vector<QString>& report);

private:
    static bool OpenLocked(const QString& path, const char* mode);
    static void CloseLocked();
    static void RollAndPrune();

    QString theLine;
    // Made only for a line that is written: a stream costs allocations a disabled line must not.
    std::optional<QTextStream> theStream;
    bool theActive;
    bool theEcho;
};
