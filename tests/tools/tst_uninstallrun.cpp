#include "toolfixtures.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// The uninstaller as a program: a silent run under a test root.
class TestUninstallRun : public QObject
{
    Q_OBJECT
private slots:
    void silentRunRemovesExactlyTheSuite();
};

namespace {
// Every path the uninstaller removes, as folders ("/" at the end) or files.
const QStringList kSuite{
    "/Applications/Utilities/VORN Calibrate.app/",
    "/Applications/Utilities/VORN Test.app/",
    "/Applications/Utilities/VORN Console.app/",
    "/Applications/Utilities/VORN Uninstall.app/",
    "/usr/local/bin/vornutils",
    "/Applications/Utilities/VORN Annotate.app/",
    "/Applications/Utilities/VORN Gestures.app/",
    "/Applications/Utilities/Skylin Multi-touch.app/",
    "/Applications/Utilities/VORN TUIO.app/",
    "/Library/PreferencePanes/Skylin.prefpane/",
    "/usr/local/bin/vornprocesses",
    "/Library/LaunchDaemons/com.brellin.vorn.plist",
    "/Library/LaunchAgents/com.brellin.vorndaemon.plist",
    "/Library/Application Support/VORN/",
    "/Library/Preferences/vorn/",
    "/System/Library/Extensions/hxvornmxhid.kext/",
    "/System/Library/Extensions/vorn.kext/",
    "/Library/Extensions/hxvornmxhid.kext/",
    "/Library/Extensions/vorn.kext/",
    "/usr/local/lib/libvornapi.1.dylib",
    "/usr/local/lib/libvornapi.1.0.dylib",
    "/usr/local/lib/libvornapi.1.0.0.dylib",
};

// Neighbours of the suite's paths that must survive.
const QStringList kSentinels{
    "/Applications/Utilities/Terminal.app/Contents/MacOS/Terminal",
    "/Applications/VORN Test.app/Contents/MacOS/VORN Test",
    "/usr/local/bin/vornutils2",
    "/usr/local/lib/libvornapi.2.dylib",
    "/Library/LaunchDaemons/com.other.plist",
    "/Library/Application Support/VORNX/data",
    "/Library/Preferences/vorn.plist",
    "/Library/Extensions/other.kext/Contents/Info.plist",
};
}

void TestUninstallRun::silentRunRemovesExactlyTheSuite()
{
    QTemporaryDir root;
    QTemporaryDir outside;
    QVERIFY(root.isValid() && outside.isValid());
    QCOMPARE(kSuite.size(), 22);
    for (const QString& path : kSuite) {
        const QString file = path.endsWith('/') ? path + "Contents/Resources/item" : path;
        QVERIFY(writeFile(root.path() + file));
    }
    for (const QString& path : kSentinels)
        QVERIFY(writeFile(root.path() + path));
    // A link inside a removed folder to a folder outside the root: removed, its target kept.
    QVERIFY(writeFile(outside.path() + "/shared/keep"));
    QVERIFY(QFile::link(outside.path() + "/shared", root.path() + "/Library/Application Support/VORN/shared"));

    QProcess uninstaller;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("VORN_ROOT", root.path());
    // No display at all: the silent run must not need one.
    environment.remove("QT_QPA_PLATFORM");
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    uninstaller.setProcessEnvironment(environment);
    QSignalSpy finished(&uninstaller, qOverload<int, QProcess::ExitStatus>(&QProcess::finished));
    QElapsedTimer clock;
    clock.start();
    uninstaller.start(UNINSTALL_PATH, {"-s"});
    QVERIFY(uninstaller.waitForStarted());
    QVERIFY(finished.wait(40000));
    const qint64 took = clock.elapsed();

    QCOMPARE(uninstaller.exitStatus(), QProcess::NormalExit);
    QCOMPARE(uninstaller.exitCode(), 0);
    // Eleven ticks of 200 ms, then the Complete page's 10 s. Qt's coarse timers may fire up to
    // 5% early, so only the close delay, less that, is a bound.
    QVERIFY2(took >= 10000 * 95 / 100, qPrintable(QString::number(took)));

    for (const QString& path : kSuite)
        QVERIFY2(!pathExists(root.path() + path), qPrintable(path));
    QStringList left;
    QDirIterator files(root.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext())
        left << files.next().mid(root.path().size());
    left.sort();
    QStringList sentinels = kSentinels;
    sentinels.sort();
    QCOMPARE(left, sentinels);
    QCOMPARE(readFile(outside.path() + "/shared/keep"), QByteArray("x"));
}

QTEST_GUILESS_MAIN(TestUninstallRun)
#include "tst_uninstallrun.moc"
