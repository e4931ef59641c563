#include "testframework.h"

#include "evk/evkcommon/evkidentity.h"
#include "evk/evkcommon/evklog.h"
#include "evk/evkcommon/evkstart.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {
QTemporaryDir* theRoot = nullptr;
}

void TestFramework::init(const QString& programName, const QByteArray& iniText)
{
    QVERIFY2(!theRoot, "the framework starts once per process");
    theRoot = new QTemporaryDir; // kept to the end: the framework keeps its paths
    QVERIFY(theRoot->isValid());
    qputenv("VORN_ROOT", QFile::encodeName(theRoot->path()));
    QVERIFY(QDir().mkpath(dataStore()));
    if (!iniText.isNull())
        QVERIFY(writeFile(iniFile(), iniText));

    EVKSetUseAllUsers(true);
    EVKSetProgramName(programName);
    EVKSetIniName(QStringLiteral("vorn"));
    EVKSetDataFolder(QStringLiteral("vorn"), QString());
    EVKInit(QStringLiteral("465"), QStringLiteral("06_00"));
}

QString TestFramework::root()
{
    return theRoot ? theRoot->path() : QString();
}

QString TestFramework::dataStore()
{
    return root() + QStringLiteral("/Library/Preferences/vorn");
}

QString TestFramework::iniFile()
{
    return dataStore() + QStringLiteral("/vorn.ini");
}

bool TestFramework::writeFile(const QString& path, const QByteArray& contents)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(contents) == contents.size();
}

QByteArray TestFramework::readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList TestFramework::logTexts(const QString& logFile)
{
    QStringList texts;
    // Another thread may be writing its line right now (stdio hands a long line over in parts):
    // a last line without its end is waited for a little before it counts as broken.
    QByteArray contents = readFile(logFile);
    QElapsedTimer waited;
    waited.start();
    while (!contents.isEmpty() && !contents.endsWith("\r\n") && waited.elapsed() < 2000) {
        QTest::qWait(20);
        contents = readFile(logFile);
    }
    const QRegularExpression stamp(QStringLiteral("^\\d{4}/\\d{2}/\\d{2}-\\d{2}:\\d{2}:\\d{2}: "));
    int from = 0;
    while (from < contents.size()) {
        const int end = contents.indexOf("\r\n", from);
        if (end < 0) {
            QTest::qFail("a log line does not end in CR LF", __FILE__, __LINE__);
            break;
        }
        const QString text = QString::fromUtf8(contents.mid(from, end - from));
        from = end + 2;
        const QRegularExpressionMatch match = stamp.match(text);
        if (!match.hasMatch()) {
            QTest::qFail(qPrintable(QStringLiteral("a log line without time stamp: ") + text), __FILE__, __LINE__);
            break;
        }
        texts << text.mid(match.capturedLength());
    }
    return texts;
}

void TestFramework::freshLog(int mask)
{
    std::vector<QString> report;
    EVKLog::LoggingTruncate(report);
    EVKLog::LoggingOn(report, QString());
    EVKLog::SetOptions(mask);
    if (!report.empty())
        QTest::qFail(qPrintable(report.front()), __FILE__, __LINE__);
}
