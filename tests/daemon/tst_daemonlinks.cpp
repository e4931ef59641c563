// The root daemon loads no GUI or X library: ldd lists what the loader would map for it.

#include "daemonprocess.h"

#include <QProcess>
#include <QtTest>

class TestDaemonLinks : public QObject
{
    Q_OBJECT
private slots:
    void loadsNoGuiLibrary();
};

void TestDaemonLinks::loadsNoGuiLibrary()
{
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {DaemonProcess::program()});
    QVERIFY(ldd.waitForFinished(20000));
    QCOMPARE(ldd.exitCode(), 0);
    const QString libraries = QString::fromLocal8Bit(ldd.readAllStandardOutput());
    // The listing is the daemon's: it does load Qt itself.
    QVERIFY2(libraries.contains(QLatin1String("libQt5Core.so")), qPrintable(libraries));
    for (const char* forbidden : {"libQt5Widgets", "libQt5Gui", "libX11", "libxcb", "libGL"}) {
        const QString found = QStringLiteral("%1 in:\n%2").arg(QLatin1String(forbidden), libraries);
        QVERIFY2(!libraries.contains(QLatin1String(forbidden)), qPrintable(found));
    }
}

QTEST_GUILESS_MAIN(TestDaemonLinks)
#include "tst_daemonlinks.moc"
