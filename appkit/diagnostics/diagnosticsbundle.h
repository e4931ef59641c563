#pragma once

// The diagnostics bundle: a report of the driver's state, crash reports, the boot log, and the
// raw packets and debug log the driver writes while the user touches the screens, packed into
// "vorn_diagnostics.zip" on the desktop. The utility's "diag" and the tray agent's diagnostics
// dialog both run it.
//
//   QTemporaryDir folder;                      // kept for the whole run
//   VornDiagnostics::RunDiagnostics(folder);   // the driver starts logging into the folder
//   ... the user draws on the screens ...
//   VornDiagnostics::RunDiagnosticsEpilog(folder);
//
// Between the two the driver writes into the folder: every run must end in the epilog, or in
// EndDriverLogging when it is given up.

class QString;
class QTemporaryDir;

namespace VornDiagnostics {

// Writes "report.txt" (Latin-1, CR LF), the "dumps" folder with the suite's crash reports
// (diagnosticscrashreports.h) and the "bootlog" folder with the driver's log into the folder, after
// starting the driver's raw recording and its debug log (level 3) there. Failed steps leave a
// line in the report or nothing; always 0.
int RunDiagnostics(QTemporaryDir& folder);

// Ends the driver's debug log and raw recording, then packs the folder into the desktop's
// "vorn_diagnostics.zip" (replacing one there; the desktop folder is made when missing); true
// when the archive was written, else false with the reason in *failure.
bool RunDiagnosticsEpilog(QTemporaryDir& folder, QString* failure = nullptr);

// The epilog's first two steps alone: the driver stops writing into the folder.
void EndDriverLogging(QTemporaryDir& folder);

// The user's desktop folder and the archive's path in it.
QString DesktopFolder();
QString ArchivePath();

} // namespace VornDiagnostics
