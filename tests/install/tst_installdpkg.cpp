// The Debian package as dpkg installs, reinstalls and removes it, on a private root: an admin's
// edit of a file under /etc outlives a reinstall and a removal.
#include "builtpackage.h"
#include "dpkgroot.h"

#include <QtTest>

#include <unistd.h>

class TestInstallDpkg : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void anAdminsEditOfAnEntryOutlivesTheInstall_data();
    void anAdminsEditOfAnEntryOutlivesTheInstall();

private:
    BuiltPackage thePackage;
};

namespace {
QByteArray readAll(const QString& path)
{
    return BuiltPackage::readAll(path);
}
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

QTEST_GUILESS_MAIN(TestInstallDpkg)
#include "tst_installdpkg.moc"
