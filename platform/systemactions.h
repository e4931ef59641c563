#pragma once

#include <QObject>
#include <QString>

#include <functional>

// The running desktop's own counterparts of the system actions of a trackpad (its overview of
// windows, one application's windows, the desktop, the application grid, the application
// switcher, the list of notifications), found at run time. The apps install the desktop's (DesktopSystemActions); the
// implementation here, for programs without a desktop, has none: every action is unavailable and
// nothing is done. No action is ever faked by a key chord that means something else.
class SystemActions
{
public:
    enum Action {
        Overview,           // all windows at a glance (GNOME's Activities overview, KWin's Overview)
        ApplicationWindows, // the front application's windows
        ShowDesktop,
        ApplicationGrid,    // the installed applications to start one
        Dashboard,          // a layer of widgets
        LookUp,             // the word under the pointer in a dictionary
        Switcher,           // the application switcher, its key held until releaseSwitcher
        Notifications,      // the list of the notifications received (GNOME's message tray)
    };

    virtual ~SystemActions() = default;

    // Empty when the running desktop does the action, else why it cannot, in words for the user
    // (the tip of a disabled choice). Never waits: until the desktop is known it answers for a
    // desktop without any counterpart.
    virtual QString unavailableReason(Action action);
    // Calls back on the context's thread once the desktop is known (at once when it is).
    virtual void whenKnown(QObject* context, std::function<void()> callback);
    // Does the desktop's counterpart; false, with nothing done, where there is none. May wait,
    // bounded, for the desktop to be known: not for a main thread.
    virtual bool perform(Action action);
    // Lets go of the switcher's keys held since perform(Switcher); nothing when none are held.
    virtual void releaseSwitcher();

    static SystemActions& instance();
    // Tests put a fake in place; null restores the system implementation.
    static void setInstance(SystemActions* fake);
};
