#include "platform/presentationoptions.h"
#include "platform/platformservice.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(presentationLog, "vorn.platform.presentation", QtWarningMsg)
}

void PresentationOptions::set(int options)
{
    qCDebug(presentationLog) << "presentation options" << options << "asked for: kept, nothing to hide on this host";
    record(options);
}

int PresentationOptions::requested() const
{
    QMutexLocker lock(&theMutex);
    return theOptions;
}

void PresentationOptions::record(int options)
{
    QMutexLocker lock(&theMutex);
    theOptions = options;
}

PresentationOptions& PresentationOptions::instance()
{
    return PlatformService<PresentationOptions>::get();
}

void PresentationOptions::setInstance(PresentationOptions* fake)
{
    PlatformService<PresentationOptions>::set(fake);
}
