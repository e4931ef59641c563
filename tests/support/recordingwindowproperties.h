#pragma once

#include "platform/windowproperties.h"

#include <QMap>
#include <QMutex>
#include <QString>
#include <QWidget>

// Window properties with a record of what each window asked for, passed on to the real ones
// underneath, whose answers it gives. Thread-safe.
class RecordingWindowProperties : public WindowProperties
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

    // The properties it passes every request on to (not owned).
    explicit RecordingWindowProperties(WindowProperties* properties)
        : theProperties(properties)
    {
    }

    bool setCollectionBehaviour(QWidget* window, int behaviour) override
    {
        update(window, [behaviour](Record& r) { r.collectionBehaviour = behaviour; });
        return theProperties->setCollectionBehaviour(window, behaviour);
    }
    bool setLevel(QWidget* window, int level) override
    {
        update(window, [level](Record& r) { r.level = level; });
        return theProperties->setLevel(window, level);
    }
    bool setStyleMask(QWidget* window, int mask) override
    {
        update(window, [mask](Record& r) { r.styleMask = mask; });
        return theProperties->setStyleMask(window, mask);
    }
    bool setAnimationBehaviour(QWidget* window, int behaviour) override
    {
        update(window, [behaviour](Record& r) { r.animationBehaviour = behaviour; });
        return theProperties->setAnimationBehaviour(window, behaviour);
    }
    bool setPreventsActivation(QWidget* window) override
    {
        update(window, [](Record& r) { r.preventsActivation = true; });
        return theProperties->setPreventsActivation(window);
    }
    bool setIgnoresMouseEvents(QWidget* window) override
    {
        update(window, [](Record& r) { r.ignoresMouseEvents = true; });
        return theProperties->setIgnoresMouseEvents(window);
    }
    bool unconstrainPosition(QWidget* window) override
    {
        update(window, [](Record& r) { r.unconstrained = true; });
        return theProperties->unconstrainPosition(window);
    }
    bool addChildWindow(QWidget* parent, QWidget* child) override
    {
        const QString parentName = parent ? parent->objectName() : QString();
        update(child, [&parentName](Record& r) { r.childOf = parentName; });
        return theProperties->addChildWindow(parent, child);
    }
    bool shapeToContent(QWidget* window, const QRegion& region) override
    {
        return theProperties->shapeToContent(window, region);
    }

    // What was asked of the window so far (by its address).
    Record recordFor(const QWidget* window) const
    {
        QMutexLocker lock(&theMutex);
        return theRecords.value(window);
    }

private:
    template <class Change>
    void update(const QWidget* window, Change change)
    {
        QMutexLocker lock(&theMutex);
        change(theRecords[window]);
    }

    WindowProperties* const theProperties;
    mutable QMutex theMutex;
    QMap<const QWidget*, Record> theRecords;
};
