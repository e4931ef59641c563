#pragma once

#include <QMap>
#include <QMutex>
#include <QString>

class QWidget;

// What a window asks of the macOS window server beyond Qt's flags: its collection behaviour
// (which desktops it joins), its window level, whether it may activate the app, whether the
// frame may leave the screen's usable area, and which window it follows as a child. X has no
// such properties for a client to set: the Linux implementation records what was asked, per
// window, writes it to the debug log and answers false ("not available"); Qt's flags and a
// transient parent carry what X can do. Thread-safe.
class WindowProperties
{
public:
    // What one window asked for; -1 where it asked nothing.
    struct Record
    {
        int collectionBehaviour = -1;
        int level = -1;
        int styleMask = -1;
        int animationBehaviour = -1;
        bool preventsActivation = false;
        bool ignoresMouseEvents = false;
        bool unconstrained = false;
        QString childOf; // object name of the window it follows
    };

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

    // What was asked of the window so far (by its address).
    Record recordFor(const QWidget* window) const;
    void forget(const QWidget* window);

    static WindowProperties& instance();
    // Tests put a fake in place; null restores the system implementation.
    static void setInstance(WindowProperties* fake);

protected:
    Record& entry(const QWidget* window);
    bool notAvailable(const QWidget* window, const char* what, int value);

private:
    mutable QMutex theMutex;
    QMap<const QWidget*, Record> theRecords;
};
