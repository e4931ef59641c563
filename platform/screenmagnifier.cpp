/*
 * Serves a desktop without a magnifier: zoom and pan requests end in a debug line and change no
 * state, while instance() and setInstance() pass through PlatformService.
 */
#include "platform/screenmagnifier.h"

#include "platform/platformservice.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcScreenMagnifier, "vorn.platform.magnifier")
}

bool ScreenMagnifier::available()
{
    return false;
}

void ScreenMagnifier::zoomBy(double ratio, const QPoint& point)
{
    qCDebug(lcScreenMagnifier) << "No screen magnifier here: zoom by" << ratio << "at" << point << "not available";
}

void ScreenMagnifier::panBy(int dx, int dy)
{
    qCDebug(lcScreenMagnifier) << "No screen magnifier here: pan by" << dx << dy << "not available";
}

double ScreenMagnifier::factor()
{
    // Constant because zoomBy() stores nothing, so a ratio of 2.0 still leaves 1.0.
    return 1.0;
}

ScreenMagnifier& ScreenMagnifier::instance()
{
    return PlatformService<ScreenMagnifier>::get();
}

void ScreenMagnifier::setInstance(ScreenMagnifier* fake)
{
    PlatformService<ScreenMagnifier>::set(fake);
}
