#include "platform/accessibility.h"
#include "platform/platformservice.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(accessibilityLog, "vorn.platform.accessibility", QtWarningMsg)
}

bool Accessibility::isProcessTrusted(bool prompt)
{
    if (prompt)
        recordPrompt();
    qCDebug(accessibilityLog) << "accessibility trust asked for" << (prompt ? "with" : "without")
                              << "a prompt: not trusted on this host";
    return false;
}

int Accessibility::prompts() const
{
    QMutexLocker lock(&theMutex);
    return thePrompts;
}

void Accessibility::clearPrompts()
{
    QMutexLocker lock(&theMutex);
    thePrompts = 0;
}

void Accessibility::recordPrompt()
{
    QMutexLocker lock(&theMutex);
    ++thePrompts;
}

Accessibility& Accessibility::instance()
{
    return PlatformService<Accessibility>::get();
}

void Accessibility::setInstance(Accessibility* fake)
{
    PlatformService<Accessibility>::set(fake);
}
