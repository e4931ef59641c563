#pragma once

#include "platform/systemactions.h"
#include "platform/x11/desktopfacts.h"

// How the running desktop does each system action, decided from what DesktopProbe found: GNOME
// Shell by the keys it binds, KDE Plasma by KWin's global shortcuts, any EWMH window manager by
// its root-window requests; and, where the desktop has no counterpart, why not.
class DesktopCounterparts
{
public:
    struct Counterpart
    {
        enum Kind { None, Chord, KwinShortcut, ShowingDesktop };
        Kind kind = None;
        KeyChord chord;   // Chord: the desktop's binding
        QString shortcut; // KwinShortcut: the action's name in kwin's kglobalaccel component
        QString reason;   // None: why there is none, for the user
    };

    DesktopCounterparts() = default;
    explicit DesktopCounterparts(const DesktopFacts& facts);

    Counterpart of(SystemActions::Action action) const;
    // "GNOME Shell", "KDE Plasma", the window manager's name, or "This desktop".
    QString desktopName() const;

    static const char* const kGnomeShellKeys;
    static const char* const kGnomeWmKeys;

private:
    Counterpart gnome(SystemActions::Action action) const;
    Counterpart kde(SystemActions::Action action) const;
    Counterpart anyWindowManager(SystemActions::Action action) const;
    Counterpart gnomeKey(const QString& schema, const QString& key, const QString& what) const;
    Counterpart none(SystemActions::Action action) const;

    DesktopFacts theFacts;
};
