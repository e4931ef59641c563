#pragma once

// Reading a file that another user may have replaced: by a link, a FIFO (whose open would wait
// for a writer for good) or something too large to read whole.

#include "platform/uniquefd.h"

#include <QByteArray>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>

namespace PlainFile {

// Opens name (relative to the folder descriptor folder, or absolute; AT_FDCWD for the current
// folder) for reading, following no link at its last name and without blocking. Valid only for a
// regular file of at most maxBytes, with its status in *info; else invalid, with why in *reason
// and *missing set when nothing is there.
UniqueFd open(int folder, const QByteArray& name, qint64 maxBytes, struct stat* info, QString* reason,
              bool* missing = nullptr);

// Everything in an opened file, at most maxBytes; false, with why in *reason, for a longer one (it
// grew after the open) or a failed read.
bool readAll(int fd, qint64 maxBytes, QByteArray* bytes, QString* reason);

} // namespace PlainFile
