// The Debian package made by "cpack -G DEB" from this build: it holds every program the code
// starts by path at its place under the configured prefix (the root of an installed suite
// without VORN_ROOT), the service unit, autostart and menu entries where systemd and the desktop
// read them, debhelper's rules for the service and its conffiles list, dependencies found by
// shlibdeps, a copyright file, a changelog and man pages as Debian's tools lay them, and nothing
// lintian calls an error but its place under /opt. What dpkg does with it: tst_installdpkg.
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
    void everyFileUnderEtcIsAConffile();
    void theCopyrightAndChangelogAreDebians();
    void theManPagesAreCompressedAndDated_data();
    void theManPagesAreCompressedAndDated();
    void lintianFindsNoErrorButThoseOfTheOptLayout();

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
    // The service's rules are dh_installsystemd's, block for block as debhelper writes them for
    // a unit enabled at install, started then, restarted by an upgrade and stopped by removal.
    const QList<QPair<QString, QString>> blocks{{"postinst", "postinst-systemd-enable"},
                                                {"postinst", "postinst-systemd-restart"},
                                                {"prerm", "prerm-systemd-restart"},
                                                {"postrm", "postrm-systemd-reload-only"},
                                                {"postrm", "postrm-systemd"}};
    for (const auto& block : blocks) {
        QByteArray rule = readAll("/usr/share/debhelper/autoscripts/" + block.second);
        QVERIFY2(!rule.isEmpty(), qPrintable(block.second + ": debhelper is not installed (scripts/install-deps.sh)"));
        rule.replace("#UNITFILE#", "'vorn.service'").replace("#UNITFILES#", "'vorn.service'");
        rule.replace("#RESTART_ACTION#", "restart");
        QVERIFY2(controlFile(block.first).contains(rule), qPrintable(block.first + " lacks " + block.second));
    }
    for (const char* script : {"preinst", "postinst", "prerm", "postrm"})
        QVERIFY2(QFileInfo(thePackage.controlPath(script)).isExecutable(), script);
    // The daemon the postinst starts finds /dev/uinput already, not only after the next boot.
    const QByteArray postinst = controlFile("postinst");
    const int load = postinst.indexOf("modprobe -q uinput");
    QVERIFY2(load > 0 && load < postinst.indexOf("deb-systemd-invoke"), postinst.constData());
    // shlibdeps named the libraries the programs link (libcanberra for the agent's sounds), and the
    // SQLite driver and libcanberra's PulseAudio output are named by hand.
    const QByteArray fields = controlFile("control");
    QVERIFY2(fields.contains("libqt5core5a") && fields.contains("libusb-1.0-0") && fields.contains("libqt5sql5-sqlite")
                 && fields.contains("libcanberra0") && fields.contains("libcanberra-pulse"),
             fields.constData());
}

void TestInstallPackage::everyFileUnderEtcIsAConffile()
{
    QStringList underEtc;
    for (const QString& path : qAsConst(theContents)) {
        if (path.startsWith("./etc/") && !path.endsWith('/') && !theLinks.contains(path))
            underEtc << path.mid(1);
    }
    QVERIFY(underEtc.contains("/etc/xdg/autostart/vorn-daemon.desktop"));
    QStringList conffiles = QString::fromUtf8(controlFile("conffiles")).split('\n', Qt::SkipEmptyParts);
    conffiles.sort();
    underEtc.sort();
    QCOMPARE(conffiles, underEtc);
}

void TestInstallPackage::theCopyrightAndChangelogAreDebians()
{
    for (const char* path : {"./usr/share/doc/vorn/copyright", "./usr/share/doc/vorn/changelog.gz"})
        QVERIFY2(theContents.contains(path) && !theLinks.contains(path), path);
    const QByteArray copyright = readAll(tree() + "/usr/share/doc/vorn/copyright");
    QVERIFY2(copyright.startsWith("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"),
             copyright.constData());
    QVERIFY(copyright.contains("\nFiles: *\nCopyright: ") && copyright.contains("\nLicense: "));
    // A version without a Debian revision is a native package's, whose changelog is "changelog".
    const QRegularExpression version("^Version: (\\S+)$", QRegularExpression::MultilineOption);
    const QString packaged = version.match(QString::fromUtf8(controlFile("control"))).captured(1);
    QVERIFY(!packaged.isEmpty() && !packaged.contains('-'));
    const QByteArray changelog = gunzip(readAll(tree() + "/usr/share/doc/vorn/changelog.gz"));
    QVERIFY2(changelog.startsWith("vorn (" + packaged.toUtf8() + ") "), changelog.constData());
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

void TestInstallPackage::lintianFindsNoErrorButThoseOfTheOptLayout()
{
    QProcess lintian;
    lintian.setProcessChannelMode(QProcess::MergedChannels);
    lintian.start("lintian", {"--tag-display-limit", "0", thePackage.file()});
    QVERIFY2(lintian.waitForStarted(), "lintian is not installed (scripts/install-deps.sh)");
    // Bounds a hang only: lintian reads every file of the package.
    QVERIFY(lintian.waitForFinished(300000));
    // "E: vorn: tag [detail]"; a suite under /opt is what Debian's own packages never are.
    const QString said = QString::fromUtf8(lintian.readAll());
    QVERIFY2(said.contains("E: vorn: dir-or-file-in-opt"), qPrintable(said));
    QStringList errors;
    for (const QString& line : said.split('\n')) {
        if (line.startsWith("E: ") && line.section(' ', 2, 2) != "dir-or-file-in-opt")
            errors << line;
    }
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
}

QTEST_GUILESS_MAIN(TestInstallPackage)
#include "tst_installpackage.moc"
