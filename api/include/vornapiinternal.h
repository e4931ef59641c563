#pragma once

// The C++ side of the client API, for the suite's own programs: Qt-string forms of reading and
// writing one setting, and the generic request through which any API operation can be sent.
// Requests are built with EVKArgs and replies read with EVKParsedArgs, which the library
// exports ("evk/evkcommon/evkargs.h", "evk/evkcommon/evkparsedargs.h").

#include "vornapi.h"

#include <QByteArray>
#include <QString>

// The setting's value (handle 0: global), or the empty text when it has none or the call failed.
VORNAPI_EXPORT QString HXApiGetSetting(unsigned char handle, const QString& name);
// Writes a text value as HXApiSetSetting does; the texts reach the daemon unchanged.
VORNAPI_EXPORT unsigned short HXApiSetSetting(unsigned char id, const QString& name, const QString& value,
                                              unsigned short isDevice);

// Sends one API operation: argsText holds its name=value items (UTF-8, "mode" among them)
// joined with the character 0x04, as EVKArgs::AsString(items, 0x04) writes them; empty items are
// dropped. On success reply receives the reply's argument vector in its wire form (read it with
// EVKParsedArgs) and the result is 1; on failure reply is left as it was.
VORNAPI_EXPORT unsigned short InternalApiGeneric(const char* argsText, QByteArray& reply);
// The same toward a named target (the empty name: the local daemon).
VORNAPI_EXPORT unsigned short InternalApiGenericWithTarget(const QString& target, const char* argsText,
                                                           QByteArray& reply);
// Blocks the calling thread for ms milliseconds (nothing for a negative value).
VORNAPI_EXPORT void InternalApiSleep(int ms);
