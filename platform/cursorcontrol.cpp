/*
 * Answers cursor requests where there is no desktop: each is only logged at debug level, and the
 * cursor counts as visible throughout. A desktop's own implementation overrides the virtual
 * methods and takes over through setInstance().
 */
#include "platform/cursorcontrol.h"
#include "platform/platformservice.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(cursorLog, "vorn.platform.cursorcontrol", QtWarningMsg)
}

bool CursorControl::isVisible() const
{
    return true;
}

void CursorControl::hideOnDisplay(quint32 displayId)
{
    qCDebug(cursorLog) << "cursor hiding asked for on display" << displayId << ": not available on this host";
}

void CursorControl::showOnDisplay(quint32 displayId)
{
    qCDebug(cursorLog) << "cursor shown on display" << displayId;
}

void CursorControl::forceShow()
{
    qCDebug(cursorLog) << "cursor shown for this process";
}

int CursorControl::setSetsCursorInBackground(bool on)
{
    // Nothing to set: no window server here keeps a background application from hiding it.
    qCDebug(cursorLog) << "SetsCursorInBackground" << on;
    // Callers read 0 as success and any other number as a system error, so a request with nothing
    // to do counts as done.
    return 0;
}

CursorControl& CursorControl::instance()
{
    return PlatformService<CursorControl>::get();
}

void CursorControl::setInstance(CursorControl* fake)
{
    PlatformService<CursorControl>::set(fake);
}
