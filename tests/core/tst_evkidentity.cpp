#include "evk/client/evkmainobject.h"
#include "evk/evkcommon/evkidentity.h"
#include "evk/evkcommon/evkstart.h"

#include <QLocale>
#include <QtTest>

class TestEVKIdentity : public QObject
{
    Q_OBJECT
private slots:
    void init();

    void programNameAndBuildLevel_data();
    void programNameAndBuildLevel();
    void buildLevelNames_data();
    void buildLevelNames();
    void dataFolder_data();
    void dataFolder();
    void dataFolderDefaultsToTheProgramName();
    void levelArguments_data();
    void levelArguments();
    void plainValues();
};

void TestEVKIdentity::init()
{
    evkLevelOverride.clear();
    evkDataFolder.clear();
    EVKSetProgramName("vorn");
}

void TestEVKIdentity::programNameAndBuildLevel_data()
{
    QTest::addColumn<QString>("override");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("programName");
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("description");

    QTest::newRow("the daemon") << "" << "vorn" << "vorn" << "" << "vorn - production" << "VORN Driver";
    QTest::newRow("the library") << "" << "vornapi" << "vornapi-50" << "50" << "vorn - dorvik-production"
                                 << "VORN Driver (dorvik-production)";
    QTest::newRow("hxa prefix") << "" << "hxatool" << "hxatool-1" << "1" << "vorn - production" << "VORN Driver (production)";
    QTest::newRow("updater keeps its name") << "" << "evkupdate" << "evkupdate" << "50" << "vorn - dorvik-production"
                                            << "VORN Driver (dorvik-production)";
    QTest::newRow("override 40") << "40" << "tool" << "tool-40" << "40" << "vorn - beta-test" << "VORN Driver (beta-test)";
    QTest::newRow("override 000") << "000" << "tool" << "tool-000" << "000" << "vorn" << "VORN Driver";
    QTest::newRow("override 7") << "7" << "tool" << "tool-7" << "7" << "vorn - level-7" << "VORN Driver (level-7)";
    QTest::newRow("override ignored for vorn") << "40" << "vorn" << "vorn" << "" << "vorn - production" << "VORN Driver";
}

void TestEVKIdentity::programNameAndBuildLevel()
{
    QFETCH(QString, override);
    QFETCH(QString, name);
    QFETCH(QString, programName);
    QFETCH(QString, level);
    QFETCH(QString, caption);
    QFETCH(QString, description);

    evkLevelOverride = override;
    EVKSetProgramName(name);
    EVKSetProgramCaption("vorn");
    EVKSetServiceDescription("VORN Driver");

    QCOMPARE(_EVKGetProgramNameBase(), name);
    QCOMPARE(_EVKGetProgramName(), programName);
    QCOMPARE(EVKInstalledBuildLevel(), level);
    QCOMPARE(EVKGetProgramCaption(), caption);
    QCOMPARE(EVKGetOriginalProgramCaption(), QString("vorn"));
    QCOMPARE(EVKGetServiceDescription(), description);
}

void TestEVKIdentity::buildLevelNames_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::newRow("0") << "0" << "production";
    QTest::newRow("1") << "1" << "production";
    QTest::newRow("000") << "000" << "production";
    QTest::newRow("40") << "40" << "beta-test";
    QTest::newRow("50") << "50" << "dorvik-production";
    QTest::newRow("98") << "98" << "alpha-test";
    QTest::newRow("99") << "99" << "development";
    QTest::newRow("other number") << "7" << "level-7";
    QTest::newRow("not a number") << "abc" << "production";
    QTest::newRow("empty") << "" << "production";
}

void TestEVKIdentity::buildLevelNames()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QCOMPARE(EVKBuildLevelName(code), name);
}

void TestEVKIdentity::dataFolder_data()
{
    QTest::addColumn<QString>("programName");
    QTest::addColumn<QString>("subName");
    QTest::addColumn<QString>("folder");
    QTest::newRow("no sub-name") << "vorn" << "" << "vorn";
    QTest::newRow("sub-name") << "vorn" << "s" << "vorn-s";
    QTest::newRow("updater ignores the sub-name") << "evkupdate" << "s" << "vorn";
}

void TestEVKIdentity::dataFolder()
{
    QFETCH(QString, programName);
    QFETCH(QString, subName);
    QFETCH(QString, folder);
    EVKSetProgramName(programName);
    EVKSetDataFolder("vorn", subName);
    QCOMPARE(EVKGetDataFolder(), folder);
    QCOMPARE(QString::fromLatin1(qgetenv("EVKDATAFOLDER")), folder);
}

void TestEVKIdentity::dataFolderDefaultsToTheProgramName()
{
    EVKSetProgramName("vornapi");
    QCOMPARE(EVKGetDataFolder(), QString("vornapi-50"));
    EVKSetProgramName("other");
    QCOMPARE(EVKGetDataFolder(), QString("vornapi-50"));
}

void TestEVKIdentity::levelArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("override");
    QTest::newRow("one level") << QStringList{"prog", "level=40"} << "40";
    QTest::newRow("a bare level clears it") << QStringList{"prog", "level=40", "level="} << "";
    QTest::newRow("the last wins") << QStringList{"prog", "level=40", "level=98"} << "98";
    QTest::newRow("case-sensitive") << QStringList{"prog", "LEVEL=40"} << "";
    QTest::newRow("program path not read") << QStringList{"level=40"} << "";
}

void TestEVKIdentity::levelArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, override);
    std::vector<QByteArray> storage;
    std::vector<char*> argv;
    for (const QString& argument : arguments)
        storage.push_back(argument.toLatin1());
    for (QByteArray& bytes : storage)
        argv.push_back(bytes.data());
    QVERIFY(EVKProcessStdArgs(int(argv.size()), argv.data()));
    QCOMPARE(evkLevelOverride, override);
}

void TestEVKIdentity::plainValues()
{
    EVKSetUseAllUsers(false);
    QVERIFY(!EVKGetUseAllUsers());
    EVKSetUseAllUsers(true);
    QVERIFY(EVKGetUseAllUsers());

    EVKSetDatabaseSettingsRecord("vorn_settings");
    QCOMPARE(EVKGetDatabaseSettingsRecord(), QString("vorn_settings"));

    evkSchemaName.clear();
    EVKAddSchemaName("vorn");
    EVKAddSchemaName("vorn");
    QCOMPARE(evkSchemaName, (std::vector<QString>{"vorn", "vorn"}));

    QCOMPARE(EVKGetLocale(), QLocale().bcp47Name());

    // APPDATA is read again while the value stays empty.
    qunsetenv("APPDATA");
    QCOMPARE(EVKGetAppData(), QString());
    qputenv("APPDATA", "/data");
    QCOMPARE(EVKGetAppData(), QString("/data"));
    qputenv("APPDATA", "/other");
    QCOMPARE(EVKGetAppData(), QString("/data"));

    QCOMPARE(EVKGetMainObject1(), nullptr);
    QCOMPARE(_EVKGetMainWindow1(), nullptr);
}

QTEST_GUILESS_MAIN(TestEVKIdentity)
#include "tst_evkidentity.moc"
