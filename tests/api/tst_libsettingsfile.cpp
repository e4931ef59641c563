// The settings export and import file through the library: an export from one daemon imported
// into a fresh daemon with the same devices gives every device the same values; a file with a
// format error anywhere changes nothing; the writer's and the reader's rules at the edges.

#include "apitest.h"
#include "daemonfixture.h"
#include "daemonprocess.h"
#include "librarytarget.h"
#include "probeclient.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace apitest;

namespace {
// Scope "0" holds the global values; 5 and 6 are the rows daemonWithDevices() inserts. A device
// added there has to be listed here too, or snapshot() would not compare it.
const QStringList kSections = {"0", "5", "6"};

// Every setting of every section as the daemon reports it, one "section|name=value" a line.
QStringList snapshot(ProbeClient& client)
{
    QStringList rows;
    for (const QString& id : kSections) {
        const ProbeClient::Reply reply = client.call("vornutilsget", {"id=" + id, "name=*"});
        const QStringList names = reply.vector("name");
        const QStringList values = reply.vector("value");
        // Names and values are parallel lists. The rows keep the order of the daemon's reply, so
        // two snapshots are equal only when the order matches as well.
        for (int i = 0; i < names.size(); ++i)
            rows << id + '|' + names.at(i) + '=' + values.value(i);
    }
    return rows;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened yields a marker text, so a comparison with an empty or expected
    // content fails visibly.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A short write counts as a failure. The file closes when the function returns, so its bytes
    // are flushed before the library opens it.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A daemon whose database has devices 5 and 6 of controller 1 before it starts.
std::unique_ptr<DaemonProcess> daemonWithDevices()
{
    std::unique_ptr<DaemonProcess> daemon(new DaemonProcess("logerrors=y\n"));
    // The first run with -dbinitonly leaves a database to insert into; the daemon proper starts
    // only after the rows are in. On any failure the half-made daemon is destroyed with the
    // pointer and the caller gets null.
    if (!daemon->isValid() || daemon->run({"-dbinitonly"}) != 0)
        return nullptr;
    sqlOnFile(daemon->databaseFile(),
              {"insert into vorn_connection (id, id_vorn_controller, connection_key) values (5, 1, 'file.5'), (6, 1, 'file.6')"});
    if (!LibraryTarget::prepare(*daemon) || !daemon->start())
        return nullptr;
    return daemon;
}
}

// The slots run in the order of their declaration and build on each other: the library talks to
// the source daemon until the import test switches it to the fresh one, and the later tests change
// and read that one. The last slot leaves the library closed.
class TestLibSettingsFile : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void exportWritesTheFileFormat();
    void importIntoAFreshDaemonGivesTheSameValues();
    void formatErrorChangesNothing_data();
    void formatErrorChangesNothing();
    void importLines_data();
    void importLines();
    void exportFileRules();
    void failedExportKeepsTheOldFile();

private:
    QString path(const QString& name) const { return theFiles.filePath(name); }
    void useLibraryWith(const DaemonProcess& daemon);

    std::unique_ptr<DaemonProcess> theSource;
    std::unique_ptr<DaemonProcess> theFresh;
    // The probes stay connected to their own daemon throughout, so a snapshot does not depend on
    // which daemon the library is using.
    ProbeClient theSourceProbe;
    ProbeClient theFreshProbe;
    QTemporaryDir theFiles;
};

void TestLibSettingsFile::initTestCase()
{
    QVERIFY(theFiles.isValid());
    theSource = daemonWithDevices();
    theFresh = daemonWithDevices();
    // Both pointers are checked before their ports are read, since daemonWithDevices() returns
    // null on failure.
    QVERIFY(theSource && theFresh);
    QVERIFY(theSourceProbe.start(theSource->port()));
    QVERIFY(theFreshProbe.start(theFresh->port()));
    useLibraryWith(*theSource);

    // Global, device and controller values; a value with "=" and one with Latin-1 in it.
    QCOMPARE(HXApiSetSetting(0, "file.global", "a=b=c", 0), 1);
    // The library takes UTF-8, here two bytes for the last letter; the exported file is expected
    // to hold the single Latin-1 byte e9 instead.
    QCOMPARE(HXApiSetSetting(0, "file.latin1", "caf\xc3\xa9", 0), 1);
    QCOMPARE(HXApiSetSetting(5, "file.device", "five", 1), 1);
    QCOMPARE(HXApiSetSetting(5, "calibration_points", "9", 1), 1);
    // Set through device 6 without the device flag, the value belongs to controller 1, which
    // device 5 shares. That is why the export of device 5 lists file.controller.
    QCOMPARE(HXApiSetSetting(6, "file.controller", "type", 0), 1);
    // A setting missing from the source tests the other direction: equal snapshots after the
    // import require that it is missing from the fresh daemon too.
    QCOMPARE(HXApiRemove(0, "usb.enum_time_secs"), 1);
}

void TestLibSettingsFile::cleanupTestCase()
{
    HXApiClose();
    theSourceProbe.stop();
    theFreshProbe.stop();
    // A pointer is null when initTestCase() stopped early, so each is checked before it is used.
    for (auto* daemon : {theSource.get(), theFresh.get()}) {
        if (daemon)
            QVERIFY(daemon->stop());
    }
}

void TestLibSettingsFile::useLibraryWith(const DaemonProcess& daemon)
{
    HXApiClose();
    // The root has to be in the environment before HXApiOpen(), and the old connection closed
    // before that. Waiting for the connection lets the caller use the API straight away.
    qputenv("VORN_ROOT", QFile::encodeName(daemon.root()));
    HXApiOpen();
    QVERIFY(waitUntilConnected());
}

void TestLibSettingsFile::exportWritesTheFileFormat()
{
    const QString file = path("format.txt");
    // The empty entry in "0,,5" is skipped: the file gets sections for 0 and 5 only.
    QCOMPARE(HXApiExportSettings("0,,5", "file.*,calibration_points", file.toUtf8().constData(), 1), 1);
    // The patterns come first, in the order given. Within a device the settings follow that
    // pattern order too, so calibration_points stands after the file.* names although it sorts
    // before them.
    QCOMPARE(readFile(file), QByteArray("[Name=file.*]\n"
                                        "[Name=calibration_points]\n"
                                        "[Device=0]\n"
                                        "file.global=a=b=c\n"
                                        "file.latin1=caf\xe9\n"
                                        "[Device=5]\n"
                                        "file.controller=type\n"
                                        "file.device=five\n"
                                        "calibration_points=9\n"));
}

void TestLibSettingsFile::importIntoAFreshDaemonGivesTheSameValues()
{
    // The global scope and every device the daemon knows (5 and 6).
    const QString file = path("all.txt");
    // "**" takes in the global scope as well, while the "*" used in exportFileRules() yields
    // devices 5 and 6 only.
    QCOMPARE(HXApiExportSettings("**", "*", file.toUtf8().constData(), 1), 1);
    QVERIFY(readFile(file).startsWith("[Name=*]\n[Device=0]\n"));
    const QStringList source = snapshot(theSourceProbe);
    QVERIFY(source.contains("0|file.latin1=" + QString::fromUtf8("caf\u00e9")));
    // The daemons must differ beforehand, or the equality after the import would prove nothing.
    QVERIFY(snapshot(theFreshProbe) != source);

    // From here on the library stays with the fresh daemon; the import tests below rely on it.
    useLibraryWith(*theFresh);
    // connection_key is read-only: refused, and skipped.
    QCOMPARE(HXApiImportSettings(file.toUtf8().constData()), 1);
    QCOMPARE(snapshot(theFreshProbe), source);
}

void TestLibSettingsFile::formatErrorChangesNothing_data()
{
    QTest::addColumn<QByteArray>("text"); // "%" stands for lines that would change settings
    QTest::addColumn<QString>("error");

    const QString format = QStringLiteral("Error: file format error");
    QTest::newRow("setting before any device") << QByteArray("[Name=*]\nfile.x=1\n%") << format;
    QTest::newRow("line without =") << QByteArray("[Name=*]\n%no equals sign\n%") << format;
    QTest::newRow("empty line") << QByteArray("[Name=*]\n%\n%") << format;
    QTest::newRow("device not a number") << QByteArray("[Name=*]\n%[Device=five]\nfile.x=1\n") << format;
    // 261 is 256 + 5: cut to eight bits it would become device 5, so the range has to be checked
    // on the full number.
    QTest::newRow("device above 255") << QByteArray("[Name=*]\n%[Device=261]\nfile.x=1\n") << format;
    QTest::newRow("negative device") << QByteArray("[Name=*]\n%[Device=-1]\n%") << format;
    QTest::newRow("setting without a name") << QByteArray("[Name=*]\n%=nameless\n%") << format;
    // Larger than any settings file the daemon loads: it is not read whole, nor applied.
    QTest::newRow("a value of 17 MiB") << "[Name=*]\n%file.big=" + QByteArray(17 * 1024 * 1024, 'x') + "\n%"
                                       << QStringLiteral("Error: file too large (more than 16777216 bytes)");
}

void TestLibSettingsFile::formatErrorChangesNothing()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, error);
    // Around the bad line: a pattern that would empty the sections, and new values.
    text.replace('%', "[Device=0]\nfile.new=1\n[Device=5]\nfile.new=2\n");
    QVERIFY(writeFile(path("bad.txt"), text));
    // Earlier tests have already changed the fresh daemon, so the reference is taken anew for each
    // row.
    const QStringList before = snapshot(theFreshProbe);
    QCOMPARE(HXApiImportSettings(path("bad.txt").toUtf8().constData()), 0);
    // For the oversized row the value alone is 17 * 1024 * 1024 = 17825792 bytes, past the limit
    // of 16777216 that the message names.
    QCOMPARE(lastError(), error);
    QCOMPARE(snapshot(theFreshProbe), before);
}

void TestLibSettingsFile::importLines_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected"); // device 5's value afterwards

    QTest::newRow("last line without LF") << QByteArray("[Device=5]\nfile.line=last") << "file.line" << "last";
    QTest::newRow("CR LF endings") << QByteArray("[Device=5]\r\nfile.crlf=v\r\n") << "file.crlf" << "v";
    QTest::newRow("second = belongs to the value") << QByteArray("[Device=5]\nfile.eq=x=y\n") << "file.eq" << "x=y";
    QTest::newRow("Latin-1 bytes") << QByteArray("[Device=5]\nfile.l1=\xfc\n") << "file.l1" << QString::fromUtf8("\u00fc");
    // file.device holds "five" since the import from the source. The name line removes it and the
    // device section sets nothing, so no value is left.
    QTest::newRow("a name line empties its setting first")
        << QByteArray("[Name=file.device]\n[Device=5]\n") << "file.device" << "<none>";
}

void TestLibSettingsFile::importLines()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QVERIFY(writeFile(path("lines.txt"), text));
    QCOMPARE(HXApiImportSettings(path("lines.txt").toUtf8().constData()), 1);
    const ProbeClient::Reply reply = theFreshProbe.call("vornutilsget", {"id=5", "name=" + name});
    // The default tells a setting that does not exist from one with an empty value.
    QCOMPARE(reply.vector("value").value(0, "<none>"), expected);
}

void TestLibSettingsFile::exportFileRules()
{
    const QString file = path("rules.txt");
    QVERIFY(writeFile(file, "old"));
    // With the last argument 1 an existing file is refused, and its content must survive the
    // refusal.
    QCOMPARE(HXApiExportSettings("5", "file.*", file.toUtf8().constData(), 1), 0);
    QCOMPARE(lastError(), QString("Error: file exists"));
    QCOMPARE(readFile(file), QByteArray("old"));

    // Without the flag the file is replaced; no names: only the device lines; "*" every device.
    QCOMPARE(HXApiExportSettings("*", "", file.toUtf8().constData(), 0), 1);
    QCOMPARE(readFile(file), QByteArray("[Device=5]\n[Device=6]\n"));

    // The valid 5 before the bad entry must not leave a partial file behind.
    QCOMPARE(HXApiExportSettings("5,x", "file.*", path("invalid.txt").toUtf8().constData(), 1), 0);
    QCOMPARE(lastError(), QString("Error: invalid device x"));
    QVERIFY(!QFile::exists(path("invalid.txt")));

    QCOMPARE(HXApiExportSettings("5", "*", path("no/such/folder.txt").toUtf8().constData(), 1), 0);
    QCOMPARE(lastError(), QString("Error: unable to open file"));
    QCOMPARE(HXApiImportSettings(path("missing.txt").toUtf8().constData()), 0);
    QCOMPARE(lastError(), QString("Error: unable to open file"));

    // An empty file has no line to reject, so the import succeeds; an empty line within a file is
    // a format error.
    QVERIFY(writeFile(path("empty.txt"), ""));
    QCOMPARE(HXApiImportSettings(path("empty.txt").toUtf8().constData()), 1);
}

void TestLibSettingsFile::failedExportKeepsTheOldFile()
{
    const QString file = path("kept.txt");
    QVERIFY(writeFile(file, "[Device=5]\nfile.kept=1\n"));
    // With the library closed the export cannot read any setting. The flag is 0, so the existing
    // file could be replaced, and only the failure keeps it.
    HXApiClose();
    QCOMPARE(HXApiExportSettings("0,5", "*", file.toUtf8().constData(), 0), 0);
    QCOMPARE(lastError(), QString("Not Connected"));
    QCOMPARE(readFile(file), QByteArray("[Device=5]\nfile.kept=1\n"));
}

QTEST_GUILESS_MAIN(TestLibSettingsFile)
#include "tst_libsettingsfile.moc"
