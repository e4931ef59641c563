/*
 * Holds one boolean preference in an atomic and reports writes to a single observer guarded by a
 * mutex. Both are process-wide, not members, so they are shared by whatever instances exist.
 */
#include "platform/systempreferences.h"
#include "platform/platformservice.h"

#include <QMutex>

#include <atomic>

namespace {
std::atomic<bool> theSwipeValue{false};
QMutex theObserverMutex;
SystemPreferences::Observer theObserver;
}

bool SystemPreferences::swipeBetweenPages() const
{
    return theSwipeValue.load();
}

void SystemPreferences::setSwipeBetweenPages(bool value)
{
    // Stored before the notice, so an observer that reads the preference back sees the new value.
    // Writing an unchanged value posts a notice as well.
    theSwipeValue.store(value);
    postSwipeBetweenPagesNotice(value);
}

void SystemPreferences::setSwipeBetweenPagesObserver(Observer observer)
{
    QMutexLocker lock(&theObserverMutex);
    theObserver = std::move(observer);
}

void SystemPreferences::postSwipeBetweenPagesNotice(bool value)
{
    Observer observer;
    {
        QMutexLocker lock(&theObserverMutex);
        // Copied under the lock and called outside it: an observer may then replace or remove
        // itself without deadlock. One removed by another thread meanwhile can still get this last
        // call.
        observer = theObserver;
    }
    if (observer)
        observer(value);
}

SystemPreferences& SystemPreferences::instance()
{
    return PlatformService<SystemPreferences>::get();
}

void SystemPreferences::setInstance(SystemPreferences* fake)
{
    PlatformService<SystemPreferences>::set(fake);
}
