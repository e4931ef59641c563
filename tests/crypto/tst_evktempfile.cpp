#include "testframework.h"

#include "evk/evkcommon/evkidentity.h"
#include "evk/evkcommon/evksettings.h"
#include "evk/evkcommon/evktempfile.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QThread>
#include <QtTest>

#include <memory>
#include <vector>

class TestEVKTempFile : public QObject
{
    Q_OBJECT
private slots:
    // Runs first: the numbering starts with the process.
    void filesAreNumberedInOneFolder();
    void initTestCase() {}
    // The folder outlives the process otherwise.
    void cleanupTestCase() { EVKTempFile::housekeep(); }
    void numbersAreUniqueAcrossThreads();
    void fileLivesWithItsObject();
    void housekeepRemovesTheFolder();
    void unusableTempFolderGivesAFileThatDoesNotOpen();
    void housekeepOldRemovesNothingHere();
    void salvageKeepsRecentAndUndatedFiles();
    void concatExternalPath_data();
    void concatExternalPath();
};

void TestEVKTempFile::filesAreNumberedInOneFolder()
{
    TestFramework::init(QStringLiteral("vorntemp"));
    std::vector<std::unique_ptr<EVKTempFile>> files;
    for (int i = 0; i < 16; ++i)
        files.push_back(std::make_unique<EVKTempFile>());

    const QFileInfo first(files.front()->fileName());
    QCOMPARE(first.fileName(), QString("1.tmp"));
    QCOMPARE(QFileInfo(files[9]->fileName()).fileName(), QString("a.tmp"));
    QCOMPARE(QFileInfo(files[15]->fileName()).fileName(), QString("10.tmp"));
    QCOMPARE(QFileInfo(files[15]->fileName()).path(), first.path());

    QCOMPARE(first.dir().absolutePath(), QDir(EVKTempFile::theTempFolder->path()).absolutePath());
    QCOMPARE(QFileInfo(first.path()).path(), QDir::tempPath());
    const QRegularExpression name('^' + QRegularExpression::escape(_EVKGetProgramName()) + "-.{6}$");
    QVERIFY2(name.match(QFileInfo(first.path()).fileName()).hasMatch(), qPrintable(first.path()));
    QVERIFY(QFileInfo(first.path()).isDir());
}

void TestEVKTempFile::numbersAreUniqueAcrossThreads()
{
    const QString folder = EVKTempFile::theTempFolder->path();
    QMutex mutex;
    QSet<QString> names;
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back(QThread::create([&] {
            for (int i = 0; i < 200; ++i) {
                EVKTempFile file;
                QMutexLocker lock(&mutex);
                names.insert(file.fileName());
            }
        }));
        threads.back()->start();
    }
    for (auto& thread : threads)
        QVERIFY(thread->wait(10000));
    QCOMPARE(names.size(), 8 * 200);
    QCOMPARE(EVKTempFile::theTempFolder->path(), folder); // still one folder
}

void TestEVKTempFile::fileLivesWithItsObject()
{
    QString unopened;
    {
        EVKTempFile file;
        unopened = file.fileName();
    }
    QVERIFY(!QFile::exists(unopened));

    QString path;
    {
        EVKTempFile file;
        path = file.fileName();
        QVERIFY(file.open(QIODevice::ReadWrite));
        QCOMPARE(file.write("payload"), qint64(7));
        QVERIFY(QFile::exists(path));
        // Destroyed while open: closed, then removed.
    }
    QVERIFY(!QFile::exists(path));
    QVERIFY(QDir(EVKTempFile::theTempFolder->path()).isEmpty());
}

void TestEVKTempFile::housekeepRemovesTheFolder()
{
    EVKTempFile kept;
    QVERIFY(kept.open(QIODevice::WriteOnly));
    kept.close();
    const QString folder = QFileInfo(kept.fileName()).path();
    EVKTempFile::housekeep();
    QVERIFY(!QFileInfo::exists(folder));
    QCOMPARE(EVKTempFile::theTempFolder, nullptr);

    EVKTempFile next;
    QVERIFY(next.open(QIODevice::WriteOnly));
    QVERIFY(QFileInfo(next.fileName()).path() != folder);
}

void TestEVKTempFile::unusableTempFolderGivesAFileThatDoesNotOpen()
{
    EVKTempFile::housekeep();
    // A temporary path that is a file, not a folder: nothing can be made inside it.
    QTemporaryFile notAFolder;
    QVERIFY(notAFolder.open());
    const QByteArray saved = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(notAFolder.fileName()));
    {
        EVKTempFile file;
        QVERIFY(file.fileName().isEmpty());
        QTest::ignoreMessage(QtWarningMsg, "QFSFileEngine::open: No file name specified");
        QVERIFY(!file.open(QIODevice::WriteOnly));
    }
    QCOMPARE(EVKTempFile::theTempFolder, nullptr);
    if (saved.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", saved);

    EVKTempFile file; // tries again, and succeeds
    QVERIFY(file.open(QIODevice::WriteOnly));
}

void TestEVKTempFile::housekeepOldRemovesNothingHere()
{
    EVKTempFile::housekeep(); // it only ever runs while the process has no folder
    // A folder of an earlier run, in the folder %TEMP% names.
    QTemporaryDir temp;
    const QByteArray saved = qgetenv("TEMP");
    qputenv("TEMP", QFile::encodeName(temp.path()));
    const QString old = temp.filePath("vorntemp-abc123");
    QVERIFY(TestFramework::writeFile(old + "/1.tmp", "left over"));

    EVKTempFile::HousekeepOld();
    QVERIFY(QFile::exists(old + "/1.tmp"));
    QCOMPARE(EVKTempFile::theTempFolder, nullptr);
    if (saved.isNull())
        qunsetenv("TEMP");
    else
        qputenv("TEMP", saved);
}

void TestEVKTempFile::salvageKeepsRecentAndUndatedFiles()
{
    // The folder comes from the settings, with environment references expanded.
    QTemporaryDir base;
    qputenv("VORN_SALVAGE_BASE", QFile::encodeName(base.path()));
    EVKSettings::SetSetting("pov", "salvagefolder", "%VORN_SALVAGE_BASE%/salvage");
    const QString folder = base.filePath("salvage");
    QVERIFY(QDir().mkpath(folder));

    auto dated = [](int daysAgo) {
        return QDate::currentDate().addDays(-daysAgo).toString("yyyyMMdd");
    };
    // A name shorter than 15 characters is dated by its own first 8.
    const QStringList removed{"report-" + dated(31) + "-120000", dated(400) + "-000000", "20200101"};
    const QStringList kept{"report-" + dated(30) + "-120000", "report-" + dated(0) + "-235959", "notes.txt",
                           "report-20231399-120000"};
    for (const QString& name : removed + kept)
        QVERIFY(TestFramework::writeFile(folder + "/" + name, "x"));
    QVERIFY(QDir().mkpath(folder + "/old-" + dated(90) + "-000000")); // folders are not touched

    EVKTempFile::HousekeepSalvage();
    for (const QString& name : removed)
        QVERIFY2(!QFile::exists(folder + "/" + name), qPrintable(name));
    for (const QString& name : kept)
        QVERIFY2(QFile::exists(folder + "/" + name), qPrintable(name));
    QVERIFY(QFileInfo(folder + "/old-" + dated(90) + "-000000").isDir());

    // A shorter retention from the settings.
    EVKSettings::SetSetting("pov", "salvagehousekeepdays", "5");
    EVKTempFile::HousekeepSalvage();
    QVERIFY(!QFile::exists(folder + "/report-" + dated(30) + "-120000"));
    QVERIFY(QFile::exists(folder + "/report-" + dated(0) + "-235959"));
}

void TestEVKTempFile::concatExternalPath_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("joined");
    QTest::newRow("plain") << "/tmp" << "x" << "/tmp\\x";
    QTest::newRow("slash") << "/tmp/" << "x" << "/tmp/x";
    QTest::newRow("backslash") << "c:\\tmp\\" << "x" << "c:\\tmp\\x";
    QTest::newRow("empty") << "" << "x" << "x";
}

void TestEVKTempFile::concatExternalPath()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, joined);
    QCOMPARE(ConcatExternalPath(first, second), joined);
}

QTEST_GUILESS_MAIN(TestEVKTempFile)
#include "tst_evktempfile.moc"
