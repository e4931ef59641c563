#include "testframework.h"

#include "evk/evkcommon/evkdatastore.h"
#include "evk/evkcommon/evkerror.h"
#include "evk/evkcommon/evkidentity.h"
#include "evk/evkcommon/evklog.h"
#include "evk/evkcommon/evksettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QByteArray kIni = "[vorn]\n"
                        "serverinfo=srv1\n"
                        "number=42\n"
                        "text=abc\n"
                        "empty=\n"
                        "list=a,b\n"
                        "[evk]\n"
                        "shadow=only writers use this section\n"
                        "[user]\n"
                        "current_language\\current_language=de\n";
}

class TestEVKSettings : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { TestFramework::init("vorntest", kIni); }
    void init() { QVERIFY(TestFramework::writeFile(TestFramework::iniFile(), kIni)); }

    void filesLieUnderTheMappedDataRoot();
    void readsTheVornSectionForGroupEvk_data();
    void readsTheVornSectionForGroupEvk();
    void writersDoNotRedirect();
    void userSettings();
    void missingFileGivesDefaults();
    void brokenFileGivesDefaultsAndIsNotOverwritten_data();
    void brokenFileGivesDefaultsAndIsNotOverwritten();
    void dataRootSettingMovesTheDataStore();
    void dataRootOfOtherPrograms();
    void iniFileCandidates();
    void pathForms_data();
    void pathForms();
    void perUserStoreFollowsTheProgramHooks();
};

void TestEVKSettings::filesLieUnderTheMappedDataRoot()
{
    const QString store = TestFramework::root() + "/Library/Preferences/vorn";
    QCOMPARE(EVKDataRoot(), TestFramework::root() + "/Library/Preferences/");
    QCOMPARE(EVKDataStore(), store);
    QCOMPARE(EVKSettings::theSettingsFile, store + "/vorn.ini");
    QCOMPARE(EVKLog::GetLogFilePath(), store + "/vorntest.log");
    QCOMPARE(EVKSettings::theServerInfo, QString("srv1"));
    QVERIFY(!EVKSettings::theStartupTime.isNull());
}

void TestEVKSettings::readsTheVornSectionForGroupEvk_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("number");

    QTest::newRow("evk reads [vorn]") << "evk" << "text" << "abc" << 0;
    QTest::newRow("vorn reads [vorn]") << "vorn" << "text" << "abc" << 0;
    QTest::newRow("number") << "evk" << "number" << "42" << 42;
    QTest::newRow("empty value is not absent") << "evk" << "empty" << "" << 0;
    QTest::newRow("unquoted commas keep the text") << "evk" << "list" << "a,b" << 0;
    QTest::newRow("absent key") << "evk" << "absent" << "default" << 30;
    QTest::newRow("[evk] is not read for evk") << "evk" << "shadow" << "default" << 30;
    QTest::newRow("absent group") << "nosuchgroup" << "text" << "default" << 30;
}

void TestEVKSettings::readsTheVornSectionForGroupEvk()
{
    QFETCH(QString, group);
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(int, number);
    QCOMPARE(EVKSettings::GetSetting(group, key, QString("default")), text);
    QCOMPARE(EVKSettings::GetSetting(group, key, 30), number);
}

void TestEVKSettings::writersDoNotRedirect()
{
    EVKSettings::SetSetting("evk", "logpath", "/elsewhere");
    QCOMPARE(EVKSettings::GetSetting("evk", "logpath", QString("default")), QString("default"));
    const QByteArray contents = TestFramework::readFile(TestFramework::iniFile());
    QVERIFY(contents.contains("[evk]"));
    QVERIFY(contents.contains("logpath=/elsewhere"));

    EVKSettings::SetSetting("vorn", "written", QString::fromUtf8("Grüße, x=y"));
    QCOMPARE(EVKSettings::GetSetting("evk", "written", QString()), QString::fromUtf8("Grüße, x=y"));
    QCOMPARE(EVKSettings::GetSetting("evk", "number", 0), 42);
}

void TestEVKSettings::userSettings()
{
    QCOMPARE(EVKSettings::GetUserSetting("current_language", QString("en")), QString("de"));
    QCOMPARE(EVKSettings::GetUserSetting("other", QString("x")), QString("x"));
    QCOMPARE(EVKSettings::GetUserSetting("current_language", 7), 0);

    EVKSettings::SetUserSetting("current_language", "fr");
    QCOMPARE(EVKSettings::GetUserSetting("current_language", QString("en")), QString("fr"));
}

void TestEVKSettings::missingFileGivesDefaults()
{
    QVERIFY(QFile::remove(TestFramework::iniFile()));
    QCOMPARE(EVKSettings::GetSetting("evk", "number", 5), 5);
    QCOMPARE(EVKSettings::GetUserSetting("current_language", QString("en")), QString("en"));

    // The first write creates the file.
    EVKSettings::SetSetting("vorn", "listeningport", "5000");
    QCOMPARE(EVKSettings::GetSetting("evk", "listeningport", 4146), 5000);
}

void TestEVKSettings::brokenFileGivesDefaultsAndIsNotOverwritten_data()
{
    QTest::addColumn<bool>("directory");
    QTest::addColumn<QByteArray>("contents");
    QTest::newRow("unterminated section") << false << QByteArray("[vorn\nnumber=5\n[vorn]\ntext=abc\n");
    QTest::newRow("a folder in its place") << true << QByteArray();
}

void TestEVKSettings::brokenFileGivesDefaultsAndIsNotOverwritten()
{
    QFETCH(bool, directory);
    QFETCH(QByteArray, contents);
    const QString ini = TestFramework::iniFile();
    QVERIFY(QFile::remove(ini));
    if (directory)
        QVERIFY(QDir().mkpath(ini));
    else
        QVERIFY(TestFramework::writeFile(ini, contents));

    QCOMPARE(EVKSettings::GetSetting("evk", "number", 9), 9);
    QCOMPARE(EVKSettings::GetSetting("evk", "text", QString("default")), QString("default"));

    try {
        EVKSettings::SetSetting("vorn", "text", "new");
        QFAIL("a broken settings file was written over");
    } catch (const EVKError& error) {
        QVERIFY2(QString(error).contains(ini), qPrintable(QString(error)));
        const std::vector<QString>& entries = error;
        QCOMPARE(entries.size(), size_t(3));
    }
    if (directory)
        QVERIFY(QDir(ini).removeRecursively());
    else
        QCOMPARE(TestFramework::readFile(ini), contents);
}

void TestEVKSettings::dataRootSettingMovesTheDataStore()
{
    const QString conf = TestFramework::root() + "/etc/xdg/dorvik/evk.conf";
    QTemporaryDir elsewhere;

    QVERIFY(TestFramework::writeFile(conf, "[vorntest]\ndataroot=" + QFile::encodeName(elsewhere.path()) + "/program\n"));
    QCOMPARE(EVKDataStore(), elsewhere.path() + "/program/vorn");

    QVERIFY(TestFramework::writeFile(conf, "[General]\ndataroot=" + QFile::encodeName(elsewhere.path()) + "\n"
                                           "[vorntest]\ndataroot=/ignored\n"));
    QCOMPARE(EVKDataRoot(), elsewhere.path());
    QCOMPARE(EVKDataStore(), elsewhere.path() + "/vorn");

    QVERIFY(QFile::remove(conf));
    QCOMPARE(EVKDataStore(), TestFramework::dataStore());
}

// A per-user program's root follows $HOME; the updater's data folder ignores the settings.
void TestEVKSettings::dataRootOfOtherPrograms()
{
    const QString conf = TestFramework::root() + "/etc/xdg/dorvik/evk.conf";
    QTemporaryDir elsewhere;
    QVERIFY(TestFramework::writeFile(conf, "[General]\ndataroot=" + QFile::encodeName(elsewhere.path()) + "\n"));
    EVKSetDataFolder("evkupdate", QString());
    const QString updaterRoot = EVKDataRoot();
    EVKSetDataFolder("vorn", QString());
    QVERIFY(QFile::remove(conf));
    QCOMPARE(updaterRoot, TestFramework::root() + "/Library/Preferences/");

    EVKSetUseAllUsers(false);
    const QString userRoot = EVKDataRoot();
    const QString userStore = EVKDataStore();
    EVKSetUseAllUsers(true);
    const QString home = QString::fromLocal8Bit(qgetenv("HOME"));
    QCOMPARE(userRoot, home + "/Library/Preferences");
    QCOMPARE(userStore, home + "/Library/Preferences/vorn");
}

void TestEVKSettings::iniFileCandidates()
{
    QTemporaryDir programs;
    const QString folder = programs.filePath("VORN.app/Contents/MacOS");
    QVERIFY(QDir().mkpath(folder));
    EVKSettings::theApplicationFolder = folder;

    QVERIFY(TestFramework::writeFile(programs.filePath("VORN.app/Contents/.vorn.ini"), "[vorn]\ntext=hidden\n"));
    EVKSettings::Init();
    QCOMPARE(EVKSettings::theSettingsFile, programs.filePath("VORN.app/Contents/.vorn.ini"));
    QCOMPARE(EVKSettings::GetSetting("evk", "text", QString()), QString("hidden"));

    QVERIFY(TestFramework::writeFile(folder + "/vorn.ini", "[vorn]\ntext=beside\n"));
    EVKSettings::Init();
    QCOMPARE(EVKSettings::theSettingsFile, folder + "/vorn.ini");

    // Without an application folder the first candidate is the root's, mapped.
    EVKSettings::theApplicationFolder.clear();
    QVERIFY(TestFramework::writeFile(TestFramework::root() + "/vorn.ini", "[vorn]\ntext=root\n"));
    EVKSettings::Init();
    QCOMPARE(EVKSettings::theSettingsFile, TestFramework::root() + "/vorn.ini");

    QVERIFY(QFile::remove(TestFramework::root() + "/vorn.ini"));
    EVKSettings::Init();
    QCOMPARE(EVKSettings::theSettingsFile, TestFramework::iniFile());
}

void TestEVKSettings::pathForms_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("filePath");
    QTest::addColumn<QString>("saveFilePath");
    QTest::newRow("network path") << "//server/share//a/b" << "\\\\server\\share\\a\\b" << "\\\\server\\share\\a\\b";
    QTest::newRow("drive path") << "C:/Dir/File.TXT" << "C:\\Dir\\File.TXT" << "c:\\dir\\file.txt";
    QTest::newRow("two characters") << "//" << "\\" << "\\";
}

void TestEVKSettings::pathForms()
{
    QFETCH(QString, path);
    QFETCH(QString, filePath);
    QFETCH(QString, saveFilePath);
    QCOMPARE(EVKSettings::MakeFilePath(path), filePath);
    QCOMPARE(EVKSettings::MakeSaveFilePath(path), saveFilePath);

    QString base, extension;
    SplitName("archive.tar.gz", base, extension);
    QCOMPARE(base, QString("archive.tar"));
    QCOMPARE(extension, QString("gz"));
    SplitName("README", base, extension);
    QCOMPARE(base, QString("README"));
    QCOMPARE(extension, QString());
}

void TestEVKSettings::perUserStoreFollowsTheProgramHooks()
{
    EVKSettings store;
    store.setValue("recent/mainwindow/width", 640);
    store.sync();
    QCOMPARE(store.status(), QSettings::NoError);
    QCOMPARE(store.fileName(), QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + "/brellin/hxapi.conf");
    // Window state never goes to the ini file.
    QVERIFY(!TestFramework::readFile(TestFramework::iniFile()).contains("mainwindow"));
}

QTEST_GUILESS_MAIN(TestEVKSettings)
#include "tst_evksettings.moc"
