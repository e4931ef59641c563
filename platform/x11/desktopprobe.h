#pragma once

#include "platform/x11/desktopfacts.h"

#include <QByteArray>
#include <QDBusConnection>

// Finds out what the running desktop is and which of its own shortcuts it binds: the session's
// XDG_CURRENT_DESKTOP, who owns the desktop shells' names on the session bus, the EWMH window
// manager of the X display, GNOME's key settings (through `gsettings`), KWin's switcher key
// (kglobalaccel) and openbox's (its rc.xml). Every question is bounded; a desktop that does not
// answer in time is taken to have nothing. It waits on its peers: call it off the main thread.
class DesktopProbe
{
public:
    DesktopProbe(const QDBusConnection& bus, const QByteArray& display);

    DesktopFacts probe() const;

    static constexpr int kCallTimeoutMs = 1000;
    static constexpr int kGsettingsTimeoutMs = 2000;
    static constexpr int kMaxGsettingsBytes = 64 * 1024;
    static constexpr qint64 kMaxOpenboxConfigBytes = 1024 * 1024;

private:
    bool ownsName(const QString& name) const;
    void readWindowManager(DesktopFacts* facts) const;
    static void readGnomeKeys(const char* schema, DesktopFacts* facts);
    KeyChord kdeSwitcher() const;
    static KeyChord openboxSwitcher();

    QDBusConnection theBus;
    const QByteArray theDisplay;
};
