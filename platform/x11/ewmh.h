#pragma once

#include <QList>
#include <QString>

struct _XDisplay;

// The window-manager properties of one connection: the atoms resolved once, and property reads
// that check type, format and length, so a client's malformed property reads as absent. For use
// on the connection's thread.
class Ewmh
{
public:
    enum AtomName {
        NetSupported,
        NetSupportingWmCheck,
        NetActiveWindow,
        NetClientList,
        NetClientListStacking,
        NetWmPid,
        NetCloseWindow,
        NetCurrentDesktop,
        NetNumberOfDesktops,
        NetShowingDesktop,
        WmClass,
        NetWmName,
        Utf8String,
        AtomCount
    };

    // A window's id as X names it (XID).
    using WindowId = unsigned long;

    explicit Ewmh(_XDisplay* display);

    unsigned long atom(AtomName name) const { return theAtoms[name]; }
    WindowId root() const;

    // True when a window manager names itself (_NET_SUPPORTING_WM_CHECK on the root and its own
    // window) and lists the property among those it supports.
    bool supports(AtomName property) const;
    // The first value of a CARDINAL property; false when absent or malformed.
    bool cardinal(WindowId window, AtomName property, long* value) const;
    // A WINDOW property: one window (_NET_ACTIVE_WINDOW) or a list (_NET_CLIENT_LIST), at most
    // kMaxWindows.
    QList<WindowId> windows(WindowId window, AtomName property) const;
    // WM_CLASS: its class part ("Gedit"), else its instance part; empty when absent.
    QString windowClass(WindowId window) const;
    // The window manager's name (_NET_WM_NAME of its check window: "Openbox", "GNOME Shell");
    // empty when no window manager names itself.
    QString windowManagerName() const;
    // Sends a client message about the window to the root window, as the window-manager standard
    // asks of pagers and tools; false when the server refused it.
    bool sendToRoot(WindowId window, AtomName type, const QList<long>& data) const;

    static constexpr int kMaxWindows = 4096;

private:
    QList<unsigned long> atoms(WindowId window, AtomName property) const;

    _XDisplay* theDisplay;
    unsigned long theAtoms[AtomCount];
};
