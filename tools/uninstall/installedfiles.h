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
// other lines are skipped. Empty when there is no list, or when it is no regular file of at most
// kMaxListBytes (a longer one is refused whole: it is no list this install wrote).
QStringList read();
constexpr qint64 kMaxListBytes = 1 << 20;

} // namespace InstalledFiles
