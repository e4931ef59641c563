#pragma once

// Processes by command name, over the platform's process table. A command name stands for a name
// when their first ProcessTable::kCommandNameLength characters agree (all the kernel keeps), so a
// longer name finds processes whose cut name is its beginning. Users are real user ids. A table
// that cannot be read counts as empty. Every lookup reads a fresh table: for occasional checks.

#include <QList>
#include <QString>

// The first process above pid 0 with that name; -1 when none.
qint64 findProcessByName(const QString& name);
qint64 findProcessByNameAndUser(const QString& name, uint uid);
// The same for the calling process's real user id.
qint64 findProcessByNameForCurrentUser(const QString& name);
bool processExists(qint64 pid);
// Every matching pid above 0, in table order; the list is left as it was when the table is empty.
void findProcessesByName(QList<qint64>& pids, const QString& name);
void findProcessesByNameAndUser(QList<qint64>& pids, const QString& name, uint uid);
