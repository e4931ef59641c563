#include "vorn-gestures/services/swipeoverride.h"

#include "platform/systempreferences.h"
#include "vorn-gestures/services/gesturepreferences.h"

#include <QMutex>
#include <QtDebug>

namespace {
struct OverrideState
{
    QMutex mutex;
    bool active = false;
    bool saved = false;
};

OverrideState& state()
{
    static OverrideState theState;
    return theState;
}

const char* text(bool value)
{
    return value ? "true" : "false";
}
}

bool systemSwipeBetweenPagesValue()
{
    return SystemPreferences::instance().swipeBetweenPages();
}

void overrideSwipeBetweenPages()
{
    OverrideState& override = state();
    QMutexLocker lock(&override.mutex);
    if (!getGesturePreference("override swipe between pages", HXPrefTypeBool).toBool() || override.active)
        return;
    override.saved = systemSwipeBetweenPagesValue();
    const bool wanted = getGesturePreference("override swipe between pages value", HXPrefTypeBool).toBool();
    if (wanted == override.saved)
        return;
    qDebug() << "Temporarily overriding swipe between pages gesture to:" << text(wanted);
    SystemPreferences::instance().setSwipeBetweenPages(wanted);
    override.active = true;
}

void restoreSwipeBetweenPages()
{
    OverrideState& override = state();
    QMutexLocker lock(&override.mutex);
    if (!override.active)
        return;
    qDebug() << "Restoring swipe between pages gesture to:" << text(override.saved);
    SystemPreferences::instance().setSwipeBetweenPages(override.saved);
    override.active = false;
}
