#include "platform/windowproperties.h"

#include "platform/platformservice.h"

#include <QLoggingCategory>
#include <QWidget>

Q_LOGGING_CATEGORY(lcWindowProperties, "vorn.platform.windowproperties")

bool WindowProperties::setCollectionBehaviour(QWidget* window, int behaviour)
{
    return notAvailable(window, "collection behaviour", behaviour);
}

bool WindowProperties::setLevel(QWidget* window, int level)
{
    return notAvailable(window, "window level", level);
}

bool WindowProperties::setStyleMask(QWidget* window, int mask)
{
    return notAvailable(window, "style mask", mask);
}

bool WindowProperties::setAnimationBehaviour(QWidget* window, int behaviour)
{
    return notAvailable(window, "animation behaviour", behaviour);
}

bool WindowProperties::setPreventsActivation(QWidget* window)
{
    return notAvailable(window, "prevents activation", 1);
}

bool WindowProperties::setIgnoresMouseEvents(QWidget* window)
{
    return notAvailable(window, "ignores mouse events", 1);
}

bool WindowProperties::unconstrainPosition(QWidget* window)
{
    return notAvailable(window, "unconstrained frame", 1);
}

bool WindowProperties::addChildWindow(QWidget* parent, QWidget* child)
{
    return notAvailable(child, "child window", parent ? 1 : 0);
}

bool WindowProperties::shapeToContent(QWidget*, const QRegion&)
{
    return false;
}

bool WindowProperties::notAvailable(const QWidget* window, const char* what, int value)
{
    qCDebug(lcWindowProperties) << "window" << (window ? window->objectName() : QString()) << what << value
                                << "asked: not available here";
    return false;
}

WindowProperties& WindowProperties::instance()
{
    return PlatformService<WindowProperties>::get();
}

void WindowProperties::setInstance(WindowProperties* fake)
{
    PlatformService<WindowProperties>::set(fake);
}
