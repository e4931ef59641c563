#include "platform/cursorcontrol.h"
#include "platform/platformservice.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(cursorLog, "vorn.platform.cursorcontrol", QtWarningMsg)
}

bool CursorControl::hide()
{
    qCDebug(cursorLog) << "cursor hiding asked for: not available on this host";
    return false;
}

void CursorControl::showOnMouseMovement()
{
    qCDebug(cursorLog) << "show the cursor on mouse movement: not available on this host";
}

void CursorControl::show()
{
    qCDebug(cursorLog) << "cursor shown";
}

bool CursorControl::isVisible() const
{
    return true;
}

CursorControl& CursorControl::instance()
{
    return PlatformService<CursorControl>::get();
}

void CursorControl::setInstance(CursorControl* fake)
{
    PlatformService<CursorControl>::set(fake);
}
