/*
 * Brings the build's map and the document's table into one form, a map from target name to its
 * entry, and lists where they differ. Both parsers pass over lines that do not have the expected
 * shape instead of failing. The comparison goes through the build's targets first and then looks
 * for names that only the document has, so its messages come in name order within each pass.
 */
#include "targettable.h"

#include <QRegularExpression>

TargetTable parseTargetMap(const QString& text)
{
    TargetTable table;
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        // A target that nothing links still needs its last tab: "a\tprogram\ta/\t" splits into
        // four fields, the fourth empty.
        if (fields.size() != 4)
            continue;
        TargetEntry entry{fields[1], fields[2], {}};
        for (const QString& linker : fields[3].split(QLatin1Char(','), Qt::SkipEmptyParts))
            entry.linkedBy.insert(linker);
        table.insert(fields[0], entry);
    }
    return table;
}

namespace {

QStringList quotedNames(const QString& cell)
{
    // A cell "`a`, `b`" gives a and b; a cell without backquotes, such as a dash, gives no names.
    static const QRegularExpression quoted(QStringLiteral("`([^`]+)`"));
    QStringList names;
    for (auto match = quoted.globalMatch(cell); match.hasNext();)
        names.append(match.next().captured(1));
    return names;
}

QString sorted(const QSet<QString>& names)
{
    // A QSet has no fixed order, so the names are sorted to keep the messages the same from run to
    // run.
    QStringList list = names.values();
    list.sort();
    return list.isEmpty() ? QStringLiteral("nothing") : list.join(QStringLiteral(", "));
}

} // namespace

TargetTable parseArchitectureTable(const QString& markdown, QStringList* problems)
{
    TargetTable table;
    bool inSection = false;
    bool inTable = false;
    for (const QString& raw : markdown.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        // A "### " heading does not match, as its third character is no space, so subsections stay
        // within the section.
        if (line.startsWith(QLatin1String("## "))) {
            if (inSection)
                break;
            inSection = line == QLatin1String("## Targets");
            continue;
        }
        if (!inSection)
            continue;
        // Text before the table is skipped, but the first line after it that is no row ends the
        // reading, so a later table in the same section is not taken in.
        if (!line.startsWith(QLatin1Char('|'))) {
            if (inTable)
                break;
            continue;
        }
        inTable = true;
        // The outer bars give an empty cell at each end: a row of four columns splits into six,
        // with its contents in cells 1 to 4.
        QStringList cells = line.split(QLatin1Char('|'));
        if (cells.size() < 6)
            continue;
        const QStringList names = quotedNames(cells[1]);
        const QStringList folders = quotedNames(cells[3]);
        // A target whose name or folder lacks its backquotes is dropped here as well and then
        // shows up as missing in the comparison.
        if (names.size() != 1 || folders.size() != 1)
            continue; // the heading and its rule
        TargetEntry entry{cells[2].trimmed(), folders.first(), {}};
        for (const QString& linker : quotedNames(cells[4]))
            entry.linkedBy.insert(linker);
        // The insert below replaces the earlier row, so without this message the first of two rows
        // would vanish unnoticed.
        if (table.contains(names.first()))
            problems->append(QStringLiteral("%1 is listed twice").arg(names.first()));
        table.insert(names.first(), entry);
    }
    return table;
}

QStringList compareTargetTables(const TargetTable& build, const TargetTable& document)
{
    QStringList differences;
    for (auto it = build.cbegin(); it != build.cend(); ++it) {
        if (!document.contains(it.key())) {
            differences.append(QStringLiteral("%1 (%2 in %3) is missing").arg(it.key(), it->kind, it->folder));
            continue;
        }
        const TargetEntry& written = document[it.key()];
        // The three properties are checked one by one, so a single target can add up to three
        // lines. The build's value comes first in each message.
        if (written.kind != it->kind)
            differences.append(QStringLiteral("%1 is a %2, not a %3").arg(it.key(), it->kind, written.kind));
        if (written.folder != it->folder)
            differences.append(QStringLiteral("%1 is in %2, not in %3").arg(it.key(), it->folder, written.folder));
        if (written.linkedBy != it->linkedBy)
            differences.append(QStringLiteral("%1 is linked by %2, not by %3")
                                   .arg(it.key(), sorted(it->linkedBy), sorted(written.linkedBy)));
    }
    for (auto it = document.cbegin(); it != document.cend(); ++it) {
        if (!build.contains(it.key()))
            differences.append(QStringLiteral("%1 is no target of the build").arg(it.key()));
    }
    return differences;
}
