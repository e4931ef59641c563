#pragma once

#include <QList>
#include <QRect>
#include <QSizeF>
#include <QString>

// One display of the desktop, as the screen services describe it.
struct DisplayInfo
{
    quint32 id = 0;          // stable while the display stays connected
    QString name;            // the monitor's model, else the output's name
    QRect geometry;          // desktop pixels; right() and bottom() are the last pixels inside
    QRect availableGeometry; // without panels and docks
    int rotation = 0;        // degrees clockwise: 0, 90, 180 or 270
    QSizeF physicalSize;     // millimetres, always positive (estimated where the display tells none)
    bool primary = false;
};

// The displays of the user's desktop: the Linux counterpart of the Quartz display list and the
// IOKit display services, read from QScreen.
class DisplayList
{
public:
    virtual ~DisplayList() = default;

    // The window server lists at most this many active displays.
    static constexpr int kMaxActiveDisplays = 32;

    // Whether the process can see its displays: false without a GUI application object.
    virtual bool available() const;
    // The displays in Qt's order. Empty when the process has no GUI application object.
    virtual QList<DisplayInfo> displays() const;
    // The first kMaxActiveDisplays of displays(): what the display list of the window server
    // gives.
    QList<DisplayInfo> activeDisplays() const;

    // The millimetres of a display of these pixels at the pixels per millimetre of each axis; 96
    // dots per inch for an axis given none. For a display that reports no size of its own (no EDID
    // size: Xvfb, virtual machines, some projectors), so that no consumer ever gets a size that is
    // not positive: every distance in millimetres would come out as nothing.
    static QSizeF estimatedPhysicalSize(const QSize& pixels, const QSizeF& pixelsPerMm = QSizeF());

    static DisplayList& instance();
    // Tests put a fake in place; null restores the system implementation.
    static void setInstance(DisplayList* fake);
};
