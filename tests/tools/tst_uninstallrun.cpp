#include "toolfixtures.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

// The uninstaller as a program: silent runs under test roots, one as installed and one where other
// users could have changed what it runs and removes. Both run at once, each in a process-id space
// of its own, so that the killall it runs as root sees no process of this machine.
class TestUninstallRun : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void silentRunRemovesExactlyTheSuite();
    void silentRunLeavesWhatOthersCouldChange();

private:
    void layHostileRoot();
    void start(QProcess& uninstaller, const QString& root);
    void waitFor(QProcess& uninstaller);

    QTemporaryDir theRoot;
    QTemporaryDir theHostileRoot;
    QTemporaryDir theOutside;
    QProcess theUninstaller;
    QProcess theHostileUninstaller;
    QElapsedTimer theClock;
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

void TestUninstallRun::initTestCase()
{
    if (::geteuid() != 0)
        QSKIP("the uninstaller runs as root");
    QVERIFY(theRoot.isValid() && theHostileRoot.isValid() && theOutside.isValid());
    QCOMPARE(kSuite.size(), 22);
    for (const QString& path : kSuite) {
        const QString file = path.endsWith('/') ? path + "Contents/Resources/item" : path;
        QVERIFY(writeFile(theRoot.path() + file));
    }
    for (const QString& path : kSentinels)
        QVERIFY(writeFile(theRoot.path() + path));
    // The install's list: what it names goes too, and a path outside the root names the one below it.
    QVERIFY(writeFile(theRoot.path() + "/usr/local/share/vorn/extra"));
    QVERIFY(writeFile(theRoot.path() + "/Library/Application Support/VORN/installed-files",
                      "/usr/local/share/vorn/extra\n" + QFile::encodeName(theOutside.path()) + "/shared/keep\n"));
    // A link inside a removed folder to a folder outside the root: removed, its target kept.
    QVERIFY(writeFile(theOutside.path() + "/shared/keep"));
    QVERIFY(QFile::link(theOutside.path() + "/shared", theRoot.path() + "/Library/Application Support/VORN/shared"));
    layHostileRoot();

    theClock.start();
    start(theUninstaller, theRoot.path());
    start(theHostileUninstaller, theHostileRoot.path());
}

// A suite program of root's that notes its arguments, a program another user planted in a folder
// every user may write, and that user's link in place of "Application Support".
void TestUninstallRun::layHostileRoot()
{
    const QString root = theHostileRoot.path();
    const QString outside = theOutside.path();
    const QString vornutils = root + "/usr/local/bin/vornutils";
    QVERIFY(writeFile(vornutils, "#!/bin/sh\necho \"$@\" > '" + QFile::encodeName(outside) + "/vornutils-ran'\n"));
    QVERIFY(setMode(vornutils, 0755));

    const QString planted = root + "/Applications/Utilities/VORN TUIO.app/Contents/MacOS/VORN TUIO";
    QVERIFY(writeFile(planted, "#!/bin/sh\nid -u > '" + QFile::encodeName(outside) + "/planted-ran'\n"));
    QVERIFY(setMode(planted, 0755));
    QVERIFY(setMode(root + "/Applications/Utilities", 0777));
    for (const QString& path : {planted, root + "/Applications/Utilities/VORN TUIO.app"})
        QVERIFY(::chown(QFile::encodeName(path).constData(), 65534, 65534) == 0);

    // The list behind that link names a file of root's that is no part of the suite.
    QVERIFY(writeFile(outside + "/theirs/VORN/keep"));
    QVERIFY(writeFile(outside + "/theirs/VORN/installed-files", "/etc/roots-own\n"));
    QVERIFY(writeFile(root + "/etc/roots-own"));
    QVERIFY(QDir().mkpath(root + "/Library"));
    QVERIFY(setMode(root + "/Library", 0777));
    QVERIFY(QFile::link(outside + "/theirs", root + "/Library/Application Support"));
    for (const QString& path : {root + "/Library/Application Support", outside + "/theirs", outside + "/theirs/VORN",
                                outside + "/theirs/VORN/keep", outside + "/theirs/VORN/installed-files"})
        QVERIFY(::lchown(QFile::encodeName(path).constData(), 65534, 65534) == 0);
}

void TestUninstallRun::start(QProcess& uninstaller, const QString& root)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("VORN_ROOT", root);
    // No display at all: the silent run must not need one.
    environment.remove("QT_QPA_PLATFORM");
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    uninstaller.setProcessEnvironment(environment);
    uninstaller.start("unshare", {"--pid", "--fork", "--mount-proc", "--kill-child", UNINSTALL_PATH, "-s"});
    QVERIFY(uninstaller.waitForStarted());
}

void TestUninstallRun::waitFor(QProcess& uninstaller)
{
    QVERIFY(uninstaller.state() == QProcess::NotRunning || uninstaller.waitForFinished(40000));
    QCOMPARE(uninstaller.exitStatus(), QProcess::NormalExit);
}

void TestUninstallRun::silentRunRemovesExactlyTheSuite()
{
    waitFor(theUninstaller);
    const qint64 took = theClock.elapsed();
    QVERIFY2(theUninstaller.exitCode() == 0, theUninstaller.readAllStandardError().constData());
    // Eleven ticks of 200 ms, then the Complete page's 10 s. Qt's coarse timers may fire up to
    // 5% early, so only the close delay, less that, is a bound.
    QVERIFY2(took >= 10000 * 95 / 100, qPrintable(QString::number(took)));

    for (const QString& path : kSuite)
        QVERIFY2(!pathExists(theRoot.path() + path), qPrintable(path));
    QStringList left;
    QDirIterator files(theRoot.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext())
        left << files.next().mid(theRoot.path().size());
    left.sort();
    QStringList sentinels = kSentinels;
    sentinels.sort();
    QCOMPARE(left, sentinels);
    QCOMPARE(readFile(theOutside.path() + "/shared/keep"), QByteArray("x"));
}

void TestUninstallRun::silentRunLeavesWhatOthersCouldChange()
{
    waitFor(theHostileUninstaller);
    const QByteArray errors = theHostileUninstaller.readAllStandardError();
    const QString root = theHostileRoot.path();
    QCOMPARE(readFile(theOutside.path() + "/vornutils-ran"), QByteArray("unload\n"));
    QVERIFY(!pathExists(theOutside.path() + "/planted-ran"));
    QVERIFY(pathExists(theOutside.path() + "/theirs/VORN/keep"));
    // Something was left, which the status says.
    QVERIFY2(theHostileUninstaller.exitCode() == 1, errors.constData());
    QVERIFY2(errors.contains(QFile::encodeName("not running " + root
                                               + "/Applications/Utilities/VORN TUIO.app/Contents/MacOS/VORN TUIO: ")),
             errors.constData());
    QVERIFY2(errors.contains(QFile::encodeName("could not remove " + root + "/Library/Application Support/VORN: ")),
             errors.constData());
    QVERIFY(pathExists(root + "/etc/roots-own"));
    QVERIFY2(errors.contains(QFile::encodeName("not using the install's list: " + root + "/Library is writable by others; ")),
             errors.constData());
}

QTEST_GUILESS_MAIN(TestUninstallRun)
#include "tst_uninstallrun.moc"
