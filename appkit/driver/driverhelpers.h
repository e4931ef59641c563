#pragma once

// The driver-link helpers that the suite's apps share: the per-user program name, the library's
// version gate and typed calls of the driver's settings. Keys and values go to the library as
// UTF-8, the text it reads from, and values come back whole as UTF-8.

#include <QString>
#include <QStringList>

// "<name>_<uid>": the program name that one user's instance registers with the driver.
QString HXPerUserProgramName(const char* name);

// Whether the client library's version text ("06.00.465") is 6.0 or later: its first three
// numbers, each padded to five digits, read as one number above 59999999999. A text with fewer
// than three numbers logs a warning and passes.
bool HXCheckVORNVersionCompatibility(const QString& apiVersion);

// A setting of the device (0: the global scope). False, with the value empty, when the driver has
// none or cannot be reached.
bool vornGetSetting(unsigned char device, const char* key, QString& value);
bool vornGetSetting(unsigned char device, const QString& key, QString& value);
// The setting as a decimal integer; a text that is not a number reads as 0 with success.
bool vornGetSettingAsInt(unsigned char device, const QString& key, int* value);
// Writes the device's own value (or the global one for device 0).
bool vornSetSetting(unsigned char device, const char* key, const QString& value);
bool vornSetSetting(unsigned char device, const QString& key, const QString& value);
bool vornSetSettingAsInt(unsigned char device, const char* key, int value);
bool vornSetSettingAsInt(unsigned char device, const QString& key, int value);

// Switches the driver's mouse posting for every device it knows (HXApiGetRelativeDevice 0, 1, …
// until 0); results are not checked.
void vornSetMousePortForEveryDevice(bool enabled);

// The base joined with each part in turn as a folder path ("a" + {"b", "c"} is "a/b/c"); the base
// itself for no parts.
QString joinPaths(const QString& base, const QStringList& parts);
