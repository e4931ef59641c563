#pragma once

// The targets of the suite as two sources list them: the build's map (targetmap.txt, written by
// cmake/VornTargetMap.cmake) and the table under "## Targets" in docs/architecture.md.

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

struct TargetEntry
{
    QString kind;   // "library" or "program"
    QString folder; // relative to the source tree, ending in '/'
    QSet<QString> linkedBy;
};

using TargetTable = QMap<QString, TargetEntry>;

// Lines "name\tkind\tfolder\tlinker,linker".
TargetTable parseTargetMap(const QString& text);
// The rows of the first table after the "## Targets" heading: | `name` | kind | `folder/` | `a`, `b` |.
// A name listed twice is reported in `problems`.
TargetTable parseArchitectureTable(const QString& markdown, QStringList* problems);
// What the document says that the build does not, one line each; empty when they agree.
QStringList compareTargetTables(const TargetTable& build, const TargetTable& document);
