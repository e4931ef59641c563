// The Debian package made by "cpack -G DEB" from this build: it holds every program the code
// starts by path at its place under the configured prefix (the root of an installed suite
// without VORN_ROOT), the service unit, autostart and menu entries where systemd and the desktop
// read them, the scripts that enable the service and stop it, and dependencies found by shlibdeps.
#include "installedtree.h"

#include "console/agentlauncher.h"
#include "platform/pathmapper.h"
#include "tools/uninstall/uninstallsteps.h"

#include <QtTest>

class TestInstallPackage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void programsLieUnderTheConfiguredRoot();
    void theSystemFindsTheServiceAndTheEntries();
    void theScriptsEnableAndStopTheService();

private:
    QByteArray run(const QString& program, const QStringList& arguments);

    QTemporaryDir theFolder;
    QString thePackage;
    QStringList theContents;    // paths as "./opt/vorn/..."
    QMap<QString, QString> theLinks; // link path -> target
};

QByteArray TestInstallPackage::run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setWorkingDirectory(theFolder.path());
    process.start(program, arguments);
    if (!process.waitForFinished(25000) || process.exitCode() != 0) {
        qWarning("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
        return QByteArray();
    }
    return process.readAllStandardOutput();
}

void TestInstallPackage::initTestCase()
{
    QVERIFY(theFolder.isValid());
    QProcess cpack;
    cpack.setWorkingDirectory(theFolder.path());
    cpack.setProcessChannelMode(QProcess::MergedChannels);
    cpack.start(VORN_CPACK_COMMAND, {"-G", "DEB", "--config", InstalledTree::buildDir() + "/CPackConfig.cmake", "-B",
                                     theFolder.path()});
    // Bounds a hang only: a sanitized build's programs take cpack's strip and shlibdeps a while.
    QVERIFY(cpack.waitForFinished(150000));
    const QByteArray said = cpack.readAll();
    QVERIFY2(cpack.exitCode() == 0, said.constData());
    const QStringList packages = QDir(theFolder.path()).entryList({"vorn_*.deb"});
    QCOMPARE(packages.size(), 1);
    thePackage = theFolder.filePath(packages.first());

    // "-rwxr-xr-x root/root 1234 2026-01-01 00:00 ./path[ -> target]"
    for (const QString& line : QString::fromUtf8(run("dpkg-deb", {"-c", thePackage})).split('\n', Qt::SkipEmptyParts)) {
        const QString entry = line.section(' ', 5, -1, QString::SectionSkipEmpty);
        const QString path = entry.section(" -> ", 0, 0);
        theContents << path;
        if (line.startsWith('l'))
            theLinks.insert(path, entry.section(" -> ", 1));
    }
    QVERIFY(theContents.size() > 40);
}

void TestInstallPackage::programsLieUnderTheConfiguredRoot()
{
    // Without VORN_ROOT the code's paths are those of the installed package.
    qunsetenv("VORN_ROOT");
    QStringList programs;
    for (const char* tool : {AgentLauncher::kCalibrate, AgentLauncher::kTest, AgentLauncher::kAnnotate})
        programs << AgentLauncher::toolProgram(AgentLauncher::appsFolder(), QString::fromLatin1(tool));
    for (int progress = 0; progress <= 90; progress += 10) {
        for (const UninstallCommand& command : uninstallStep(progress)) {
            if (command.program.contains('/') && !command.program.contains("vornprocesses")
                && !command.program.contains("Skylin"))
                programs << PathMapper::map(command.program);
        }
    }
    QCOMPARE(programs.size(), 6);
    const QString root = PathMapper::installRoot();
    for (const QString& program : programs) {
        QVERIFY2(program.startsWith(root + '/'), qPrintable(program));
        QVERIFY2(theContents.contains('.' + program), qPrintable(program));
    }
    for (const char* path : {"/Library/Application Support/VORN/vorn", "/Library/Application Support/VORN/recover.sh",
                             "/Library/Application Support/VORN/package", "/usr/local/lib/libvornapi.so.1"})
        QVERIFY2(theContents.contains('.' + root + path), path);
    QVERIFY(qgetenv("VORN_ROOT").isEmpty());
    qputenv("VORN_ROOT", "/");
}

void TestInstallPackage::theSystemFindsTheServiceAndTheEntries()
{
    const QString root = PathMapper::installRoot();
    // systemd reads its own folder: a file there, naming the daemon under the root.
    QVERIFY(theContents.contains("./lib/systemd/system/vorn.service"));
    QVERIFY(!theLinks.contains("./lib/systemd/system/vorn.service"));
    const QString tree = theFolder.filePath("tree");
    run("dpkg-deb", {"-x", thePackage, tree});
    const QString unit = tree + "/lib/systemd/system/vorn.service";
    QCOMPARE(InstalledTree::programOf(InstalledTree::valueOf(unit, "ExecStart")),
             root + "/Library/Application Support/VORN/vorn");
    QCOMPARE(InstalledTree::valueOf(unit, "Environment"), "\"VORN_ROOT=" + root + "\"");
    // The package's root is the one the programs know, so the entries need no VORN_ROOT.
    QCOMPARE(InstalledTree::valueOf(tree + root + "/usr/share/applications/vorn-test.desktop", "Exec"),
             "\"" + root + "/Applications/Utilities/VORN Test.app/Contents/MacOS/VORN Test\"");
    // The login items the suite's code manages under its root are the desktop's own.
    QCOMPARE(theLinks.value('.' + root + "/etc/xdg/autostart"), QString("/etc/xdg/autostart"));
    for (const char* entry : {"./etc/xdg/autostart/vorn-daemon.desktop", "./etc/xdg/autostart/vorn-gestures.desktop"})
        QVERIFY2(theContents.contains(entry) && !theLinks.contains(entry), entry);
    QVERIFY(InstalledTree::valueOf(tree + "/etc/xdg/autostart/vorn-daemon.desktop", "Exec").startsWith("\"" + root + '/'));
    // The other folders of the desktop link to the files under the root.
    const QStringList linked{"./usr/share/applications/vorn-test.desktop", "./usr/share/applications/vorn-calibrate.desktop",
                             "./usr/share/applications/vorn-annotate.desktop", "./usr/share/applications/vorn-status.desktop",
                             "./usr/share/applications/vorn-settings.desktop", "./usr/bin/vornutils",
                             "./usr/share/man/man8/vorn.8", "./usr/share/man/man1/vornutils.1",
                             "./usr/share/icons/hicolor/128x128/apps/vorn-daemon.png"};
    for (const QString& link : linked) {
        QVERIFY2(theLinks.contains(link), qPrintable(link));
        const QString target = theLinks.value(link);
        QVERIFY2(target.startsWith(root + '/') && theContents.contains('.' + target), qPrintable(link + " -> " + target));
    }
}

void TestInstallPackage::theScriptsEnableAndStopTheService()
{
    const QString control = theFolder.filePath("control");
    run("dpkg-deb", {"--control", thePackage, control});
    auto text = [&](const char* name) {
        QFile file(control + '/' + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    QVERIFY(text("postinst").contains("enable vorn.service"));
    QVERIFY(text("postinst").contains("systemctl restart vorn.service"));
    QVERIFY(text("prerm").contains("systemctl stop vorn.service"));
    QVERIFY(text("postrm").contains("disable vorn.service"));
    QVERIFY(QFileInfo(control + "/postinst").isExecutable());
    // shlibdeps named the libraries the programs link, and the SQLite driver is named by hand.
    const QByteArray fields = text("control");
    QVERIFY2(fields.contains("libqt5core5a") && fields.contains("libusb-1.0-0") && fields.contains("libqt5sql5-sqlite"),
             fields.constData());
}

QTEST_GUILESS_MAIN(TestInstallPackage)
#include "tst_installpackage.moc"
