#include "proberun.h"
#include "testframework.h"

#include "evk/evkcommon/evklog.h"
#include "evk/evkcommon/evkmessagetype.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

#include <thread>

namespace {
const int kAllTypes = EVKLog::Sql | EVKLog::Cmd | EVKLog::Err | EVKLog::Dbg | EVKLog::Trc | EVKLog::Htp;

QStringList logTexts()
{
    return TestFramework::logTexts(EVKLog::GetLogFilePath());
}

QString spaces(int n)
{
    return QString(n, ' ');
}

bool setAge(const QString& path, int days)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite)
           && file.setFileTime(QDateTime::currentDateTime().addDays(-days), QFileDevice::FileModificationTime);
}
}

class TestEVKLog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { TestFramework::init("vorn"); }
    void init() { TestFramework::freshLog(kAllTypes); }

    void wrapping_data();
    void wrapping();
    void piecesShareOneTimeStamp();
    void prefixes_data();
    void prefixes();
    void switchedOffTypesWriteNothing();
    void textEncodings();
    void lineOutlivingTheFileIsDiscarded();
    void stateReport();
    void reopeningAndTruncating();
    void concurrentLinesStayWhole();

    void startRollsThePreviousLog();
    void startPrunesOldRolledLogs_data();
    void startPrunesOldRolledLogs();
    void settingsSwitchTypes_data();
    void settingsSwitchTypes();
    void unwritableFolderLeavesLoggingOff();
    void brokenIniLeavesLoggingAtItsDefaults_data();
    void brokenIniLeavesLoggingAtItsDefaults();
};

void TestEVKLog::wrapping_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("55 characters: one line") << QString(50, 'a') << QStringList{"CMD: " + QString(50, 'a')};
    QTest::newRow("56 characters: break after the prefix")
        << QString(51, 'a') << QStringList{"CMD:", spaces(5) + QString(51, 'a')};
    QTest::newRow("no blank or comma: hard breaks at 56")
        << QString(115, 'b') << QStringList{"CMD:", spaces(5) + QString(56, 'b'), spaces(5) + QString(56, 'b'), spaces(5) + "bbb"};
    QTest::newRow("short line feed becomes a blank") << "one\ntwo" << QStringList{"CMD: one two"};
    QTest::newRow("line feed breaks a long text")
        << "short\n" + QString(60, 'c') << QStringList{"CMD: short", spaces(5) + QString(56, 'c'), spaces(5) + "cccc"};
    const QString withComma = QString(24, 'x') + "," + QString(" y").repeated(20);
    QTest::newRow("the last comma wins over blanks")
        << withComma << QStringList{"CMD: " + QString(24, 'x') + ",", spaces(5) + QString(" y").repeated(20)};
    const QString lateComma = "ab " + QString(46, 'd') + "," + QString(20, 'e');
    QTest::newRow("a comma piece must stay within 54")
        << lateComma << QStringList{"CMD: ab", spaces(5) + QString(46, 'd') + ",", spaces(5) + QString(20, 'e')};
    QTest::newRow("words break at the last blank")
        << QString("word ").repeated(14).trimmed()
        << QStringList{"CMD: " + QString("word ").repeated(10).trimmed(), spaces(5) + QString("word ").repeated(4).trimmed()};
}

void TestEVKLog::wrapping()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    EVKLog(EVKLog::Cmd) << text;
    QCOMPARE(logTexts(), lines);
}

void TestEVKLog::piecesShareOneTimeStamp()
{
    EVKLog(EVKLog::Cmd) << QString(300, 'z');
    const QByteArray contents = TestFramework::readFile(EVKLog::GetLogFilePath());
    const QList<QByteArray> lines = contents.split('\n');
    QVERIFY(lines.size() > 5);
    for (const QByteArray& line : lines) {
        if (!line.isEmpty())
            QCOMPARE(line.left(21), lines.first().left(21));
    }
    QVERIFY(QDateTime::fromString(QString::fromLatin1(lines.first().left(19)), "yyyy/MM/dd-hh:mm:ss").isValid());
}

void TestEVKLog::prefixes_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("line");
    QTest::newRow("SQL first") << (EVKLog::Sql | EVKLog::Err) << "SQL: t";
    QTest::newRow("CMD before ERR") << (EVKLog::Cmd | EVKLog::Err) << "CMD: t";
    QTest::newRow("ERR") << int(EVKLog::Err) << "ERR: t";
    QTest::newRow("DBG") << int(EVKLog::Dbg) << "DBG: t";
    QTest::newRow("TRC") << int(EVKLog::Trc) << "TRC: t";
    QTest::newRow("HTP") << int(EVKLog::Htp) << "HTP: t";
    QTest::newRow("always") << int(EVKLog::Always) << "***: t";
    QTest::newRow("a type beats always") << (EVKLog::Always | EVKLog::Dbg) << "DBG: t";
    QTest::newRow("indented") << (EVKLog::Cmd | EVKLog::Indent) << "CMD:      t";
}

void TestEVKLog::prefixes()
{
    QFETCH(int, flags);
    QFETCH(QString, line);
    EVKLog(flags) << "t";
    QCOMPARE(logTexts(), QStringList{line});
}

void TestEVKLog::switchedOffTypesWriteNothing()
{
    TestFramework::freshLog(EVKLog::Err);
    EVKLog(EVKLog::Sql) << "sql";
    EVKLog(EVKLog::Err) << "error";
    EVKLog(EVKLog::Dbg) << "debug";
    EVKLog(EVKLog::Always) << "always";
    QCOMPARE(logTexts(), (QStringList{"ERR: error", "***: always"}));

    // A mask of 0 keeps the file open: only always-type lines go on.
    TestFramework::freshLog(0);
    EVKLog(EVKLog::Err) << "error";
    EVKLog(EVKLog::Always) << "always";
    QCOMPARE(logTexts(), QStringList{"***: always"});
}

void TestEVKLog::textEncodings()
{
    EVKMessageType::DeclareMessage(2, "eMsgPing");
    const char* nothing = nullptr;
    EVKLog(EVKLog::Dbg) << "latin-1 \xe9" << nothing << QString::fromUtf8(" utf-8 €") << " n=" << 42 << ' ' << 1.5 << " "
                        << EVKMessageType(2) << " " << EVKMessageType(7);
    QCOMPARE(logTexts(), (QStringList{QString::fromUtf8("DBG: latin-1 é utf-8 € n=42 1.5 eMsgPing Message not"),
                                      "     known to this node"}));
    // The file holds UTF-8 for both.
    const QByteArray contents = TestFramework::readFile(EVKLog::GetLogFilePath());
    QVERIFY(contents.contains("latin-1 \xc3\xa9 utf-8 \xe2\x82\xac"));
}

void TestEVKLog::lineOutlivingTheFileIsDiscarded()
{
    {
        EVKLog line(EVKLog::Dbg);
        line << "built while the file was open";
        EVKLog::LoggingOff();
    }
    std::vector<QString> report;
    EVKLog::LoggingOn(report, QString());
    QVERIFY(report.empty());
    QCOMPARE(logTexts(), QStringList());
}

void TestEVKLog::stateReport()
{
    const QString path = EVKLog::GetLogFilePath();
    std::vector<QString> report;
    EVKLog::LogStateReport(report);
    QCOMPARE(report, (std::vector<QString>{"logging is on (" + path + ") for", "  errors", "  commands", "  sql", "  trace",
                                           "  debug"}));

    TestFramework::freshLog(EVKLog::Htp | EVKLog::Echo);
    report.clear();
    EVKLog::LogStateReport(report);
    QCOMPARE(report, (std::vector<QString>{"logging is on (" + path + ") for", "  none"}));

    EVKLog::LoggingOff();
    report.clear();
    EVKLog::LogStateReport(report);
    QCOMPARE(report, std::vector<QString>{"logging is off"});
}

void TestEVKLog::reopeningAndTruncating()
{
    EVKLog(EVKLog::Dbg) << "first";
    std::vector<QString> report;

    // A path that cannot be opened is reported and leaves logging off.
    const QString bad = TestFramework::root() + "/no/such/folder/x.log";
    EVKLog::LoggingOn(report, bad);
    QCOMPARE(report, std::vector<QString>{"Unable to open " + bad});
    EVKLog(EVKLog::Always) << "lost";
    report.clear();
    EVKLog::LogStateReport(report);
    QCOMPARE(report, std::vector<QString>{"logging is off"});

    // Truncating while off leaves an empty file and logging off.
    report.clear();
    EVKLog::LoggingTruncate(report);
    QVERIFY(report.empty());
    QVERIFY(QFileInfo::exists(EVKLog::GetLogFilePath()));
    QCOMPARE(QFileInfo(EVKLog::GetLogFilePath()).size(), 0);
    EVKLog(EVKLog::Always) << "still off";
    QCOMPARE(logTexts(), QStringList());

    // An empty path reopens the log file for appending.
    EVKLog::LoggingOn(report, QString());
    EVKLog(EVKLog::Dbg) << "second";
    EVKLog::LoggingOn(report, QString());
    EVKLog(EVKLog::Dbg) << "third";
    QVERIFY(report.empty());
    QCOMPARE(logTexts(), (QStringList{"DBG: second", "DBG: third"}));

    // A new folder is used from the next open on.
    const QString folder = TestFramework::root() + "/otherlogs";
    QVERIFY(QDir().mkpath(folder));
    EVKLog::SetLogPath(folder);
    QCOMPARE(EVKLog::GetLogFilePath(), folder + "/vorn.log");
    EVKLog::LoggingOn(report, QString());
    EVKLog(EVKLog::Dbg) << "moved";
    QCOMPARE(TestFramework::logTexts(folder + "/vorn.log"), QStringList{"DBG: moved"});
    EVKLog::SetLogPath(TestFramework::dataStore());
}

void TestEVKLog::concurrentLinesStayWhole()
{
    const int threads = 8;
    const int lines = 250;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([t] {
            for (int i = 0; i < lines; ++i)
                EVKLog(EVKLog::Dbg) << QString("thread %1 line %2 ").arg(t).arg(i, 4, 10, QChar('0')) << QString(20, QChar('a' + t));
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    const QStringList written = logTexts();
    QCOMPARE(written.size(), threads * lines);
    const QRegularExpression whole("^DBG: thread (\\d) line \\d{4} ([a-h])\\2{19}$");
    for (const QString& line : written) {
        const QRegularExpressionMatch match = whole.match(line);
        QVERIFY2(match.hasMatch(), qPrintable(line));
        QCOMPARE(match.captured(2).at(0).unicode() - 'a', match.captured(1).toInt());
    }
}

void TestEVKLog::startRollsThePreviousLog()
{
    ProbeRun probe("[vorn]\nlogdebug=y\n");
    QVERIFY(TestFramework::writeFile(probe.logFile(), "old log\r\n"));
    QVERIFY(probe.run({"--log", "8", "first start"}));
    QVERIFY(probe.run({"--log", "8", "second start"}));

    const QStringList rolled = QDir(probe.dataStore()).entryList({"vorn.log@*"}, QDir::Files, QDir::Name);
    QCOMPARE(rolled.size(), 2);
    for (const QString& name : rolled)
        QVERIFY2(QRegularExpression("^vorn\\.log@\\d{14}(-\\d+)?$").match(name).hasMatch(), qPrintable(name));
    // Nothing is lost, also for two starts within one second.
    const QByteArray both = TestFramework::readFile(probe.dataStore() + "/" + rolled[0])
                            + TestFramework::readFile(probe.dataStore() + "/" + rolled[1]);
    QVERIFY(both.contains("old log"));
    QVERIFY(both.contains("first start"));
    QCOMPARE(probe.logLines("DBG: second"), QStringList{"DBG: second start"});
    QVERIFY(!TestFramework::readFile(probe.logFile()).contains("first start"));
}

void TestEVKLog::startPrunesOldRolledLogs_data()
{
    QTest::addColumn<QByteArray>("retention");
    QTest::addColumn<QStringList>("kept");
    QTest::newRow("default 30 days") << QByteArray() << QStringList{"vorn.log@30", "vorn.log@6", "vorn.log@1"};
    QTest::newRow("5 days") << QByteArray("logretentiondays=5\n") << QStringList{"vorn.log@1"};
    QTest::newRow("not a number keeps 30") << QByteArray("logretentiondays=abc\n")
                                          << QStringList{"vorn.log@30", "vorn.log@6", "vorn.log@1"};
}

void TestEVKLog::startPrunesOldRolledLogs()
{
    QFETCH(QByteArray, retention);
    QFETCH(QStringList, kept);
    ProbeRun probe("[vorn]\n" + retention);
    const QStringList aged{"vorn.log@31", "vorn.log@30", "vorn.log@6", "vorn.log@1"};
    for (const QString& name : aged)
        QVERIFY(TestFramework::writeFile(probe.dataStore() + "/" + name, "x"));
    for (const QString& name : aged)
        QVERIFY(setAge(probe.dataStore() + "/" + name, name.section('@', 1).toInt()));
    // Only files of this log's name are pruned.
    QVERIFY(TestFramework::writeFile(probe.dataStore() + "/other.log@old", "x"));
    QVERIFY(setAge(probe.dataStore() + "/other.log@old", 400));
    QVERIFY(QDir().mkpath(probe.dataStore() + "/vorn.log@folder"));

    QVERIFY(probe.run({"--log", "8", "x"}));
    QStringList present = QDir(probe.dataStore()).entryList({"vorn.log@*"}, QDir::Files);
    QStringList expected = kept;
    present.sort();
    expected.sort();
    QCOMPARE(present, expected);
    QVERIFY(QFileInfo::exists(probe.dataStore() + "/other.log@old"));
    QVERIFY(QFileInfo::exists(probe.dataStore() + "/vorn.log@folder"));
}

void TestEVKLog::settingsSwitchTypes_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QStringList>("written"); // lines of the probe's own texts; null: no file at all
    QTest::addColumn<bool>("echoed");

    QTest::newRow("debug on, errors off") << QByteArray("logdebug=y\nlogerrors=n\n")
                                          << QStringList{"DBG: probe-d", "***: probe-a"} << false;
    QTest::newRow("case of y ignored") << QByteArray("logsql=Y\nlogtrace=y\n")
                                       << QStringList{"SQL: probe-s", "TRC: probe-t", "***: probe-a"} << false;
    QTest::newRow("nothing on: no file") << QByteArray() << QStringList() << false;
    QTest::newRow("console alone opens nothing") << QByteArray("logconsole=y\n") << QStringList() << false;
    QTest::newRow("console echoes written lines") << QByteArray("logconsole=y\nlogdebug=y\n")
                                                  << QStringList{"DBG: probe-d", "***: probe-a"} << true;
    QTest::newRow("debughigh opens the file for always-lines") << QByteArray("logdebughigh=y\n")
                                                               << QStringList{"***: probe-a"} << false;
}

void TestEVKLog::settingsSwitchTypes()
{
    QFETCH(QByteArray, ini);
    QFETCH(QStringList, written);
    QFETCH(bool, echoed);
    ProbeRun probe("[vorn]\n" + ini);
    QVERIFY(probe.run({"--log", "1", "probe-s", "--log", "4", "probe-e", "--log", "8", "probe-d", "--log", "16", "probe-t",
                       "--log", "32", "probe-a"}));
    QCOMPARE(probe.exitCode(), 0);
    QCOMPARE(QFileInfo::exists(probe.logFile()), !written.isEmpty());
    QStringList own;
    for (const QString& line : probe.logLines())
        if (line.contains("probe-"))
            own << line;
    QCOMPARE(own, written);
    QCOMPARE(probe.standardError().contains("DBG: probe-d"), echoed);
    QVERIFY(!probe.standardError().contains("probe-s"));
}

void TestEVKLog::unwritableFolderLeavesLoggingOff()
{
    ProbeRun probe;
    const QString blocked = probe.root() + "/a-file/logs";
    QVERIFY(TestFramework::writeFile(probe.root() + "/a-file", "not a folder"));
    QVERIFY(TestFramework::writeFile(probe.dataStore() + "/vorn.ini",
                                     "[vorn]\nlogdebug=y\nlogtrace=y\nlogpath=" + QFile::encodeName(blocked) + "\n"));
    QVERIFY(probe.run({"--exit", "5"}));
    QVERIFY(!probe.crashed());
    QCOMPARE(probe.exitCode(), 5);
    QCOMPARE(probe.printed("result"), QString("5"));
    QVERIFY(!QFileInfo::exists(probe.logFile()));
}

void TestEVKLog::brokenIniLeavesLoggingAtItsDefaults_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::newRow("Qt's message output") << QStringList{};
    // The warning comes while the log initialises; a handler that logs it must not hang.
    QTest::newRow("a message handler that logs") << QStringList{"--handler"};
}

void TestEVKLog::brokenIniLeavesLoggingAtItsDefaults()
{
    QFETCH(QStringList, options);
    ProbeRun probe("[vorn]\nlogdebug=y\nlogtrace=y\n[broken\n");
    QVERIFY(probe.run(options + QStringList{"--exit", "2"}));
    QCOMPARE(probe.exitCode(), 2);
    QVERIFY(!QFileInfo::exists(probe.logFile()));
    QVERIFY(probe.standardError().contains("is not used, it is not a valid ini file"));
}

QTEST_GUILESS_MAIN(TestEVKLog)
#include "tst_evklog.moc"
