/*
 * Reports one constant version without querying the running system, through an instance that can
 * be replaced.
 */
#include "platform/systemversion.h"
#include "platform/platformservice.h"

QVersionNumber SystemVersion::version() const
{
    return QVersionNumber(10, 14, 0);
}

SystemVersion& SystemVersion::instance()
{
    return PlatformService<SystemVersion>::get();
}

void SystemVersion::setInstance(SystemVersion* fake)
{
    PlatformService<SystemVersion>::set(fake);
}
