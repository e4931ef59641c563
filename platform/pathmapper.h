#pragma once

#include <QString>

// Maps the macOS path texts that the framework and the driver name ("/Library/Preferences/",
// "/var/tmp/", "/Library/Application Support/VORN/...", "/usr/local/bin/vornutils", "~/Desktop")
// to this host. Every absolute path is placed under a root: $VORN_ROOT where it is set, else the
// folder the suite was configured to install into (/opt/vorn by default), so that an installed
// suite keeps its macOS-named folders inside its own folder and tests and local runs never write
// to system folders. A root of "/" is the real root.
class PathMapper
{
public:
    // The host folder that stands for "/": $VORN_ROOT made absolute, without a trailing slash, or
    // installRoot() when VORN_ROOT is unset or empty; empty when that is "/".
    static QString root();
    // The install prefix this build was configured with, as CMake gave it.
    static QString installRoot();

    // The host path for a path text. "~" and "~/..." go to $HOME (per-user folders follow HOME);
    // an absolute path is put under root(), unless it already lies inside root(); relative and
    // empty paths are returned unchanged. A trailing slash is kept.
    static QString map(const QString& path);

    // The program inside an application bundle folder: "X.app" (a trailing slash allowed) gives
    // "X.app/Contents/MacOS/X"; any other path is returned unchanged. The path is not mapped.
    static QString bundleExecutable(const QString& path);
    // The inverse: the "X.app" folder when the executable is its "Contents/MacOS/X", else empty.
    static QString bundleOfExecutable(const QString& executable);

    // This process's executable, resolved (/proc/self/exe), never argv[0]. Tests name another
    // with setRunningExecutable (empty restores the real one).
    static QString runningExecutable();
    static void setRunningExecutable(const QString& path);

    // Points Qt's system-scope settings (native and ini formats) at the mapped "/etc/xdg", so that
    // system-wide values such as the framework's data root stay inside root(). Must run before the
    // first system-scope settings read; calling it again is harmless.
    static void useMappedSystemSettings();
};
