#pragma once

// The process-wide cache in front of the driver's global settings (device 0), through which the
// gestures app reads and writes its own settings. A miss asks the driver once and keeps what it
// decided, the caller's default included, until clearCaches; names compare exactly. One
// recursive lock is held across the driver request of a miss or a write.

#include <QString>

// The integer setting; the default when it is absent, empty or no integer.
int getIntegerPreference(const QString& name, int defaultValue);
// The text setting; the default when it is absent or empty.
QString getStringPreference(const QString& name, const QString& defaultValue);
// "true" and "false" (exactly), else an integer (non-zero is true); the default when it is
// absent or empty.
bool getBooleanPreference(const QString& name, bool defaultValue);

// Writes the setting and caches the value; a write the driver refuses is logged and leaves no
// entry, so the next read asks the driver. False when refused.
bool setIntegerPreference(const QString& name, int value);
bool setStringPreference(const QString& name, const QString& value);
bool setBooleanPreference(const QString& name, bool value); // stored as the integer 1 or 0

// Empties the cache.
void clearCaches();
