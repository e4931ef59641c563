// The daemon and the utility started with one root meet on one port, whichever key its vorn.ini
// names the port under: the root laid as scripts/run.sh lays it (its ini written by
// scripts/lay-ini.sh), a root whose ini kept the clients' port of an earlier set-up, and one
// whose user named only the clients' key.

#include "utilstest.h"

#include <QFile>

using namespace utilstest;

namespace {
bool WriteIni(const DaemonProcess& daemon, const QByteArray& text)
{
    QFile ini(daemon.iniFile());
    return ini.open(QIODevice::WriteOnly | QIODevice::Truncate) && ini.write(text) == text.size();
}

// scripts/lay-ini.sh on the root's ini, with the port as VORN_PORT gives it to scripts/run.sh.
bool LayIni(const DaemonProcess& daemon, quint16 port)
{
    QProcess script;
    script.setProcessChannelMode(QProcess::ForwardedChannels);
    script.start(QStringLiteral("bash"), {QString::fromLocal8Bit(qgetenv("VORN_SOURCE_DIR")) + "/scripts/lay-ini.sh",
                                          daemon.iniFile(), QString::number(port)});
    return script.waitForFinished(10000) && script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0;
}

QByteArray IniText(const DaemonProcess& daemon)
{
    QFile ini(daemon.iniFile());
    return ini.open(QIODevice::ReadOnly) ? ini.readAll() : QByteArray();
}
}

class TestUtilsPort : public QObject
{
    Q_OBJECT
private slots:
    void oneRootOnePort_data();
    void oneRootOnePort();
    void layIniRefusesAPortThatIsNone();
};

void TestUtilsPort::oneRootOnePort_data()
{
    QTest::addColumn<QByteArray>("ini");  // before; %1: a port nothing listens on
    QTest::addColumn<bool>("laid");       // scripts/lay-ini.sh with the daemon's port
    QTest::addColumn<QByteArray>("after"); // %1 as above, %2: the daemon's port

    QTest::newRow("a new root") << QByteArray() << true << QByteArray("[vorn]\nlisteningport=%2\n");
    QTest::newRow("the clients' port of an earlier set-up")
        << QByteArray("[server]\nport=%1\nhost=127.0.0.1\n\n[vorn]\nlisteningport=%1\nlogerrors=y\n") << true
        << QByteArray("[server]\nport=%2\nhost=127.0.0.1\n\n[vorn]\nlisteningport=%2\nlogerrors=y\n");
    QTest::newRow("the clients' key alone") << QByteArray("[server]\nport=%2\n") << false
                                            << QByteArray("[server]\nport=%2\n");
}

void TestUtilsPort::oneRootOnePort()
{
    QFETCH(QByteArray, ini);
    QFETCH(bool, laid);
    QFETCH(QByteArray, after);
    DaemonProcess daemon;
    QVERIFY2(daemon.isValid(), qPrintable(daemon.error()));
    const QByteArray stale = QByteArray::number(DaemonProcess::freePort());
    const QByteArray port = QByteArray::number(daemon.port());
    if (ini.isEmpty())
        QVERIFY(QFile::remove(daemon.iniFile()));
    else
        QVERIFY(WriteIni(daemon, QByteArray(ini).replace("%1", stale).replace("%2", port)));
    if (laid)
        QVERIFY(LayIni(daemon, daemon.port()));
    QCOMPARE(IniText(daemon), QByteArray(after).replace("%1", stale).replace("%2", port));

    QCOMPARE(daemon.run({"-dbinitonly"}), 0);
    QVERIFY(daemon.start());
    const Run result = run(daemon, {"version"});
    QCOMPARE(result.err, QByteArray());
    QVERIFY2(result.out.startsWith("06.00.463."), result.out.constData());
    QCOMPARE(result.status, 0);
    QVERIFY(daemon.stop());
}

void TestUtilsPort::layIniRefusesAPortThatIsNone()
{
    DaemonProcess daemon;
    QVERIFY(daemon.isValid());
    const QByteArray before = IniText(daemon);
    QProcess script;
    script.start(QStringLiteral("bash"), {QString::fromLocal8Bit(qgetenv("VORN_SOURCE_DIR")) + "/scripts/lay-ini.sh",
                                          daemon.iniFile(), QStringLiteral("41x6")});
    QVERIFY(script.waitForFinished(10000));
    QCOMPARE(script.exitCode(), 2);
    QVERIFY(script.readAllStandardError().contains("the port must be a number from 1 to 65535, not \"41x6\""));
    QCOMPARE(IniText(daemon), before);
}

QTEST_GUILESS_MAIN(TestUtilsPort)
#include "tst_utilsport.moc"
