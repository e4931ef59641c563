#include "appkit/diagnostics/diagnosticscrashreports.h"

#include "platform/commandrunner.h"
#include "platform/pathmapper.h"
#include "vornapiinternal.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QtDebug>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace VornDiagnostics {
namespace {
const QString kSystemReports = QStringLiteral("/Library/Logs/DiagnosticReports/");
const QString kUserReports = QStringLiteral("%HOME%/Library/Logs/DiagnosticReports/");
const QString kApportReports = QStringLiteral("/var/crash/");
const QString kCoredumpctl = QStringLiteral("/usr/bin/coredumpctl");

// The suite's programs, as the kernel names their processes (at most 15 characters).
const char* const kPrograms[] = {"vorn",          "vornutils",      "VORN Daemon",    "VORN Calibrate",
                                 "VORN Gestures", "VORN TUIO",      "VORN Test",      "VORN Annotate",
                                 "VORN Uninstall", "VORNInstallerMessage"};
const int kCommandLength = 15;

// What is left of the total, handed out report by report.
class Budget
{
public:
    explicit Budget(const CrashReportLimits& limits)
        : theLimits(limits)
        , theLeft(limits.total)
    {
    }

    bool exhausted() const { return theLeft <= 0; }
    // The bytes a report may take now.
    qint64 allowance() const { return std::max<qint64>(0, std::min(theLimits.perReport, theLeft)); }

    // Writes the head of a report of size bytes as a new file; a cut report says so at its end.
    void write(const QString& target, const QByteArray& head, qint64 size)
    {
        QFile file(target);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            qDebug() << "crash report not copied to" << target << file.errorString();
            return;
        }
        file.write(head);
        if (head.size() < size)
            file.write(QStringLiteral("\n[cut at %1 of %2 bytes]\n").arg(head.size()).arg(size).toLatin1());
        theLeft -= head.size();
    }

private:
    const CrashReportLimits theLimits;
    qint64 theLeft;
};

// The first limit bytes of a plain file and its size; false for a link, a pipe, a folder or a
// file that cannot be read. Opened without blocking: another user may have put a pipe there.
bool ReadHead(const QString& path, qint64 limit, QByteArray& head, qint64& size)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    const bool plain = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    QFile file;
    if (!plain || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    head = file.read(limit);
    size = std::max<qint64>(info.st_size, head.size());
    return true;
}

void CopyFolder(const QString& from, const QString& to, Budget& budget)
{
    const QDir folder(from, QString(), QDir::NoSort, QDir::Files | QDir::Hidden | QDir::System | QDir::CaseSensitive);
    for (const QString& name : folder.entryList({QStringLiteral("*VORN*"), QStringLiteral("*vorn*")})) {
        if (budget.exhausted())
            return;
        const QString source = VORNConcatNativePath(from, name);
        QByteArray head;
        qint64 size = 0;
        if (!ReadHead(source, budget.allowance(), head, size))
            continue;
        const QString target = VORNConcatNativePath(to, name);
        qDebug() << "crash report" << source << "->" << target;
        budget.write(target, head, size);
    }
}

// coredumpctl's report, one core dump after another, each from its "PID:" line on.
void CopyCoreDumps(const QString& to, Budget& budget, int timeoutMs)
{
    QStringList arguments{QStringLiteral("--no-pager"), QStringLiteral("--reverse"), QStringLiteral("info")};
    for (const char* program : kPrograms)
        arguments << QStringLiteral("COREDUMP_COMM=") + QString::fromLatin1(program).left(kCommandLength);
    const CommandResult result = CommandRunner::instance().run(kCoredumpctl, arguments, timeoutMs);
    // Not installed, or nothing stored for these programs (it says so and ends with 1).
    if (result.outcome != CommandResult::Finished)
        return;
    static const QRegularExpression start(QStringLiteral("^\\s*PID: (\\d+)"));
    QList<std::pair<QString, QByteArray>> reports;
    for (const QByteArray& line : result.standardOutput.split('\n')) {
        const QRegularExpressionMatch match = start.match(QString::fromLocal8Bit(line));
        if (match.hasMatch())
            reports.append({match.captured(1), QByteArray()});
        if (!reports.isEmpty())
            reports.last().second += line + '\n';
    }
    for (int i = 0; i < reports.size() && !budget.exhausted(); ++i) {
        const QByteArray& text = reports.at(i).second;
        const QString name = QStringLiteral("coredump-%1-%2.txt").arg(i + 1).arg(reports.at(i).first);
        budget.write(VORNConcatNativePath(to, name), text.left(int(budget.allowance())), text.size());
    }
}
}

void CopyCrashReports(const QString& folder, const CrashReportLimits& limits)
{
    Budget budget(limits);
    CopyFolder(PathMapper::map(kSystemReports), folder, budget);
    CopyFolder(VORNEVKExpandEnvironmentStrings(kUserReports), folder, budget);
    CopyFolder(PathMapper::map(kApportReports), folder, budget);
    CopyCoreDumps(folder, budget, limits.coredumpctlMs);
}

} // namespace VornDiagnostics
