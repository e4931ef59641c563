#include "daemonfixture.h"
#include "daemonprocess.h"
#include "probeclient.h"
#include "vornbootstrap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {
const QStringList kDaemonTables = {"vorn_connection", "vorn_controller", "vorn_history", "vorn_setting"};

bool containsAll(const QStringList& list, const QStringList& wanted)
{
    for (const QString& item : wanted) {
        if (!list.contains(item))
            return false;
    }
    return true;
}

QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QStringList autoloadRows(const DaemonProcess& daemon)
{
    return sqlOnFile(daemon.databaseFile(), {"select value || '/' || id_vorn_controller || '/' || is_int from vorn_setting "
                                             "where name = 'autoload_settings.done'"});
}

// The local addresses (as /proc/net/tcp* print them) of the sockets listening on the port.
QStringList listeningAddresses(quint16 port)
{
    QStringList addresses;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile file(table);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        file.readLine();
        while (!file.atEnd()) {
            const QStringList fields = QString::fromLatin1(file.readLine()).simplified().split(' ');
            const QString local = fields.value(1);
            if (fields.value(3) == "0A" && local.section(':', 1).toUInt(nullptr, 16) == port)
                addresses << local.section(':', 0, 0);
        }
    }
    return addresses;
}

QString settingValue(const DaemonProcess& daemon, const QString& name)
{
    return sqlOnFile(daemon.databaseFile(), {"select value from vorn_setting where name = '" + name + "'"}).value(0);
}
}

class TestDaemonStart : public QObject
{
    Q_OBJECT
private slots:
    void dbInitOnlyCreatesTheDatabase();
    void bootstrapDeletesTheDatabase();
    void bootstrapEndsTheScan();
    void normalStartCreatesAMissingDatabase();
    void testDbUpdateRunsNewScripts();
    void failedUpdateDoesNotStartTheService();
    void missingBootstrapLeavesNoDatabase_data();
    void missingBootstrapLeavesNoDatabase();
    void databaseWithoutSchemaIsInitialised();
    void failedStartEndsWithStatusOne();
    void aTakenPortEndsWithStatusOne();
    void blowfishRoundTrip();
    void logsByItselfOnlyWithoutLogOptions();
    void interruptStopsCleanly_data();
    void interruptStopsCleanly();
    void listensOnLoopbackOnly();
    void autoloadAppliesOnce();
    void autoloadRefusals_data();
    void autoloadRefusals();
};

void TestDaemonStart::dbInitOnlyCreatesTheDatabase()
{
    DaemonProcess daemon;
    QVERIFY2(daemon.isValid(), qPrintable(daemon.error()));
    QCOMPARE(daemon.run({"-dbinitonly"}), 0);
    QVERIFY(containsAll(sqlite3Tables(daemon.databaseFile()), kDaemonTables));

    // Run again over an existing database: the update runs, nothing is added twice.
    const QStringList rows = sqlOnFile(daemon.databaseFile(), {"select count(*) from vorn_setting"});
    QCOMPARE(daemon.run({"-dbinitonly"}), 0);
    QCOMPARE(sqlOnFile(daemon.databaseFile(), {"select count(*) from vorn_setting"}), rows);
}

void TestDaemonStart::bootstrapDeletesTheDatabase()
{
    DaemonProcess daemon;
    QCOMPARE(daemon.run({"-dbinitonly"}), 0);
    QVERIFY(QFile::exists(daemon.databaseFile()));
    QCOMPARE(daemon.run({"-bootstrap"}), 0);
    QVERIFY(!QFile::exists(daemon.databaseFile()));
    // Without a file there is nothing to delete, and still success.
    QCOMPARE(daemon.run({"-bootstrap"}), 0);
    QVERIFY(!QFile::exists(daemon.databaseFile()));
}

void TestDaemonStart::bootstrapEndsTheScan()
{
    DaemonProcess daemon;
    QCOMPARE(daemon.run({"-dbinitonly", "-bootstrap"}), 0);
    QVERIFY(!QFile::exists(daemon.databaseFile()));
}

void TestDaemonStart::normalStartCreatesAMissingDatabase()
{
    DaemonProcess daemon;
    QVERIFY(daemon.start());
    QVERIFY(containsAll(sqlite3Tables(daemon.databaseFile()), kDaemonTables));
    QVERIFY(daemon.stop());
}

void TestDaemonStart::testDbUpdateRunsNewScripts()
{
    DaemonProcess daemon;
    QCOMPARE(daemon.run({"-dbinitonly"}), 0);
    const QString script = daemon.root() + "/Library/Application Support/VORN/bootstrap/dbms/vorn/004_later.sqlite";
    QVERIFY(writeText(script, "create table later_table (id INTEGER)\n/*sep*/\n"));

    // An existing database is left alone by an ordinary start...
    QVERIFY(daemon.start());
    QVERIFY(daemon.stop());
    QVERIFY(!sqlite3Tables(daemon.databaseFile()).contains("later_table"));
    // ...and brought up to date first with testdbupdate, after which the service runs.
    QVERIFY(daemon.start({"testdbupdate"}));
    QVERIFY(sqlite3Tables(daemon.databaseFile()).contains("later_table"));
    QVERIFY(daemon.stop());
}

void TestDaemonStart::failedUpdateDoesNotStartTheService()
{
    DaemonProcess daemon;
    const QString script = daemon.root() + "/Library/Application Support/VORN/bootstrap/dbms/vorn/004_broken.sqlite";
    QVERIFY(writeText(script, "create tabel nonsense\n/*sep*/\n"));
    QVERIFY(!daemon.start({}, 5000));
    QVERIFY(daemon.process().state() == QProcess::NotRunning || daemon.process().waitForFinished(5000));
    QVERIFY(daemon.process().exitCode() != 0);
    QVERIFY(readText(daemon.logFile()).contains("Failed updating database"));
}

void TestDaemonStart::missingBootstrapLeavesNoDatabase_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("missing"); // below the bootstrap folder; empty: the folder itself

    QTest::newRow("service, no bootstrap folder") << QStringList{"-e"} << QString();
    QTest::newRow("dbinitonly, no bootstrap folder") << QStringList{"-dbinitonly"} << QString();
    QTest::newRow("service, no daemon scripts") << QStringList{"-e"} << QString("/dbms/vorn");
    QTest::newRow("dbinitonly, no framework scripts") << QStringList{"-dbinitonly"} << QString("/dbms/evk");
}

// One line naming the folder, status 1, no database; once the bootstrap is laid the next start
// serves, since nothing of the failed one was left behind.
void TestDaemonStart::missingBootstrapLeavesNoDatabase()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, missing);
    DaemonProcess daemon;
    QVERIFY2(daemon.isValid(), qPrintable(daemon.error()));
    const QString folder = VornBootstrap::folder(daemon.root()) + missing;
    QVERIFY(QDir(folder).removeRecursively());

    for (int attempt = 0; attempt < 2; ++attempt) {
        QByteArray output;
        QCOMPARE(daemon.run(arguments, 15000, &output), 1);
        QVERIFY2(output.contains("Bootstrap folder missing or unreadable: " + QFile::encodeName(folder)), output.constData());
        QVERIFY2(!output.contains("terminate called"), output.constData());
        QVERIFY(!QFile::exists(daemon.databaseFile()));
    }
    QVERIFY(readText(daemon.logFile()).contains("Failed updating database"));

    QVERIFY(VornBootstrap::lay(daemon.root()));
    QVERIFY(daemon.start());
    ProbeClient client;
    QVERIFY(client.start(daemon.port()));
    QVERIFY(client.call("getdriverversion").ok);
    QVERIFY(containsAll(sqlite3Tables(daemon.databaseFile()), kDaemonTables));
    QVERIFY(daemon.stop());
}

// An older build left a file with only the schema bookkeeping and no record in it.
void TestDaemonStart::databaseWithoutSchemaIsInitialised()
{
    DaemonProcess daemon;
    QVERIFY(QDir().mkpath(daemon.dataStore() + "/db"));
    sqlOnFile(daemon.databaseFile(), {"create table evk_schema_control (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                                      "entry VARCHAR(30) NOT NULL, timestamp DATETIME NOT NULL)"});
    QVERIFY(daemon.start());
    ProbeClient client;
    QVERIFY(client.start(daemon.port()));
    QVERIFY(client.call("getsetting", {"name=number_of_controllers", "is_device=n", "id=0"}).ok);
    QVERIFY(daemon.stop());
    QVERIFY(containsAll(sqlite3Tables(daemon.databaseFile()), kDaemonTables));
}

// The main object's first query fails on a database that lost its settings table: the service
// ends with one line and status 1 instead of an abort.
void TestDaemonStart::failedStartEndsWithStatusOne()
{
    DaemonProcess daemon;
    QCOMPARE(daemon.run({"-dbinitonly"}), 0);
    sqlOnFile(daemon.databaseFile(), {"drop table vorn_setting"});
    QByteArray output;
    QCOMPARE(daemon.run({"-e"}, 15000, &output), 1);
    QVERIFY2(output.contains("The service could not start: "), output.constData());
    QVERIFY2(!output.contains("terminate called"), output.constData());
    QVERIFY(readText(daemon.logFile()).contains("The service could not start"));
}

// Another program holds the port: the daemon says which port, on standard error and in its log,
// and ends with status 1 instead of running on without listening anywhere.
void TestDaemonStart::aTakenPortEndsWithStatusOne()
{
    DaemonProcess daemon;
    QTcpServer holder;
    QVERIFY(holder.listen(QHostAddress::LocalHost, daemon.port()));
    QByteArray output;
    QCOMPARE(daemon.run({"-e"}, 15000, &output), 1);
    const QByteArray expected = "Port " + QByteArray::number(daemon.port()) + " is taken";
    QVERIFY2(output.contains(expected), output.constData());
    QVERIFY2(!output.contains("terminate called"), output.constData());
    QVERIFY(readText(daemon.logFile()).contains(QString::fromLatin1(expected)));
}

void TestDaemonStart::blowfishRoundTrip()
{
    DaemonProcess daemon;
    const QString plain = daemon.root() + "/plain.txt";
    const QString secret = daemon.root() + "/secret.bin";
    const QString back = daemon.root() + "/back.txt";
    QVERIFY(writeText(plain, "settings worth keeping\n"));
    QCOMPARE(daemon.run({"-blowfish", "encrypt", "pw", plain, secret}), 0);
    QVERIFY(QFileInfo(secret).size() > 0);
    QVERIFY(readText(secret) != readText(plain));
    QCOMPARE(daemon.run({"-blowfish", "decrypt", "pw", secret, back}), 0);
    QCOMPARE(readText(back), readText(plain));
    // No service ran and no database was made.
    QVERIFY(!QFile::exists(daemon.databaseFile()));
}

void TestDaemonStart::logsByItselfOnlyWithoutLogOptions()
{
    {
        DaemonProcess daemon;
        QVERIFY(daemon.start());
        QVERIFY(daemon.stop());
        const QString log = readText(daemon.logFile());
        QVERIFY(log.contains("TRC: "));
        QVERIFY(log.contains("DBG: "));
    }
    {
        DaemonProcess daemon("logerrors=y\n");
        QVERIFY(daemon.start());
        QVERIFY(daemon.stop());
        const QString log = readText(daemon.logFile());
        QVERIFY(!log.contains("TRC: "));
        QVERIFY(!log.contains("DBG: "));
    }
}

void TestDaemonStart::interruptStopsCleanly_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGTERM") << int(SIGTERM);
}

// A clean stop is status 0, so a service manager sees it as clean.
void TestDaemonStart::interruptStopsCleanly()
{
    QFETCH(int, signalNumber);
    DaemonProcess daemon;
    QVERIFY(daemon.start());
    ProbeClient client;
    QVERIFY(client.start(daemon.port()));
    QVERIFY(client.call("getdriverversion").ok);
    QVERIFY(daemon.stop(10000, signalNumber));
    QCOMPARE(daemon.process().exitCode(), 0);
    QVERIFY(readText(daemon.logFile()).contains(QString("Stopping on signal %1").arg(signalNumber)));
    QVERIFY(daemon.process().readAll().indexOf("QThread: Destroyed") < 0);
}

void TestDaemonStart::listensOnLoopbackOnly()
{
    // The framework's remote-client switch would listen on every address.
    DaemonProcess daemon("toip.client=1\n");
    QVERIFY(daemon.start());
    QCOMPARE(listeningAddresses(daemon.port()), QStringList{"0100007F"});
    QVERIFY(daemon.stop());
}

void TestDaemonStart::autoloadAppliesOnce()
{
    DaemonProcess daemon;
    QCOMPARE(daemon.run({"-dbinitonly"}), 0);
    const QString file = daemon.root() + "/autoload.sql";
    // Blank lines between the statements; a lone line break between separators is skipped.
    QVERIFY(writeText(file, "insert into vorn_setting (name,value,id_vorn_controller,is_int) values ('t.loaded', 'yes', 0, 0); /*sep*/\n\n"
                            "/*sep*/\n/*sep*/\n"
                            "insert into vorn_setting (name,value,id_vorn_controller,is_int) values ('autoload_settings.done', '7', 0, 1); /*sep*/\n"));
    sqlOnFile(daemon.databaseFile(), {"insert into vorn_setting (name,value,id_vorn_controller) values ('autoload_settings.done', '0', 0)",
                                      "update vorn_setting set value = '" + file + "' where name = 'autoload_settings.path'"});
    QVERIFY(daemon.start());
    QVERIFY(daemon.stop());
    QCOMPARE(sqlOnFile(daemon.databaseFile(), {"select count(*) from vorn_setting where name = 't.loaded'"}), QStringList{"1"});
    QCOMPARE(autoloadRows(daemon), QStringList{"1/0/1"});

    // Applied once per database: a later start leaves the file alone.
    QVERIFY(writeText(file, "insert into vorn_setting (name,value,id_vorn_controller,is_int) values ('t.second', 'yes', 0, 0); /*sep*/\n"));
    QVERIFY(daemon.start());
    QVERIFY(daemon.stop());
    QCOMPARE(sqlOnFile(daemon.databaseFile(), {"select count(*) from vorn_setting where name = 't.second'"}), QStringList{"0"});
}

void TestDaemonStart::autoloadRefusals_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("link");
    QTest::addColumn<uint>("owner");

    const QByteArray good = "insert into vorn_setting (name,value,id_vorn_controller,is_int) values ('t.loaded', 'yes', 0, 0); /*sep*/\n";
    QTest::newRow("writable by others") << good << 0666 << false << 0u;
    QTest::newRow("writable by the group") << good << 0664 << false << 0u;
    QTest::newRow("owned by another user") << good << 0644 << false << 65534u;
    QTest::newRow("a symbolic link") << good << 0644 << true << 0u;
    QTest::newRow("another statement")
        << good + "update vorn_setting set value = 'x' where name = 'number_of_controllers'; /*sep*/\n" << 0644 << false << 0u;
    QTest::newRow("an attach") << good + "attach database '/tmp/other.db' as other; /*sep*/\n" << 0644 << false << 0u;
    QTest::newRow("a failing statement")
        << good + "insert into vorn_setting (id,name) values ('1','duplicate id'); /*sep*/\n" << 0644 << false << 0u;
}

void TestDaemonStart::autoloadRefusals()
{
    QFETCH(QByteArray, contents);
    QFETCH(int, mode);
    QFETCH(bool, link);
    QFETCH(uint, owner);
    if (geteuid() != 0)
        QSKIP("needs root to own the file");

    DaemonProcess daemon;
    QCOMPARE(daemon.run({"-dbinitonly"}), 0);
    const QString real = daemon.root() + "/autoload-real.sql";
    const QString file = link ? daemon.root() + "/autoload.sql" : real;
    QVERIFY(writeText(real, contents, mode));
    QVERIFY(::chown(QFile::encodeName(real).constData(), owner, owner) == 0);
    if (link)
        QVERIFY(QFile::link(real, file));
    sqlOnFile(daemon.databaseFile(), {"update vorn_setting set value = '" + file + "' where name = 'autoload_settings.path'"});

    QVERIFY(daemon.start());
    QVERIFY(daemon.stop());
    QCOMPARE(settingValue(daemon, "t.loaded"), QString());
    QCOMPARE(settingValue(daemon, "number_of_controllers"), QString("2"));
    QVERIFY(autoloadRows(daemon).isEmpty());
}

QTEST_GUILESS_MAIN(TestDaemonStart)
#include "tst_daemonstart.moc"
