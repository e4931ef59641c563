#include "platformfakes.h"
#include "scopedenvironment.h"
#include "testhooks.h"

#include "evk/client/evkpixmaps.h"
#include "evk/evkcommon/evkplatform.h"

#include <QHostInfo>
#include <QtTest>

class TestEVKPlatform : public QObject
{
    Q_OBJECT
private slots:
    void init() { TestHooks::reset(); }

    void expandsEnvironmentReferences_data();
    void expandsEnvironmentReferences();
    void expansionFollowsEnvironmentOrder();
    void userNames();
    void computerKey();
    void platformUuidBuffer();
    void yoxProcessCheck();
    void fixedAnswers();
};

void TestEVKPlatform::expandsEnvironmentReferences_data()
{
    QTest::addColumn<QByteArray>("temp");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expanded");
    QTest::newRow("known name") << QByteArray() << "%HOME%/x" << "/Users/a/x";
    QTest::newRow("case-sensitive") << QByteArray() << "%home%/x" << "%home%/x";
    QTest::newRow("unknown name stays") << QByteArray() << "%VORN_NOT_SET%/x" << "%VORN_NOT_SET%/x";
    QTest::newRow("TEMP unset") << QByteArray() << "%TEMP%/f" << "/tmp/f";
    QTest::newRow("temp unset") << QByteArray() << "%temp%/f" << "/tmp/f";
    QTest::newRow("Temp is no temp folder") << QByteArray() << "%Temp%/f" << "%Temp%/f";
    QTest::newRow("TEMP set wins") << QByteArray("/var/t") << "%TEMP%/f" << "/var/t/f";
    QTest::newRow("several references") << QByteArray() << "%HOME%:%HOME%" << "/Users/a:/Users/a";
    QTest::newRow("lone percent") << QByteArray() << "100% %HOME" << "100% %HOME";
}

void TestEVKPlatform::expandsEnvironmentReferences()
{
    QFETCH(QByteArray, temp);
    QFETCH(QString, text);
    QFETCH(QString, expanded);
    ScopedEnvironment home("HOME", "/Users/a");
    ScopedEnvironment tempVar("TEMP", temp.isNull() ? nullptr : temp.constData());
    ScopedEnvironment lower("temp", nullptr);
    ScopedEnvironment notSet("VORN_NOT_SET", nullptr);
    QCOMPARE(EVKExpandEnvironmentStrings(text), expanded);
}

void TestEVKPlatform::expansionFollowsEnvironmentOrder()
{
    // New variables go to the end of the environment, so A is replaced before B.
    ScopedEnvironment a("VORNTEST_A", "[%VORNTEST_B%]");
    ScopedEnvironment b("VORNTEST_B", "b");
    QCOMPARE(EVKExpandEnvironmentStrings("%VORNTEST_A%"), QString("[b]"));
}

void TestEVKPlatform::userNames()
{
    {
        ScopedEnvironment logname("LOGNAME", "a");
        QCOMPARE(EVKGetUserName(), QString("a"));
        QCOMPARE(EVKGetUserSamCompatibleName(), QString("OSX\\a"));
    }
    ScopedEnvironment logname("LOGNAME", nullptr);
    QCOMPARE(EVKGetUserName(), QString("%LOGNAME%"));
    QCOMPARE(EVKGetUserSamCompatibleName(), QString("OSX\\%LOGNAME%"));
}

void TestEVKPlatform::computerKey()
{
    FakeMachineId machine;
    ScopedPlatformFake<MachineId> guard(&machine);
    const QString host = QHostInfo::localHostName();

    machine.id = "4c4c4544004b4d1080";
    QCOMPARE(GetComputerKey(), QString("4c4c4544004b4d1080"));
    machine.id = QString(600, 'k');
    QCOMPARE(GetComputerKey(), QString(511, 'k'));
    machine.id.clear();
    QCOMPARE(GetComputerKey(), host);

    TestHooks::useExtendedComputerKey = false;
    machine.id = "4c4c4544004b4d1080";
    QCOMPARE(GetComputerKey(), host);
}

void TestEVKPlatform::platformUuidBuffer()
{
    FakeMachineId machine;
    ScopedPlatformFake<MachineId> guard(&machine);
    machine.id = "abcdef";
    char buffer[8];
    get_platform_uuid(buffer, 4);
    QCOMPARE(QByteArray(buffer), QByteArray("abc"));
    get_platform_uuid(buffer, 1);
    QCOMPARE(QByteArray(buffer), QByteArray());
    get_platform_uuid(buffer, sizeof buffer);
    QCOMPARE(QByteArray(buffer), QByteArray("abcdef"));
}

void TestEVKPlatform::yoxProcessCheck()
{
    FakeProcessTable processes;
    ScopedPlatformFake<ProcessTable> guard(&processes);
    processes.table = {{1, "init", "/sbin/init"}, {1234, "yox", "/usr/bin/yox -d"}};
    QVERIFY(IsYOXRunningWithPID(1234));
    QVERIFY(IsYOXRunningWithPID(12)); // the id is matched as a substring
    QVERIFY(!IsYOXRunningWithPID(99));

    processes.table = {{1234, "other", "/usr/bin/other"}};
    QVERIFY(!IsYOXRunningWithPID(1234));
}

void TestEVKPlatform::fixedAnswers()
{
    QVERIFY(!IsWindows64Bit());
    QVERIFY(!EVKIsXPRunning());
    QVERIFY(EVKAssociatedIconAsPixmap("/Applications/VORN Test.app").isNull());
}

QTEST_GUILESS_MAIN(TestEVKPlatform)
#include "tst_evkplatform.moc"
