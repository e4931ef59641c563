#include "platform/screenzoomsettings.h"

#include "platform/platformservice.h"
#include "platform/screenmagnifier.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcScreenZoom, "vorn.platform.screenzoom")

// The magnifier zooms the whole screen and its area follows the pointer: full-screen zoom (mode
// 0) that pans (panning mode 1), the one setting under which both actions run.
const QString kZoomModeKey = QStringLiteral("closeViewZoomMode");
const QString kPanningModeKey = QStringLiteral("closeViewPanningMode");
}

bool ScreenZoomSettings::available()
{
    return ScreenMagnifier::instance().available();
}

bool ScreenZoomSettings::integerValue(const QString& key, qint64* value)
{
    if (!available() || (key != kZoomModeKey && key != kPanningModeKey)) {
        qCDebug(lcScreenZoom) << "No Accessibility zoom setting" << key << "on this desktop";
        return false;
    }
    *value = key == kPanningModeKey ? 1 : 0;
    return true;
}

void ScreenZoomSettings::addObserver(std::function<void(const QVariantMap&)>)
{
    qCDebug(lcScreenZoom) << "The magnifier's settings do not change while the app runs: nothing to observe";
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
