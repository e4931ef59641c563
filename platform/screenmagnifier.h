#pragma once

#include <QPoint>

// The desktop's screen magnifier, which the "zoom screen" and "pan screen" actions drive: the
// Linux counterpart of the Accessibility zoom. This implementation has none ("not available"):
// it records nothing, keeps the factor 1.0 and logs at debug level. The desktop's (the GNOME
// magnifier, KWin's zoom or a zoom window of the suite's own, X11ScreenMagnifier) does it.
// Callable from any thread; no call waits on the desktop.
class ScreenMagnifier
{
public:
    // The most the actions magnify.
    static constexpr double kMaximumFactor = 16.0;

    virtual ~ScreenMagnifier() = default;

    // Whether this desktop has a magnifier the actions can drive.
    virtual bool available();
    // Multiplies the magnification by ratio (above 1 zooms in), kept within 1 and kMaximumFactor;
    // back at 1 the magnifier is off. The point is where the gesture is, in desktop pixels.
    virtual void zoomBy(double ratio, const QPoint& point);
    // Moves the magnified area by the desktop pixels.
    virtual void panBy(int dx, int dy);
    // The magnification asked for last, 1.0 when off.
    virtual double factor();

    static ScreenMagnifier& instance();
    // Tests put a fake in place; null restores the system implementation.
    static void setInstance(ScreenMagnifier* fake);
};
