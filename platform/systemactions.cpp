/*
 * Refuses whichever action is asked for without looking at it, and still answers whenKnown, so
 * callers need no special path when there is no desktop.
 */
#include "platform/systemactions.h"
#include "platform/platformservice.h"

#include <QMetaObject>

QString SystemActions::unavailableReason(Action)
{
    return QStringLiteral("There is no desktop here to do it.");
}

void SystemActions::whenKnown(QObject* context, std::function<void()> callback)
{
    // Queued, so on the context's own thread the callback runs from the event loop, after
    // whenKnown has returned.
    QMetaObject::invokeMethod(context, std::move(callback), Qt::QueuedConnection);
}

bool SystemActions::perform(Action)
{
    return false;
}

void SystemActions::releaseSwitcher()
{
}

SystemActions& SystemActions::instance()
{
    return PlatformService<SystemActions>::get();
}

void SystemActions::setInstance(SystemActions* fake)
{
    PlatformService<SystemActions>::set(fake);
}
