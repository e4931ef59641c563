// The plain C client (capiclient.c) against the real daemon: the public headers compile as C,
// and a program with no event loop of its own gets its callbacks, then closes and exits cleanly.

#include "daemonprocess.h"
#include "librarytarget.h"

#include <QProcess>
#include <QtTest>

#include <memory>

class TestCApi : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void plainCProgram();

private:
    std::unique_ptr<DaemonProcess> theDaemon;
};

void TestCApi::initTestCase()
{
    theDaemon.reset(new DaemonProcess("logerrors=y\n"));
    QVERIFY2(theDaemon->isValid(), qPrintable(theDaemon->error()));
    QVERIFY(LibraryTarget::prepare(*theDaemon));
    QVERIFY(theDaemon->start());
}

void TestCApi::cleanupTestCase()
{
    if (theDaemon)
        QVERIFY(theDaemon->stop());
}

void TestCApi::plainCProgram()
{
    QProcess client;
    client.setProcessEnvironment(LibraryTarget::environment(*theDaemon));
    client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    client.start(QString::fromLocal8Bit(qgetenv("VORN_BUILD_DIR")) + "/tests/api/capiclient", QStringList());
    QVERIFY(client.waitForFinished(30000));
    const QStringList lines = QString::fromUtf8(client.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    for (const QString& line : lines)
        QVERIFY2(line.endsWith(" ok"), qPrintable(line));
    QVERIFY(lines.size() >= 10);
    QCOMPARE(client.exitStatus(), QProcess::NormalExit);
    QCOMPARE(client.exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestCApi)
#include "tst_libcapi.moc"
