#include "platform/screenzoomsettings.h"

#include "platform/platformservice.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcScreenZoom, "vorn.platform.screenzoom")
}

bool ScreenZoomSettings::available()
{
    return false;
}

bool ScreenZoomSettings::integerValue(const QString& key, qint64*)
{
    qCDebug(lcScreenZoom) << "No Accessibility zoom setting" << key << "on this desktop";
    return false;
}

void ScreenZoomSettings::addObserver(std::function<void(const QVariantMap&)>)
{
    qCDebug(lcScreenZoom) << "No Accessibility zoom settings to observe on this desktop";
}

void ScreenZoomSettings::removeObserver()
{
}

ScreenZoomSettings& ScreenZoomSettings::instance()
{
    return PlatformService<ScreenZoomSettings>::get();
}

void ScreenZoomSettings::setInstance(ScreenZoomSettings* fake)
{
    PlatformService<ScreenZoomSettings>::set(fake);
}
