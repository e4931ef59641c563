// docs/architecture.md's table of targets is the map a maintainer reads: it must name what the
// CMake files build, where, and who links it.

#include "targettable.h"

#include <QFile>
#include <QtTest>

// Tries the parsers and the comparison on small made-up tables first, then runs the same functions
// on the real map and document. If the first test fails, the verdict of the second says little
// about the document.
class tst_ArchitectureMap : public QObject
{
    Q_OBJECT

private slots:
    void comparisonFindsEachDifference_data();
    void comparisonFindsEachDifference();
    void documentMatchesTheBuild();
};

namespace {

QString readFile(const QString& path)
{
    // A file that cannot be opened reads as an empty string, just like an empty one; the caller
    // has to check for that.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// The two programs have no linkers, yet their lines end in a tab because the parser wants four
// fields.
const char* kBuildMap = "vornkit\tlibrary\tappkit/kit/\tvorn-tuio,vorn-gestures\n"
                        "vorn-tuio\tprogram\tvorn-tuio/\t\n"
                        "vorn-gestures\tprogram\tvorn-gestures/\t\n";

// Ends right after the rule under the column titles, so that rows can be appended directly.
const char* kDocumentHead = "# Map\n\n## Targets\n| target | kind | folder | linked by |\n|---|---|---|---|\n";

} // namespace

void tst_ArchitectureMap::comparisonFindsEachDifference_data()
{
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("difference");
    // The dash stands without backquotes and so parses as an empty set of linkers.
    const QString tuio = "| `vorn-tuio` | program | `vorn-tuio/` | — |\n";
    const QString gestures = "| `vorn-gestures` | program | `vorn-gestures/` | — |\n";
    // The linkers stand in the other order than in kBuildMap; they are compared as sets, so this
    // still agrees.
    QTest::newRow("agree") << "| `vornkit` | library | `appkit/kit/` | `vorn-gestures`, `vorn-tuio` |\n" + tuio + gestures
                           << QString();
    QTest::newRow("target missing") << tuio + gestures << "vornkit (library in appkit/kit/) is missing";
    QTest::newRow("folder moved") << "| `vornkit` | library | `vorn-tuio/kit/` | `vorn-gestures`, `vorn-tuio` |\n" + tuio + gestures
                                  << "vornkit is in appkit/kit/, not in vorn-tuio/kit/";
    // The expected text has the linkers sorted, whatever order the map or the row gives them in.
    QTest::newRow("linker left out") << "| `vornkit` | library | `appkit/kit/` | `vorn-tuio` |\n" + tuio + gestures
                                     << "vornkit is linked by vorn-gestures, vorn-tuio, not by vorn-tuio";
    QTest::newRow("kind wrong") << "| `vornkit` | program | `appkit/kit/` | `vorn-gestures`, `vorn-tuio` |\n" + tuio + gestures
                                << "vornkit is a library, not a program";
    // The build's own targets all agree here, so the message can come only from the pass over the
    // document's names.
    QTest::newRow("target gone from the build")
        << "| `vornkit` | library | `appkit/kit/` | `vorn-gestures`, `vorn-tuio` |\n" + tuio + gestures +
               "| `vornold` | library | `old/` | — |\n"
        << "vornold is no target of the build";
}

void tst_ArchitectureMap::comparisonFindsEachDifference()
{
    QFETCH(QString, rows);
    QFETCH(QString, difference);
    QStringList problems;
    // The closing text checks that the table ends at the first line that is no row.
    const TargetTable document = parseArchitectureTable(kDocumentHead + rows + "\nText after the table.\n", &problems);
    QVERIFY(problems.isEmpty());
    const QStringList differences = compareTargetTables(parseTargetMap(kBuildMap), document);
    // The whole list is compared, so one wrong property must give exactly one message and no
    // others beside it.
    QCOMPARE(differences, difference.isEmpty() ? QStringList() : QStringList{difference});
}

void tst_ArchitectureMap::documentMatchesTheBuild()
{
    // Both folders come from the environment, so the test has to be started with these two
    // variables set.
    const QString map = readFile(qEnvironmentVariable("VORN_BUILD_DIR") + "/targetmap.txt");
    const QString document = readFile(qEnvironmentVariable("VORN_SOURCE_DIR") + "/docs/architecture.md");
    // Two empty texts would give two empty tables, which agree, so the test would pass without
    // having compared a single target.
    QVERIFY2(!map.isEmpty(), "the build wrote no targetmap.txt");
    QVERIFY2(!document.isEmpty(), "docs/architecture.md is missing");
    QStringList problems;
    const TargetTable written = parseArchitectureTable(document, &problems);
    // Repeated names and differences go into one list, so a single run shows everything that has
    // to be corrected.
    problems += compareTargetTables(parseTargetMap(map), written);
    QVERIFY2(problems.isEmpty(), qPrintable("docs/architecture.md differs from the build:\n  " + problems.join("\n  ")));
}

QTEST_APPLESS_MAIN(tst_ArchitectureMap)
#include "tst_architecturemap.moc"
