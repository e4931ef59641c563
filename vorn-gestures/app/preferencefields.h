#pragma once

// The gesture preferences in the forms the preferences windows show them.

namespace vorngestures {

int intPreference(const char* name);
bool boolPreference(const char* name);
// A fixed-point preference in whole percent (0.85 gives 85), rounded to the nearest.
int percentOf(const char* name);

} // namespace vorngestures
