#pragma once

// The driver settings the tool reads and writes, by name, through the client API.

#include <QString>

#include <optional>

namespace calibrate {

// The global (handle 0) or device setting; empty when it is missing.
QString Setting(unsigned char handle, const QString& name);
// The setting as an integer: 0 when it is missing or not a number.
int IntSetting(unsigned char handle, const QString& name);
// The device's value, none when the driver has none for it.
std::optional<QString> StoredSetting(unsigned char handle, const QString& name);
// Device settings (written for the device itself); the results are not looked at.
void SetSetting(unsigned char handle, const QString& name, const QString& value);
void SetIntSetting(unsigned char handle, const QString& name, int value);
// Brings back a value read with StoredSetting: the value, or no value at all.
void RestoreSetting(unsigned char handle, const QString& name, const std::optional<QString>& value);

} // namespace calibrate
