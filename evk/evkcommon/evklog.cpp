#include "evk/evkcommon/evklog.h"

#include "evk/evkcommon/evkassert.h"
#include "evk/evkcommon/evkdatastore.h"
#include "evk/evkcommon/evkidentity.h"
#include "evk/evkcommon/evkmessagetype.h"
#include "evk/evkcommon/evksettings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>

namespace {
const int kPieceWidth = 55;
const QString kIndentText = QStringLiteral("     ");

QString theLogPath;
// Read without the lock when a line ends; changed only under it.
std::atomic<FILE*> theLogFile{nullptr};
QMutex theLogMutex;
std::atomic<int> theActiveLogOptions{0};
std::atomic<bool> first{false};
// A line built on the thread that runs Init (a message handler that logs a settings warning,
// say) must not wait for Init itself: it is built against the mask as it stands.
thread_local bool theInitRunning = false;

const char* prefixFor(int flags)
{
    static const struct { int flag; const char* prefix; } prefixes[] = {
        {EVKLog::Sql, "SQL: "}, {EVKLog::Cmd, "CMD: "}, {EVKLog::Err, "ERR: "}, {EVKLog::Dbg, "DBG: "}, {EVKLog::Trc, "TRC: "}, {EVKLog::Htp, "HTP: "},
    };
    for (const auto& p : prefixes) {
        if (flags & p.flag)
            return p.prefix;
    }
    return (flags & EVKLog::Always) ? "***: " : nullptr;
}

bool settingIsYes(const QString& key)
{
    return EVKSettings::GetSetting(QStringLiteral("evk"), key, QStringLiteral("n")).toLower() == QLatin1String("y");
}

// Cuts a line into the pieces written as physical lines: breaks at a line feed, else after the
// last comma, else at the last blank, else hard at 56 characters.
QStringList splitIntoPieces(QString rest)
{
    QStringList pieces;
    while (!rest.isEmpty()) {
        if (rest.length() <= kPieceWidth) {
            pieces << rest.replace(QLatin1Char('\n'), QLatin1Char(' '));
            break;
        }
        const int lineFeed = rest.indexOf(QLatin1Char('\n'));
        if (lineFeed >= 0) {
            const QString head = rest.left(lineFeed).trimmed();
            if (head.length() <= kPieceWidth) {
                pieces << head;
                rest = rest.mid(lineFeed + 1);
                continue;
            }
        }
        const int comma = rest.left(kPieceWidth).lastIndexOf(QLatin1Char(','));
        if (comma >= 0) {
            const QString head = rest.left(comma + 1).trimmed();
            if (head.length() <= kPieceWidth - 1) {
                pieces << head;
                rest = rest.mid(comma + 1);
                continue;
            }
        }
        const int blank = rest.left(kPieceWidth + 1).lastIndexOf(QLatin1Char(' '));
        if (blank >= 0) {
            pieces << rest.left(blank).trimmed();
            rest = rest.mid(blank + 1);
            continue;
        }
        pieces << rest.left(kPieceWidth + 1).trimmed();
        rest = rest.mid(kPieceWidth + 1);
    }
    return pieces;
}

// A free rolled name: "<log>@yyyyMMddhhmmss", with "-2", "-3", ... for starts within one second.
QString rolledName(const QString& logFile)
{
    const QString stamped = logFile + QLatin1Char('@') + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
    QString candidate = stamped;
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = stamped + QLatin1Char('-') + QString::number(n);
    return candidate;
}
}

EVKLog::EVKLog(int flags)
{
    if (!first.load() && !theInitRunning)
        Init();
    const char* prefix = prefixFor(flags);
    EVK_ASSERT(prefix != nullptr);
    const int enabled = theActiveLogOptions.load();
    theActive = (flags & enabled) != 0 || (flags & EVKLog::Always) != 0;
    theEcho = (enabled & EVKLog::Echo) != 0 || (flags & EVKLog::Echo) != 0;
    if (!theActive)
        return;
    theStream.emplace(&theLine, QIODevice::WriteOnly);
    *theStream << prefix;
    if (flags & EVKLog::Indent)
        *theStream << kIndentText;
}

EVKLog::~EVKLog()
{
    if (!theActive || !theLogFile.load())
        return;
    Write();
}

EVKLog& EVKLog::operator<<(const char* text)
{
    if (theActive && text)
        *theStream << QString::fromLatin1(text);
    return *this;
}

EVKLog& EVKLog::operator<<(const EVKMessageType& type)
{
    if (theActive)
        *theStream << type.name();
    return *this;
}

void EVKLog::Write()
{
    if (theStream)
        theStream->flush();
    const QStringList pieces = splitIntoPieces(theLine);
    theLine.clear();

    QMutexLocker lock(&theLogMutex);
    FILE* file = theLogFile.load();
    if (!file)
        return; // closed since the line was built: discarded, echo included
    const QByteArray stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd-hh:mm:ss")).toLatin1() + ": ";
    for (int i = 0; i < pieces.size(); ++i) {
        const QString text = (i ? kIndentText : QString()) + pieces[i];
        const QByteArray line = stamp + text.toUtf8() + "\r\n";
        std::fwrite(line.constData(), 1, size_t(line.size()), file);
        if (theEcho)
            qDebug("%s", text.toLocal8Bit().constData());
    }
    std::fflush(file);
}

void EVKLog::Init()
{
    if (theInitRunning)
        return;
    QMutexLocker lock(&theLogMutex);
    if (first.load())
        return;
    theInitRunning = true;

    theLogPath = EVKSettings::GetSetting(QStringLiteral("evk"), QStringLiteral("logpath"), EVKDataStore());
    RollAndPrune();

    const int mask = Configured();
    // A folder that cannot be written leaves logging off; the program goes on. Console echo alone
    // does not open the file.
    if ((mask & ~Echo) != 0)
        OpenLocked(GetLogFilePath(), "ab");
    theActiveLogOptions.store(mask);
    first.store(true);
    theInitRunning = false;
}

int EVKLog::Configured()
{
    static const struct { const char* key; int flag; } keys[] = {
        {"logsql", Sql}, {"logerrors", Err}, {"logcommands", Cmd}, {"logdebug", Dbg},
        {"logtrace", Trc}, {"logdebughigh", DebugHigh}, {"logconsole", Echo},
    };
    int mask = 0;
    for (const auto& entry : keys) {
        if (settingIsYes(QString::fromLatin1(entry.key)))
            mask |= entry.flag;
    }
    return mask;
}

void EVKLog::RollAndPrune()
{
    const QString logFile = GetLogFilePath();
    if (QFileInfo::exists(logFile)) {
        // Copy, then remove: a failed copy keeps the old log, and new lines are appended to it.
        if (QFile::copy(logFile, rolledName(logFile)))
            QFile::remove(logFile);
    }

    const QString retentionText = EVKSettings::GetSetting(QStringLiteral("evk"), QStringLiteral("logretentiondays"), QStringLiteral("30"));
    bool isNumber = false;
    int retentionDays = retentionText.toInt(&isNumber);
    if (!isNumber)
        retentionDays = 30; // a mistyped value must not delete every rolled log

    const QDateTime now = QDateTime::currentDateTime();
    const QFileInfo logInfo(logFile);
    const QFileInfoList rolled = QDir(theLogPath).entryInfoList({logInfo.fileName() + QStringLiteral("@*")}, QDir::Files | QDir::Hidden);
    for (const QFileInfo& file : rolled) {
        if (file.lastModified().daysTo(now) > retentionDays)
            QFile::remove(file.absoluteFilePath());
    }
}

QString EVKLog::GetLogFilePath()
{
    static const QString baseName = [] {
        EVK_ASSERT(_EVKGetProgramNameBase() != QLatin1String("evkserver"));
        return _EVKGetProgramNameBase();
    }();
    return ConcatNativePath(theLogPath, baseName + QStringLiteral(".log"));
}

bool EVKLog::OpenLocked(const QString& path, const char* mode)
{
    CloseLocked();
    FILE* file = std::fopen(QFile::encodeName(path).constData(), mode);
    theLogFile.store(file);
    return file != nullptr;
}

void EVKLog::CloseLocked()
{
    if (FILE* file = theLogFile.exchange(nullptr))
        std::fclose(file);
}

int EVKLog::Options()
{
    return theActiveLogOptions.load();
}

void EVKLog::SetOptions(int mask)
{
    QMutexLocker lock(&theLogMutex);
    theActiveLogOptions.store(mask);
    if (mask != 0 && !theLogFile.load())
        OpenLocked(GetLogFilePath(), "ab");
}

void EVKLog::SetLogPath(const QString& folder)
{
    QMutexLocker lock(&theLogMutex);
    theLogPath = folder;
}

void EVKLog::LoggingOff()
{
    QMutexLocker lock(&theLogMutex);
    CloseLocked();
}

void EVKLog::LoggingOn(std::vector<QString>& report, const QString& path)
{
    QMutexLocker lock(&theLogMutex);
    const QString target = path.isEmpty() ? GetLogFilePath() : path;
    if (!OpenLocked(target, "ab"))
        report.push_back(QStringLiteral("Unable to open ") + target);
}

void EVKLog::LoggingTruncate(std::vector<QString>& report)
{
    QMutexLocker lock(&theLogMutex);
    const bool wasOn = theLogFile.load() != nullptr;
    const QString target = GetLogFilePath();
    if (!OpenLocked(target, "wb")) {
        report.push_back(QStringLiteral("Unable to open ") + target);
        return;
    }
    if (!wasOn)
        CloseLocked();
}

void EVKLog::LogStateReport(std::vector<QString>& report)
{
    QMutexLocker lock(&theLogMutex);
    if (!theLogFile.load()) {
        report.push_back(QStringLiteral("logging is off"));
        return;
    }
    report.push_back(QStringLiteral("logging is on (") + GetLogFilePath() + QStringLiteral(") for"));
    const int enabled = theActiveLogOptions.load();
    static const struct { int flag; const char* text; } types[] = {
        {EVKLog::Err, "  errors"}, {EVKLog::Cmd, "  commands"}, {EVKLog::Sql, "  sql"}, {EVKLog::Trc, "  trace"}, {EVKLog::Dbg, "  debug"},
    };
    bool any = false;
    for (const auto& type : types) {
        if (enabled & type.flag) {
            report.push_back(QString::fromLatin1(type.text));
            any = true;
        }
    }
    if (!any)
        report.push_back(QStringLiteral("  none"));
}
