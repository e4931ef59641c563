#pragma once

#include "platform/x11/keychord.h"

#include <QMap>
#include <QString>
#include <QStringList>

// What the running desktop is and which of its own shortcuts it binds, as DesktopProbe found it.
struct DesktopFacts
{
    QStringList currentDesktops; // XDG_CURRENT_DESKTOP's names ("ubuntu", "GNOME")
    bool gnomeShellOnBus = false;   // org.gnome.Shell owned on the session bus
    bool kglobalaccelOnBus = false; // org.kde.kglobalaccel owned on the session bus
    QString windowManager;          // the EWMH window manager's _NET_WM_NAME; empty without one
    bool showingDesktop = false;    // _NET_SHOWING_DESKTOP among the manager's _NET_SUPPORTED
    // GNOME's bindings by "schema key" ("org.gnome.shell.keybindings toggle-overview"); only
    // the valid ones.
    QMap<QString, KeyChord> gnomeKeys;
    KeyChord kdeSwitcher;     // kwin's "Walk Through Windows"
    KeyChord openboxSwitcher; // openbox's key for NextWindow

    bool isGnome() const;
    bool isKde() const;
};
