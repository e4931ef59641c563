// The Debian package made by "cpack -G DEB" from this build: it holds every program the code
// starts by path at its place under the configured prefix (the root of an installed suite
// without VORN_ROOT), the service unit, autostart and menu entries where systemd and the desktop
// read them, the scripts that enable the service and stop it, dependencies found by shlibdeps,
// and man pages as Debian's tools lay them.
#include "builtpackage.h"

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
    void theManPagesAreCompressedAndDated_data();
    void theManPagesAreCompressedAndDated();

private:
    QByteArray controlFile(const QString& name) const { return thePackage.controlFile(name); }
    QString tree() const { return thePackage.tree(); }

    BuiltPackage thePackage;
    QStringList theContents;    // paths as "./opt/vorn/..."
    QMap<QString, QString> theLinks; // link path -> target
};

namespace {
QByteArray readAll(const QString& path)
{
    return BuiltPackage::readAll(path);
}

QByteArray gunzip(const QByteArray& compressed)
{
    return BuiltPackage::output("gzip", {"-dc"}, compressed);
}
}

void TestInstallPackage::initTestCase()
{
    QVERIFY2(thePackage.make(), qPrintable(thePackage.error()));
    theContents = thePackage.contents();
    theLinks = thePackage.links();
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
    const QString tree = this->tree();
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
                             "./usr/share/man/man8/vorn.8.gz", "./usr/share/man/man1/vornutils.1.gz",
                             "./usr/share/icons/hicolor/128x128/apps/vorn-daemon.png"};
    for (const QString& link : linked) {
        QVERIFY2(theLinks.contains(link), qPrintable(link));
        const QString target = theLinks.value(link);
        QVERIFY2(target.startsWith(root + '/') && theContents.contains('.' + target), qPrintable(link + " -> " + target));
    }
}

void TestInstallPackage::theScriptsEnableAndStopTheService()
{
    QVERIFY(controlFile("postinst").contains("enable vorn.service"));
    QVERIFY(controlFile("postinst").contains("systemctl restart vorn.service"));
    QVERIFY(controlFile("prerm").contains("systemctl stop vorn.service"));
    QVERIFY(controlFile("postrm").contains("disable vorn.service"));
    QVERIFY(QFileInfo(thePackage.controlPath("postinst")).isExecutable());
    // shlibdeps named the libraries the programs link, and the SQLite driver is named by hand.
    const QByteArray fields = controlFile("control");
    QVERIFY2(fields.contains("libqt5core5a") && fields.contains("libusb-1.0-0") && fields.contains("libqt5sql5-sqlite"),
             fields.constData());
}

void TestInstallPackage::theManPagesAreCompressedAndDated_data()
{
    QTest::addColumn<QString>("page");
    QTest::newRow("vorn(8)") << "/usr/share/man/man8/vorn.8.gz";
    QTest::newRow("vornutils(1)") << "/usr/share/man/man1/vornutils.1.gz";
}

void TestInstallPackage::theManPagesAreCompressedAndDated()
{
    QFETCH(QString, page);
    const QString root = PathMapper::installRoot();
    QCOMPARE(theLinks.value('.' + page), root + page);
    const QByteArray compressed = readAll(tree() + root + page);
    // gzip -9n, as dh_compress: no file name (flag 0x08) and no time in the header.
    QVERIFY(compressed.size() > 10 && compressed.startsWith("\x1f\x8b\x08"));
    QCOMPARE(compressed.at(3) & 0x08, 0);
    QCOMPARE(compressed.mid(4, 4), QByteArray(4, '\0'));
    const QString text = QString::fromUtf8(gunzip(compressed));
    const QRegularExpression header(R"re(^\.TH "[^"]+" "[0-9]" "([^"]*)")re", QRegularExpression::MultilineOption);
    QVERIFY2(QRegularExpression("^[0-9]{4}-[0-9]{2}-[0-9]{2}$").match(header.match(text).captured(1)).hasMatch(),
             qPrintable(text.left(2000)));
    // The page names what the package installs, not files of a source tree.
    QVERIFY(!text.contains("scripts/") && !text.contains("docs/"));
    QVERIFY(text.contains(root + "/usr/share/doc/vorn/"));
    QVERIFY(theContents.contains('.' + root + "/usr/share/doc/vorn/README.md"));
}

QTEST_GUILESS_MAIN(TestInstallPackage)
#include "tst_installpackage.moc"
