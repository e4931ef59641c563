#pragma once

// The crash reports of the suite's programs for the diagnostics bundle, from where this host
// keeps them: files in the DiagnosticReports folders and in apport's "/var/crash" whose names
// hold "VORN" or "vorn", and systemd-coredump's account of the programs' core dumps
// ("coredumpctl info", newest first). Each report is cut at a size and the copies stop at a
// total, so that a store of large dumps does not swell the archive.

#include <QtGlobal>

class QString;

namespace VornDiagnostics {

struct CrashReportLimits
{
    qint64 perReport = 4 * 1024 * 1024; // bytes of one report
    qint64 total = 16 * 1024 * 1024;    // bytes of all reports
    int coredumpctlMs = 10000;           // the wait for coredumpctl
};

// Copies the reports into the folder: the files under their own names, coredumpctl's report of
// each core dump as "coredump-<n>-<pid>.txt" (n from 1, the newest). A report cut short ends with
// a line saying so. Links, pipes and other files that are not plain files are left alone, as is a
// name already in the folder.
void CopyCrashReports(const QString& folder, const CrashReportLimits& limits = CrashReportLimits());

} // namespace VornDiagnostics
