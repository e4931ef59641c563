// The Debian package as dpkg installs, reinstalls, removes and purges it, on a private root: an
// admin's edit of a file under /etc outlives a reinstall and a removal, the service is enabled
// at install, the uinput module list and udev rule lie where the system reads them, and purging
// removes what the package laid and what its programs made while they ran, and no folder above
// the suite's (/opt, with whatever else it holds).
#include "builtpackage.h"
#include "dpkgroot.h"

#include "platform/pathmapper.h"

#include <QtTest>

#include <unistd.h>

class TestInstallDpkg : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void anAdminsEditOfAnEntryOutlivesTheInstall_data();
    void anAdminsEditOfAnEntryOutlivesTheInstall();
    void purgeRemovesWhatThePackageMadeOnly_data();
    void purgeRemovesWhatThePackageMadeOnly();

private:
    BuiltPackage thePackage;
};

namespace {
QByteArray readAll(const QString& path)
{
    return BuiltPackage::readAll(path);
}

// The files the suite's programs make under its root while they run: the daemon's database and
// ini file, the Qt and framework settings, the service shell's socket folder.
const QStringList kMadeByThePrograms{"/Library/Preferences/vorn/db/vorn.db", "/Library/Preferences/vorn/vorn.ini",
                                     "/etc/xdg/QtSoftware.conf", "/etc/xdg/dorvik/evk.conf", "/var/tmp/vorn.root"};
const QString kEnabled = "/etc/systemd/system/multi-user.target.wants/vorn.service";
// What the kernel and udev read at boot, in their own folders, as in the source tree.
const QList<QPair<QString, QString>> kBootFiles{{"/usr/lib/modules-load.d/vorn.conf", "vorn-modules-load.conf"},
                                                {"/usr/lib/udev/rules.d/70-vorn-uinput.rules", "70-vorn-uinput.rules"}};
}

void TestInstallDpkg::initTestCase()
{
    if (::geteuid() != 0)
        QSKIP("dpkg installs as root");
    QVERIFY2(thePackage.make(), qPrintable(thePackage.error()));
}

void TestInstallDpkg::anAdminsEditOfAnEntryOutlivesTheInstall_data()
{
    QTest::addColumn<QList<QStringList>>("steps");
    QTest::newRow("reinstall") << QList<QStringList>{{"-i", thePackage.file()}};
    QTest::newRow("removal, then install") << QList<QStringList>{{"-r", "vorn"}, {"-i", thePackage.file()}};
}

void TestInstallDpkg::anAdminsEditOfAnEntryOutlivesTheInstall()
{
    QFETCH(QList<QStringList>, steps);
    DpkgRoot root;
    QVERIFY(root.isValid());
    QVERIFY2(root.dpkg({"-i", thePackage.file()}), root.output().constData());
    // How autostart is turned off for every user.
    const QString entry = root.path("/etc/xdg/autostart/vorn-daemon.desktop");
    const QByteArray edited = readAll(entry) + "Hidden=true\n";
    QVERIFY(DpkgRoot::write(entry, edited));
    for (const QStringList& step : steps)
        QVERIFY2(root.dpkg(step), root.output().constData());
    QCOMPARE(readAll(entry), edited);
}

void TestInstallDpkg::purgeRemovesWhatThePackageMadeOnly_data()
{
    QTest::addColumn<QString>("beside");
    QTest::addColumn<bool>("optBefore");
    QTest::newRow("/opt holds only the suite") << QString() << true;
    QTest::newRow("/opt holds another suite") << "/opt/other/bin/other" << true;
    QTest::newRow("no /opt before the install") << QString() << false;
}

void TestInstallDpkg::purgeRemovesWhatThePackageMadeOnly()
{
    QFETCH(QString, beside);
    QFETCH(bool, optBefore);
    DpkgRoot root;
    QVERIFY(root.isValid());
    QVERIFY(!optBefore || QDir().mkpath(root.path("/opt")));
    QVERIFY(beside.isEmpty() || DpkgRoot::write(root.path(beside), "another suite\n"));
    QVERIFY2(root.dpkg({"-i", thePackage.file()}), root.output().constData());
    const QString suite = root.path(PathMapper::installRoot());
    QVERIFY(QFileInfo(suite + "/Library/Application Support/VORN/vorn").isExecutable());
    QVERIFY(QFileInfo(root.path(kEnabled)).isSymLink());
    for (const auto& file : kBootFiles) {
        const QFileInfo installed(root.path(file.first));
        QVERIFY2(installed.isFile() && !installed.isSymLink(), qPrintable(file.first));
        QCOMPARE(readAll(installed.filePath()), readAll(qEnvironmentVariable("VORN_SOURCE_DIR") + "/packaging/" + file.second));
    }
    for (const QString& file : kMadeByThePrograms)
        QVERIFY(DpkgRoot::write(suite + file, "made while running\n"));

    QVERIFY2(root.dpkg({"--purge", "vorn"}), root.output().constData());
    QVERIFY2(!QFileInfo::exists(suite), qPrintable(QDir(suite).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(' ')));
    QVERIFY(!QFileInfo(root.path(kEnabled)).isSymLink());
    QVERIFY(!QFileInfo::exists(root.path("/etc/xdg/autostart/vorn-daemon.desktop")));
    for (const auto& file : kBootFiles)
        QVERIFY2(!QFileInfo::exists(root.path(file.first)), qPrintable(file.first));
    QVERIFY(QFileInfo(root.path("/opt")).isDir());
    QVERIFY(beside.isEmpty() || readAll(root.path(beside)) == "another suite\n");
}

QTEST_GUILESS_MAIN(TestInstallDpkg)
#include "tst_installdpkg.moc"
