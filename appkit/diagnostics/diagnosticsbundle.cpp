/*
 * Collects a diagnostics run in a temporary folder and packs it into an archive on the desktop.
 * RunDiagnostics gathers all report lines in one list, has the driver start logging into the
 * folder, writes the list out and adds crash reports and the boot log. The epilog first makes the
 * driver stop writing, then archives the folder, so the archive also holds what was logged in
 * between.
 */
#include "appkit/diagnostics/diagnosticsbundle.h"

#include "appkit/diagnostics/diagnosticscrashreports.h"
#include "appkit/diagnostics/diagnosticslists.h"
#include "appkit/utilsbase/utilsdevices.h"

#include "platform/privatefolder.h"
#include "vornapiinternal.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHostInfo>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>

#include <functional>

namespace VornDiagnostics {
namespace {
const QString kSectionEnd = QStringLiteral("> ");

QString Join(const QString& folder, const QString& name)
{
    return VORNConcatNativePath(folder, name);
}

// A heading, the step's lines and the closing "> ".
void Section(QStringList& report, const QString& heading, const std::function<void(QStringList&)>& step)
{
    report << heading;
    // Runs at once and appends to the same list, which puts its lines between heading and end and
    // keeps the callers' by-reference captures valid.
    step(report);
    report << kSectionEnd;
}

void Header(QStringList& report, const QString& label, const QString& value)
{
    report << label << value << QString();
}

QString TimeDigits()
{
    QString digits;
    for (const QChar c : QDateTime::currentDateTime().toString(Qt::ISODate)) {
        if (c.isDigit())
            digits += c;
    }
    // Four digits of year and two each for month, day, hour, minute and second make 14; a time of
    // 14:07:09 ends the string as 140709.
    return digits.left(14);
}

void WriteReport(const QStringList& report, const QString& path)
{
    QFile file(path);
    // A report that cannot be opened is skipped silently, and the run goes on to the crash reports
    // and boot log.
    if (!file.open(QIODevice::WriteOnly))
        return;
    for (const QString& line : report)
        file.write(line.toLatin1() + "\r\n");
}

}

int RunDiagnostics(QTemporaryDir& folder)
{
    QStringList report;
    Header(report, QStringLiteral("Operating System: "), QSysInfo::prettyProductName());
    Header(report, QStringLiteral("Hostname: "), QHostInfo::localHostName());
    Header(report, QStringLiteral("System Time: "), TimeDigits());
    Section(report, QStringLiteral("> usbdevices"), [](QStringList& lines) { DoUSBDevices(lines); });
    Section(report, QStringLiteral("> recordraw"), [&](QStringList& lines) { DoRecordRaw(lines, folder); });
    Section(report, QStringLiteral("> devices"), [](QStringList& lines) { DoDevices(lines); });
    Section(report, QStringLiteral("> pnpinfo"), [](QStringList& lines) { DoPnpInfo(lines); });
    Section(report, QStringLiteral("> monitors"), [](QStringList& lines) { DoMonitors(lines); });
    Section(report, QStringLiteral("> version"), [](QStringList& lines) { DoVersion(lines); });
    Section(report, QStringLiteral("> nodevice get *"), [](QStringList& lines) { DoGet(lines, 0); });
    // Read once, so both loops cover the same devices: handles 1 and 2 give get 1, get 2, dumphid
    // 1, dumphid 2.
    const QList<unsigned char> devices = DeviceHandles();
    for (const unsigned char handle : devices)
        Section(report, QStringLiteral("> device %1 get *").arg(handle), [&](QStringList& lines) { DoGet(lines, handle); });
    for (const unsigned char handle : devices)
        Section(report, QStringLiteral("> device %1 diag dumphid").arg(handle),
                [&](QStringList& lines) { DoDumpHID(lines, handle, folder); });
    // Called before WriteReport so that the lines it adds still reach report.txt; no heading or
    // closing is put around them here.
    DoFileDebug(report, QStringLiteral("3"), folder);
    WriteReport(report, Join(folder.path(), QStringLiteral("report.txt")));

    const QString dumps = Join(folder.path(), QStringLiteral("dumps"));
    const QString bootlog = Join(folder.path(), QStringLiteral("bootlog"));
    QDir().mkdir(dumps);
    QDir().mkdir(bootlog);
    CopyCrashReports(dumps);
    VORNEVKCopyBootlog(bootlog);
    return 0;
}

void EndDriverLogging(QTemporaryDir& folder)
{
    // The report is already written by now, so lines from switching the log off have nowhere to
    // go.
    QStringList discarded;
    DoFileDebug(discarded, QStringLiteral("0"), folder);
    DoRecordRawEnd();
}

bool RunDiagnosticsEpilog(QTemporaryDir& folder, QString* failure)
{
    // Comes before the steps that can fail, so the driver is told to stop logging even when no
    // archive gets written.
    EndDriverLogging(folder);
    // A desktop that has no such folder yet gets one.
    if (!PrivateFolder::make(DesktopFolder(), failure))
        return false;
    return DoDiagnosticsEnd(ArchivePath(), folder, failure);
}

QString DesktopFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

QString ArchivePath()
{
    return Join(DesktopFolder(), QStringLiteral("vorn_diagnostics.zip"));
}

} // namespace VornDiagnostics
