#include "platform/inputsources.h"
#include "platform/platformservice.h"
#include "platform/mackeytable.h"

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

QString InputSources::currentKeyboardLayout() const
{
    return QString::fromLatin1(kUSLayout);
}

QString InputSources::currentAsciiCapableKeyboardLayout() const
{
    return QString::fromLatin1(kUSLayout);
}

bool InputSources::hasKeyLayoutData(const QString& layout) const
{
    return layout == QLatin1String(kUSLayout);
}

QString InputSources::translateKey(const QString& layout, quint16 keyCode, bool shift, bool) const
{
    // The fixed layout has no Option layer: Option changes no character.
    if (layout != QLatin1String(kUSLayout))
        return QString();
    return MacKeyTable::usLayoutText(keyCode, shift);
}

quint64 InputSources::currentModifierFlags() const
{
    return 0;
}

bool InputSources::isKeyDown(quint16) const
{
    return false;
}

quint32 InputSources::unshiftedKeysym(quint32) const
{
    return 0;
}

InputSources& InputSources::instance()
{
    return PlatformService<InputSources>::get();
}

void InputSources::setInstance(InputSources* fake)
{
    PlatformService<InputSources>::set(fake);
}
