#include "platform/x11/desktopfacts.h"

namespace {
bool named(const QStringList& desktops, const char* name)
{
    return desktops.contains(QLatin1String(name), Qt::CaseInsensitive);
}
}

// The session's own name and its shell on the bus: a GNOME session whose shell is not running
// (a fallback session, another window manager started in it) binds none of the shell's keys.
bool DesktopFacts::isGnome() const
{
    return gnomeShellOnBus && (named(currentDesktops, "GNOME") || windowManager == QLatin1String("GNOME Shell"));
}

bool DesktopFacts::isKde() const
{
    return kglobalaccelOnBus && (named(currentDesktops, "KDE") || windowManager == QLatin1String("KWin"));
}
