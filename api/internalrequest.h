#pragma once

// The generic request under InternalApiGeneric, for the library's own callers: an operation's
// items (its "mode" among them) sent to a target through the call frame, with the frame's
// failure path (logged, kept as the last error).

#include <QByteArray>
#include <QString>

#include <initializer_list>
#include <utility>
#include <vector>

class EVKParsedArgs;

// "mode=<mode>" followed by the name=value items, in order.
std::vector<QString> RequestItems(const QString& mode, std::initializer_list<std::pair<QString, QString>> items = {});

// On success reply (when given) receives the reply's raw argument bytes; on failure it is left
// as it was and error (when given) receives the text.
bool InternalRequest(const QString& target, const std::vector<QString>& items, QByteArray* reply,
                     QString* error = nullptr);
// The same for the local daemon, with the reply parsed.
bool InternalRequest(const std::vector<QString>& items, EVKParsedArgs& reply);
