/*
 * Runs PathMapper over paths written as text and compares the results, with VORN_ROOT choosing the
 * folder that absolute paths are moved under. Functions ending in _data fill a table, and the
 * function of the same name then runs once per row. The environment variable is state of the whole
 * process, so the tests that change it do so through a ScopedRoot, which puts it back even when a
 * failed check returns early. The settings test redirects the system scope of QSettings and comes
 * last, because Qt Test runs the slots in the order they are declared.
 */
#include "platform/pathmapper.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

// Keeps VORN_ROOT at a value for one scope.
class ScopedRoot
{
public:
    // Both members are read before the body changes the variable.
    explicit ScopedRoot(const QByteArray& value)
        : theOld(qgetenv("VORN_ROOT"))
        , theHadOld(qEnvironmentVariableIsSet("VORN_ROOT"))
    {
        // Null and empty differ here: QByteArray() removes the variable, QByteArray("") sets it to
        // an empty text.
        if (value.isNull())
            qunsetenv("VORN_ROOT");
        else
            qputenv("VORN_ROOT", value);
    }
    ~ScopedRoot()
    {
        if (theHadOld)
            qputenv("VORN_ROOT", theOld);
        else
            qunsetenv("VORN_ROOT");
    }

private:
    QByteArray theOld;
    // An unset variable and an empty one both read as empty text, so this flag is what lets the
    // destructor tell them apart.
    bool theHadOld;
};

class TestPathMapper : public QObject
{
    Q_OBJECT
private slots:
    void mapsPathTexts_data();
    void mapsPathTexts();
    void relativeRootIsMadeAbsolute();
    void bundleFoldersGiveTheirProgram_data();
    void bundleFoldersGiveTheirProgram();
    void systemSettingsFollowTheRoot();
};

void TestPathMapper::mapsPathTexts_data()
{
    QTest::addColumn<QByteArray>("root");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");

    const QString home = QDir::homePath();
    // An install root of "/" counts as no prefix; joined as it is, it would make the expected text
    // "//var/tmp/".
    const QString installed = PathMapper::installRoot() == "/" ? QString() : PathMapper::installRoot();
    QTest::newRow("no root: the install prefix") << QByteArray() << "/Library/Preferences/"
                                                 << installed + "/Library/Preferences/";
    QTest::newRow("empty root: the install prefix") << QByteArray("") << "/var/tmp/" << installed + "/var/tmp/";
    QTest::newRow("root / : unchanged") << QByteArray("/") << "/var/tmp/x" << "/var/tmp/x";
    QTest::newRow("absolute under root") << QByteArray("/srv/r") << "/Library/Preferences/" << "/srv/r/Library/Preferences/";
    QTest::newRow("path with blanks") << QByteArray("/srv/r") << "/Library/Application Support/VORN/recover.sh"
                                      << "/srv/r/Library/Application Support/VORN/recover.sh";
    QTest::newRow("trailing slash of root dropped") << QByteArray("/srv/r/") << "/usr/local/bin/vornutils"
                                                    << "/srv/r/usr/local/bin/vornutils";
    // Mapping a path twice gives the same result as mapping it once.
    QTest::newRow("already inside root") << QByteArray("/srv/r") << "/srv/r/Library/x" << "/srv/r/Library/x";
    QTest::newRow("root itself") << QByteArray("/srv/r") << "/srv/r" << "/srv/r";
    // "/srv/rx" begins with the characters of "/srv/r", but the next one is not a slash, so the
    // whole path goes below the root.
    QTest::newRow("prefix of another folder is not inside") << QByteArray("/srv/r") << "/srv/rx/y" << "/srv/r/srv/rx/y";
    // A path starting with "~" becomes the real home folder and is not moved under the root.
    QTest::newRow("home folder") << QByteArray("/srv/r") << "~/Desktop" << home + "/Desktop";
    QTest::newRow("home alone") << QByteArray("/srv/r") << "~" << home;
    QTest::newRow("relative unchanged") << QByteArray("/srv/r") << "db/vorn.db" << "db/vorn.db";
    QTest::newRow("empty unchanged") << QByteArray("/srv/r") << "" << "";
}

void TestPathMapper::mapsPathTexts()
{
    QFETCH(QByteArray, root);
    QFETCH(QString, path);
    QFETCH(QString, expected);
    ScopedRoot scoped(root);
    QCOMPARE(PathMapper::map(path), expected);
}

void TestPathMapper::relativeRootIsMadeAbsolute()
{
    // The folder "run" need not exist: absoluteFilePath only joins texts.
    ScopedRoot scoped("run");
    QCOMPARE(PathMapper::root(), QDir::current().absoluteFilePath("run"));
    QCOMPARE(PathMapper::map("/var/tmp/"), QDir::current().absoluteFilePath("run") + "/var/tmp/");
}

void TestPathMapper::bundleFoldersGiveTheirProgram_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");

    // The test creates none of these bundles, so the answer has to come from the text: "Tool.app"
    // loses its suffix to give the program name "Tool".
    QTest::newRow("bundle folder") << "/Applications/Utilities/VORN Gestures.app"
                                   << "/Applications/Utilities/VORN Gestures.app/Contents/MacOS/VORN Gestures";
    QTest::newRow("trailing slash") << "/Applications/VORN Test.app/" << "/Applications/VORN Test.app/Contents/MacOS/VORN Test";
    QTest::newRow("relative bundle") << "Tool.app" << "Tool.app/Contents/MacOS/Tool";
    QTest::newRow("program inside a bundle") << "/A/X.app/Contents/MacOS/X" << "/A/X.app/Contents/MacOS/X";
    QTest::newRow("plain program") << "/usr/bin/true" << "/usr/bin/true";
    // Without the suffix no program name would be left, so the path stays as it is.
    QTest::newRow("only the suffix") << "/A/.app" << "/A/.app";
    QTest::newRow("suffix inside the name") << "/A/x.apple" << "/A/x.apple";
}

void TestPathMapper::bundleFoldersGiveTheirProgram()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(PathMapper::bundleExecutable(path), expected);
}

void TestPathMapper::systemSettingsFollowTheRoot()
{
    // Declared before the ScopedRoot, so the variable is put back before the folder is deleted.
    QTemporaryDir root;
    QVERIFY(root.isValid());
    ScopedRoot scoped(QFile::encodeName(root.path()));
    QVERIFY(QDir().mkpath(root.path() + "/etc/xdg/dorvik"));
    // The native format keeps its files as .conf, the ini format as .ini.
    for (const char* name : {"evk.conf", "evk.ini"}) {
        // Each file holds its own name in dataroot, so the value read later tells which file it
        // came from. The QFile closes at the end of each pass, which flushes the text before
        // QSettings reads it.
        QFile file(root.path() + "/etc/xdg/dorvik/" + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("[General]\ndataroot=/data/") + name + "\n");
    }

    // Needs VORN_ROOT already set, and comes before the QSettings objects, which settle their file
    // paths when constructed.
    PathMapper::useMappedSystemSettings();
    QSettings native(QSettings::NativeFormat, QSettings::SystemScope, "dorvik", "evk");
    QCOMPARE(native.value("dataroot").toString(), QString("/data/evk.conf"));
    QSettings ini(QSettings::IniFormat, QSettings::SystemScope, "dorvik", "evk");
    QCOMPARE(ini.value("dataroot").toString(), QString("/data/evk.ini"));

    // Writes land inside the root as well.
    QSettings installRecord(QSettings::NativeFormat, QSettings::SystemScope, "QtSoftware");
    installRecord.setValue("services/vorn/path", "/usr/sbin/vorn");
    // Writes the change now; otherwise it could wait until the object is destroyed, after the
    // checks below.
    installRecord.sync();
    QCOMPARE(installRecord.status(), QSettings::NoError);
    QVERIFY(QFile(root.path() + "/etc/xdg/QtSoftware.conf").exists());
}

QTEST_GUILESS_MAIN(TestPathMapper)
#include "tst_pathmapper.moc"
