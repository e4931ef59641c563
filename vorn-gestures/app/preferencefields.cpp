/*
 * Reads gesture preferences by name, each with the stored type its form needs, and hands them on
 * as plain values.
 */
#include "vorn-gestures/app/preferencefields.h"

#include "vorn-gestures/services/gesturepreferences.h"

#include <cmath>

namespace vorngestures {

int intPreference(const char* name)
{
    return getGesturePreference(name, HXPrefTypeInt).toInt();
}

bool boolPreference(const char* name)
{
    return getGesturePreference(name, HXPrefTypeBool).toBool();
}

int percentOf(const char* name)
{
    // Rounded before the cast: 0.29 * 100.0 comes out just below 29, which truncation would turn
    // into 28.
    return int(std::lround(getGesturePreference(name, HXPrefTypeFixed).toDouble() * 100.0));
}

} // namespace vorngestures
