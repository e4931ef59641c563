#pragma once

#include "platform/screenmagnifier.h"

#include <QByteArray>
#include <QMutex>
#include <QObject>

#include <memory>

class GnomeMagnifier;
class KWinZoom;
class ZoomWindow;

// The desktop's screen magnifier, chosen when made from the desktop that runs: GNOME Shell's
// magnifier (GnomeMagnifier), KWin's zoom on KDE Plasma (KWinZoom), and on any other X desktop
// the suite's own zoom window (ZoomWindow). All three follow the pointer, so a pan moves the
// pointer. The calls from other threads are carried out on the main thread, where it is made.
class X11ScreenMagnifier : public QObject, public ScreenMagnifier
{
public:
    enum Kind { NoMagnifier, Gnome, KWin, OwnWindow };

    X11ScreenMagnifier();
    ~X11ScreenMagnifier() override;

    bool available() override;
    void zoomBy(double ratio, const QPoint& point) override;
    void panBy(int dx, int dy) override;
    double factor() override;

    Kind kind() const { return theKind; }
    // The magnifier for the desktops of $XDG_CURRENT_DESKTOP (a colon-separated list), given
    // whether gsettings is on the path, a session bus answers and an X server shows the screen.
    static Kind kindFor(const QByteArray& desktops, bool hasGsettings, bool hasSessionBus, bool hasScreen);

private:
    void apply(double factor);
    // The magnification the desktop's magnifier had when it was read.
    void takeDesktopFactor(double factor);

    Kind theKind = NoMagnifier;
    QMutex theMutex;
    double theFactor = 1.0;
    bool theZoomAsked = false;
    std::unique_ptr<GnomeMagnifier> theGnome;
    std::unique_ptr<KWinZoom> theKWin;
    std::unique_ptr<ZoomWindow> theWindow;
};
