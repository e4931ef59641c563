#pragma once

// The one-time settings file read at start-up. It runs with no caller, so it is trusted only
// when root owns it and nobody else may write it.

#include <QByteArray>
#include <QString>

class AutoloadFile
{
public:
    // The whole file, opened without following a link in its last part. False with an empty
    // refusal when it is missing or cannot be opened (skipped silently); false with the reason
    // when it is not a regular file owned by root and writable by root alone.
    static bool Read(const QString& path, QByteArray& bytes, QString& refusal);
};
