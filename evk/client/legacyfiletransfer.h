#pragma once

// The client's legacy upload: the file in base64 pieces of at most 1048575 bytes, each sent to
// the default server as its own command, then the given command with "blocks", the number of
// pieces. Must not run on the application's main thread.

#include "evk/evkcommon/evkerror.h"

#include <QString>

#include <vector>

class EVKParsedArgs;

// "file error" when the file cannot be read; the first failure of a send; else the final
// command's result.
EVKError LegacyTransmitClientFileRequest(unsigned long type, const std::vector<QString>& args, const QString& filePath,
                                         EVKParsedArgs* result);
