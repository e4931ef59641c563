#include "platform/inputsources.h"
#include "platform/platformservice.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(inputSourcesLog, "vorn.platform.inputsources", QtWarningMsg)
}

QStringList InputSources::enabledSources(const QString& sourceId) const
{
    qCDebug(inputSourcesLog) << "enabled input sources asked for" << sourceId << ": none on this host";
    return QStringList();
}

bool InputSources::select(const QString& sourceId)
{
    qCDebug(inputSourcesLog) << "input source" << sourceId << "not selected: none on this host";
    return false;
}

InputSources& InputSources::instance()
{
    return PlatformService<InputSources>::get();
}

void InputSources::setInstance(InputSources* fake)
{
    PlatformService<InputSources>::set(fake);
}
