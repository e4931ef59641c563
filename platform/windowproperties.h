#pragma once

#include <QRegion>

class QWidget;

// What a window asks of the window server beyond Qt's flags: its collection behaviour (which
// desktops it joins), its window level, whether it may activate the app, whether the frame may
// leave the screen's usable area, and which window it follows as a child. This implementation
// writes what was asked to the debug log and answers false ("not available"); the desktop's
// (X11WindowProperties) carries out what X can do. Thread-safe.
class WindowProperties
{
public:
    // The values the apps ask for, in the window server's own numbering.
    enum Level { NormalLevel = 0, PopUpMenuLevel = 101, ScreenSaverLevel = 1000 };
    enum CollectionBehaviour {
        CanJoinAllSpaces = 1 << 0,
        Transient = 1 << 3,
        Stationary = 1 << 4,
        IgnoresCycle = 1 << 6,
        FullScreenAuxiliary = 1 << 8,
    };
    enum StyleMask { NonactivatingPanel = 1 << 7 };
    enum AnimationBehaviour { NoAnimation = 2 };

    virtual ~WindowProperties() = default;

    virtual bool setCollectionBehaviour(QWidget* window, int behaviour);
    virtual bool setLevel(QWidget* window, int level);
    virtual bool setStyleMask(QWidget* window, int mask);
    virtual bool setAnimationBehaviour(QWidget* window, int behaviour);
    virtual bool setPreventsActivation(QWidget* window);
    virtual bool setIgnoresMouseEvents(QWidget* window);
    // Lets the window's frame cover the menu-bar area of its screen.
    virtual bool unconstrainPosition(QWidget* window);
    // The child follows the parent, ordered below it.
    virtual bool addChildWindow(QWidget* parent, QWidget* child);
    // Where no compositing manager can show the window translucent, the window shows (and takes
    // input) only in the region, in its own logical pixels; false where translucency does it.
    virtual bool shapeToContent(QWidget* window, const QRegion& region);

    static WindowProperties& instance();
    // Tests put a fake in place; null restores the system implementation.
    static void setInstance(WindowProperties* fake);

protected:
    static bool notAvailable(const QWidget* window, const char* what, int value);
};
