#pragma once

#include "platform/uniquefd.h"

#include <QByteArray>
#include <QString>

#include <memory>

#include <sys/types.h>

class QTextDecoder;

// Follows the Installer's log from a byte offset on: each read takes what was appended since the
// last one and decodes it as UTF-8. Everything is read through the one descriptor opened at the
// start, so a link or a FIFO put at the path later is never opened; once the path names another
// file, the follower reports it replaced.
class InstallerLogFollower
{
public:
    // The most of the log read at once: the whole log at the start, or one read's chunk.
    static constexpr qint64 kMaxReadBytes = 64 * 1024 * 1024;

    explicit InstallerLogFollower(const QString& path, qint64 offset = 0);
    ~InstallerLogFollower();

    // Opens the log without following a link and without waiting for a FIFO's writer; false,
    // leaving nothing open, when it cannot be opened or is not a regular file.
    bool open();

    // Everything the log holds from its start (at most kMaxReadBytes); false when it cannot be
    // read whole.
    bool readWhole(QByteArray& log) const;

    // Reads what is there from the offset on (at most kMaxReadBytes), appends it to text and
    // moves the offset past it. A multi-byte character cut at the end of what was there is
    // completed by the next read. Returns the number of bytes read; 0 when nothing was there or
    // the log is not open.
    qint64 readInto(QString& text);

    qint64 offset() const { return theOffset; }
    void setOffset(qint64 offset) { theOffset = offset; }

    // Whether the path now names another file than the one opened, or a link. A path with nothing
    // at it is not counted: the file opened may come back.
    bool replaced() const;

    // The permission bits of the log opened.
    mode_t permissions() const { return thePermissions; }

private:
    QString thePath;
    qint64 theOffset;
    UniqueFd theLog;
    dev_t theDevice = 0;
    ino_t theInode = 0;
    mode_t thePermissions = 0;
    std::unique_ptr<QTextDecoder> theDecoder;
};
