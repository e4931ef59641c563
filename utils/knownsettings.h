#pragma once

// The setting names that some part of the suite reads: the daemon, the library and every app.
// A test of the utility scans the source tree for the names the code reads and fails on one
// that no entry here covers, so the list stays true as the code changes.

#include <QString>
#include <QStringList>

class KnownSettings
{
public:
    // The entries, in lower case: exact names, and patterns in which "<n>" stands for a decimal
    // number and "<text>" for any non-empty text.
    static const QStringList& Entries();
    // Whether an entry covers the name; letter case does not count, as the driver lower-cases
    // every name it stores or looks up.
    static bool IsRead(const QString& name);
};
