#pragma once

// Files at paths that API clients give: the root daemon opens them with the client's own rights,
// found from the owner of the client's end of its loopback connection. A client that cannot be
// identified gets nothing opened.

#include "evk/evkcommon/evknode.h"

#include <QFile>
#include <QString>

class PeerFiles
{
public:
    enum Access { Read, Write, Append };

    // The uid owning the node's end of its connection (the server socket's); false when the node
    // has no connection or its owner cannot be found.
    static bool PeerUid(const EVKNODE& node, uint& uid);
    // Opens path for the node: Read, Write (created or truncated) or Append (created). A link as
    // the last part is never followed, and only a regular file is taken: a pipe or a device named
    // by a client would hold the daemon in the open or in every read and write, a folder would
    // read as empty. False, with the reason, when it could not be opened.
    static bool Open(const EVKNODE& node, const QString& path, Access access, QFile& file, QString& reason);
};
