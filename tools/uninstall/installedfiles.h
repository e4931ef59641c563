#pragma once

#include <QStringList>

// What an install that no package manager tracks laid (cmake --install writes the list), and the
// marker the Debian package adds; both in the suite's support folder under the root.
namespace InstalledFiles {

// "/Library/Application Support/VORN/installed-files", one path a line as the code names it.
extern const char* const kListPath;
// "/Library/Application Support/VORN/package": there only when the package manager installed
// the suite, which then removes it.
extern const char* const kPackageMarkerPath;
// What the user is told to do instead when the package manager owns the suite.
extern const char* const kRemoveWithPackageManager;

// Whether the package manager installed the suite under this root.
bool installedByPackage();

// The paths of the list: absolute, without "." or ".." parts or control characters, each once;
// other lines are skipped. Read as root, the list could otherwise have root remove any file: it
// is read only when the way to the root passes TrustedPath and, below the root, every folder and
// the list itself are root's (or this process's user's) and writable by no one else, reached
// through no link; and only as a regular file of at most kMaxListBytes (a longer one is refused
// whole: it is no list this install wrote). Empty when there is no list, or with why it was not
// read in *refusal (which is empty when nothing was refused).
QStringList read(QString* refusal = nullptr);
constexpr qint64 kMaxListBytes = 1 << 20;

} // namespace InstalledFiles
