#pragma once

// The gestures app's calls of the driver's settings. Device 0 is the global scope; every value is
// written as the device's own (the library's device flag 1). Keys and values pass as UTF-8 both
// ways; the driver keeps names in lower case, and the app names them so.

#include <QString>

// False, with value empty, when the driver has no such setting or cannot be reached; values are
// read through a 1024-byte buffer (at most 1023 characters).
bool vornGetSetting(unsigned char device, const char* key, QString& value);
bool vornGetSetting(unsigned char device, const QString& key, QString& value);
// The value as a decimal integer (0 when it is not one).
bool vornGetSettingAsInt(unsigned char device, const char* key, int* value);
bool vornGetSettingAsInt(unsigned char device, const QString& key, int* value);
bool vornSetSetting(unsigned char device, const char* key, const QString& value);
bool vornSetSetting(unsigned char device, const QString& key, const QString& value);
bool vornSetSettingAsInt(unsigned char device, const char* key, int value);
bool vornSetSettingAsInt(unsigned char device, const QString& key, int value);
