#pragma once

#include <QString>

#include <memory>

class QTextDecoder;

// Follows the Installer's log from a byte offset on: each read takes what was appended since the
// last one and decodes it as UTF-8.
class InstallerLogFollower
{
public:
    InstallerLogFollower(const QString& path, qint64 offset);
    ~InstallerLogFollower();

    // Opens the log, reads everything from the offset on, appends it to text and closes the log
    // again. A multi-byte character cut at the end of what was there is completed by the next
    // read. Returns the number of bytes read and moves the offset past them; 0 when the log
    // cannot be opened (the next read tries again).
    qint64 readInto(QString& text);

    qint64 offset() const { return theOffset; }

private:
    QString thePath;
    qint64 theOffset;
    std::unique_ptr<QTextDecoder> theDecoder;
};
