#pragma once

// A file the root daemon trusts without a caller: read only when root owns it and nobody else
// may write it, so that no other user can put words in its mouth.

#include <QByteArray>
#include <QString>

class RootOwnedFile
{
public:
    // The whole file, opened without following a link in its last part. False with an empty
    // refusal when it cannot be opened, *missing then telling whether it does not exist; false
    // with the reason when it is not a regular file owned by root and writable by root alone,
    // or, with a limit of 0 or more, when it holds more than limit bytes.
    static bool Read(const QString& path, QByteArray& bytes, QString& refusal, qint64 limit = -1,
                     bool* missing = nullptr);
};
