#pragma once

#include "platform/desktopactions.h"

#include <QByteArray>
#include <QMutex>

#include <memory>

class Ewmh;
class XTestConnection;

// The desktop's windows driven through the window manager by the messages of the EWMH and ICCCM
// standards, sent to the root window of the X server of the display given ($DISPLAY by default),
// connecting on first use. Calls are serialised.
class X11DesktopActions : public DesktopActions
{
public:
    explicit X11DesktopActions(const QByteArray& display = QByteArray());
    ~X11DesktopActions() override;

    // The window is the topmost viewable top-level window at the point, or the client window
    // inside it: _NET_CLOSE_WINDOW, WM_CHANGE_STATE to the iconic state, _NET_WM_STATE toggling
    // both maximised states or the full-screen state.
    bool windowAction(WindowAction action, const QPoint& point) override;
    // _NET_SHOWING_DESKTOP.
    bool toggleShowingDesktop() override;
    // _NET_CURRENT_DESKTOP, staying within _NET_NUMBER_OF_DESKTOPS.
    bool switchDesktop(int step) override;
    // WM_CHANGE_STATE to the iconic state for every window of the client list (_NET_CLIENT_LIST)
    // whose _NET_WM_PID is the active window's (_NET_ACTIVE_WINDOW).
    bool hideFrontApplication() override;

private:
    XTestConnection* connection();

    const QByteArray theDisplayName;
    QMutex theMutex;
    std::unique_ptr<XTestConnection> theConnection;
    std::unique_ptr<Ewmh> theEwmh; // the connection's atoms
    bool theConnectTried = false;
};
