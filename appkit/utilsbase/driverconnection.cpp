#include "appkit/utilsbase/driverconnection.h"

#include "vornapi.h"
#include "vornapiinternal.h"

#include <QCoreApplication>

namespace {
const int kConnectionChecks = 302;
const int kConnectionCheckIntervalMs = 10;
}

bool WaitForDriverConnection()
{
    for (int check = 0; check < kConnectionChecks; ++check) {
        QCoreApplication::processEvents();
        if (HXApiIsDriverConnected())
            return true;
        InternalApiSleep(kConnectionCheckIntervalMs);
    }
    return false;
}
