// The command lines that the pages of docs/ give for the programs, against the programs' own
// help: every option a page names is one the program knows, and every short option the program
// knows is on its page.

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

namespace {
QString ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The options ("-x", "--long") of a text.
QStringList Options(const QString& text)
{
    static const QRegularExpression option(QStringLiteral("(?<![\\w-])(--?[A-Za-z][\\w-]*)"));
    QStringList options;
    for (auto it = option.globalMatch(text); it.hasNext();)
        options << it.next().captured(1);
    options.removeDuplicates();
    return options;
}

bool IsShort(const QString& option)
{
    return option.size() == 2;
}
}

class TestDocsOptions : public QObject
{
    Q_OBJECT
private slots:
    void commandLines_data();
    void commandLines();
};

void TestDocsOptions::commandLines_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("program"); // under the build folder
    QTest::addColumn<QString>("name");    // as the page writes it before its options

    QTest::newRow("VORN TUIO") << "docs/vorn-tuio.md" << "vorn-tuio/app/VORN TUIO" << "\"VORN TUIO\"";
    QTest::newRow("VORN Test") << "docs/vorn-test.md" << "vorn-test/VORN Test" << "\"VORN Test\"";
}

void TestDocsOptions::commandLines()
{
    QFETCH(QString, page);
    QFETCH(QString, program);
    QFETCH(QString, name);
    const QString text = ReadFile(qEnvironmentVariable("VORN_SOURCE_DIR") + QLatin1Char('/') + page);
    QVERIFY2(!text.isEmpty(), qPrintable(page));
    // The command line in backquotes, which may go on over a line break.
    const QRegularExpressionMatch line =
        QRegularExpression(QStringLiteral("`%1 (\\[[^`]*)`").arg(QRegularExpression::escape(name))).match(text);
    QVERIFY2(line.hasMatch(), qPrintable(page + ": no command line of " + name));
    const QStringList documented = Options(line.captured(1));
    QVERIFY(!documented.isEmpty());

    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(qEnvironmentVariable("VORN_BUILD_DIR") + QLatin1Char('/') + program, {QStringLiteral("-h")});
    QVERIFY2(run.waitForFinished(20000), qPrintable(program));
    const QString help = QString::fromLocal8Bit(run.readAll());
    QCOMPARE(run.exitCode(), 0);
    // The options the help lists at the start of its lines.
    QStringList known;
    static const QRegularExpression listed(QStringLiteral("^\\s*(-[^\\s].*?)(\\s{2,}|\\t|$)"),
                                           QRegularExpression::MultilineOption);
    for (auto it = listed.globalMatch(help); it.hasNext();)
        known << Options(it.next().captured(1));
    QVERIFY2(!known.isEmpty(), qPrintable(help));

    for (const QString& option : documented)
        QVERIFY2(known.contains(option), qPrintable(page + " names " + option + ", which the help does not know"));
    for (const QString& option : known) {
        if (IsShort(option))
            QVERIFY2(documented.contains(option), qPrintable(page + " leaves out " + option));
    }
}

QTEST_GUILESS_MAIN(TestDocsOptions)
#include "tst_docsoptions.moc"
