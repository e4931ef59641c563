#pragma once

// The setting requests shared by the exports: reading one value and the common writer.

#include <QString>

class ApiCall;

// The items of a getsetting request: the lower-cased name, is_device (y for a device), id.
void AddGetSettingArgs(ApiCall& call, unsigned char handle, const QString& name);
// The items of a getcontrollersetting request.
void AddGetControllerSettingArgs(ApiCall& call, unsigned char controller, const QString& name);
// Sends the read; the first element of the reply's "value". Fails with "Not found" when the
// vector is empty.
bool ReadFirstValue(ApiCall& call, QString& value);

// setsetting through the call frame (trace name "HXApiSetSettingInternal"): the writer under
// every setting export. The texts go to the daemon as they are.
unsigned short SetSettingText(unsigned char id, const QString& name, const QString& value, bool isDevice, bool isInt);
// The same from C strings (UTF-8).
unsigned short HXApiSetSettingInternal(unsigned char id, const char* name, const char* value, unsigned short isDevice,
                                       unsigned short isInt);
