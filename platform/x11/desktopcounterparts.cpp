#include "platform/x11/desktopcounterparts.h"

const char* const DesktopCounterparts::kGnomeShellKeys = "org.gnome.shell.keybindings";
const char* const DesktopCounterparts::kGnomeWmKeys = "org.gnome.desktop.wm.keybindings";

namespace {
using Counterpart = DesktopCounterparts::Counterpart;

Counterpart chord(const KeyChord& keys)
{
    Counterpart counterpart;
    counterpart.kind = Counterpart::Chord;
    counterpart.chord = keys;
    return counterpart;
}

Counterpart kwin(const char* shortcut)
{
    Counterpart counterpart;
    counterpart.kind = Counterpart::KwinShortcut;
    counterpart.shortcut = QString::fromLatin1(shortcut);
    return counterpart;
}

Counterpart unavailable(const QString& reason)
{
    Counterpart counterpart;
    counterpart.reason = reason;
    return counterpart;
}
}

DesktopCounterparts::DesktopCounterparts(const DesktopFacts& facts)
    : theFacts(facts)
{
}

QString DesktopCounterparts::desktopName() const
{
    if (theFacts.isGnome())
        return QStringLiteral("GNOME Shell");
    if (theFacts.isKde())
        return QStringLiteral("KDE Plasma");
    if (!theFacts.windowManager.isEmpty())
        return theFacts.windowManager;
    return QStringLiteral("This desktop");
}

DesktopCounterparts::Counterpart DesktopCounterparts::of(SystemActions::Action action) const
{
    // Neither a layer of widgets over the windows nor a system-wide word look-up exists on a
    // Linux desktop.
    if (action == SystemActions::Dashboard)
        return unavailable(QStringLiteral("Linux desktops have no layer of widgets over the windows."));
    if (action == SystemActions::LookUp)
        return unavailable(QStringLiteral("Linux desktops have no look-up of the word under the pointer."));
    if (theFacts.isGnome())
        return gnome(action);
    if (theFacts.isKde())
        return kde(action);
    return anyWindowManager(action);
}

DesktopCounterparts::Counterpart DesktopCounterparts::gnome(SystemActions::Action action) const
{
    switch (action) {
    case SystemActions::Overview:
        return gnomeKey(kGnomeShellKeys, QStringLiteral("toggle-overview"), QStringLiteral("the Activities overview"));
    case SystemActions::ApplicationGrid:
        return gnomeKey(kGnomeShellKeys, QStringLiteral("toggle-application-view"),
                        QStringLiteral("the application grid"));
    case SystemActions::Switcher:
        return gnomeKey(kGnomeWmKeys, QStringLiteral("switch-applications"), QStringLiteral("the application switcher"));
    case SystemActions::Notifications:
        return gnomeKey(kGnomeShellKeys, QStringLiteral("toggle-message-tray"), QStringLiteral("the notification list"));
    case SystemActions::ShowDesktop: {
        // Its key is unbound by default; the shell's window manager shows the desktop on request.
        const Counterpart bound =
            gnomeKey(kGnomeWmKeys, QStringLiteral("show-desktop"), QStringLiteral("showing the desktop"));
        return bound.kind == Counterpart::None ? anyWindowManager(action) : bound;
    }
    default:
        return none(action);
    }
}

DesktopCounterparts::Counterpart DesktopCounterparts::kde(SystemActions::Action action) const
{
    switch (action) {
    case SystemActions::Overview: return kwin("Overview");
    case SystemActions::ApplicationWindows: return kwin("ExposeClass");
    case SystemActions::ShowDesktop: return kwin("Show Desktop");
    case SystemActions::Switcher:
        if (theFacts.kdeSwitcher.isValid())
            return chord(theFacts.kdeSwitcher);
        return unavailable(QStringLiteral("KDE Plasma binds no key to walking through windows."));
    case SystemActions::Notifications:
        // Plasma's notification list is a panel applet: a shortcut to it, where the user sets
        // one, is named after the applet's instance, never by a name known beforehand.
        return unavailable(QStringLiteral("KDE Plasma has no global shortcut that opens its notifications."));
    default: return none(action);
    }
}

DesktopCounterparts::Counterpart DesktopCounterparts::anyWindowManager(SystemActions::Action action) const
{
    if (action == SystemActions::ShowDesktop && theFacts.showingDesktop) {
        Counterpart counterpart;
        counterpart.kind = Counterpart::ShowingDesktop;
        return counterpart;
    }
    if (action == SystemActions::Switcher && theFacts.openboxSwitcher.isValid())
        return chord(theFacts.openboxSwitcher);
    return none(action);
}

DesktopCounterparts::Counterpart DesktopCounterparts::gnomeKey(const QString& schema, const QString& key,
                                                               const QString& what) const
{
    const KeyChord keys = theFacts.gnomeKeys.value(schema + QLatin1Char(' ') + key);
    if (keys.isValid())
        return chord(keys);
    return unavailable(QStringLiteral("GNOME Shell binds no key to %1 (%2 %3).").arg(what, schema, key));
}

DesktopCounterparts::Counterpart DesktopCounterparts::none(SystemActions::Action action) const
{
    const QString desktop = desktopName();
    switch (action) {
    case SystemActions::Overview: return unavailable(QStringLiteral("%1 has no overview of all windows.").arg(desktop));
    case SystemActions::ApplicationWindows:
        return unavailable(QStringLiteral("%1 has no view of one application's windows.").arg(desktop));
    case SystemActions::ShowDesktop:
        return unavailable(QStringLiteral("%1 does not show the desktop when asked.").arg(desktop));
    case SystemActions::ApplicationGrid: return unavailable(QStringLiteral("%1 has no application grid.").arg(desktop));
    case SystemActions::Switcher:
        return unavailable(QStringLiteral("%1 has no application switcher key that can be read.").arg(desktop));
    case SystemActions::Notifications: return unavailable(QStringLiteral("%1 has no notification list.").arg(desktop));
    default: return unavailable(QStringLiteral("%1 has no counterpart of this action.").arg(desktop));
    }
}
