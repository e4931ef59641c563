#pragma once

// Generic requests to the driver: name=value items sent as one API operation.

#include "evk/evkcommon/evkparsedargs.h"

#include <QString>

#include <vector>

// Sends the items (UTF-8, joined by 0x04). On success the reply's arguments are parsed into
// reply when one is given, and the result is true; on failure the client API keeps the reason
// as its last error.
bool GenericRequest(const std::vector<QString>& items, EVKParsedArgs* reply = nullptr);

// The items of a request with only its verb, and with the verb and a device id.
std::vector<QString> RequestItems(const QString& mode);
std::vector<QString> DeviceRequestItems(const QString& mode, unsigned char handle);
