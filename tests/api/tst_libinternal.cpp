// The library's internal operations against the real daemon: waiting for a daemon that starts
// later, the change history as a table, notifications, settings dumps and loads where the
// caller names them (and only where the caller's own rights reach), bytes to a serial device,
// touches toward another computer's driver, and the path helpers.

#include "apistep.h"
#include "apitest.h"
#include "daemonfixture.h"
#include "daemonprocess.h"
#include "fakeserver.h"
#include "fakeusbhost.h"
#include "librarytarget.h"
#include "ptypair.h"

#include "vornapiinternal.h"

#include <QDir>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <memory>

using namespace apitest;

namespace {
const unsigned char kVirtual = 7;
const uint kNobody = 65534;

QString ReadSetting(const char* name)
{
    char value[64] = {};
    HXApiGetSetting(0, name, value, sizeof value);
    return QString::fromLatin1(value);
}
}

class TestLibInternal : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void waitsForTheDaemon();
    void history_data();
    void history();
    void notifications();
    void settingsFilesWhereTheCallerSays();
    void settingsFilesWithTheCallersRights();
    void changesAreForTheActiveSessionsUser();
    void bytesToASerialDevice();
    void touchesTowardAnotherDriver();
    void pathJoins_data();
    void pathJoins();
    void bootLogCopy();
    void monitorsNeedAGuiApplication();

private:
    std::unique_ptr<DaemonProcess> theDaemon;
    PtyPair theLine;
    QString theSerialDevice;
};

void TestLibInternal::initTestCase()
{
    theDaemon.reset(new DaemonProcess("logerrors=y\n"));
    QVERIFY2(theDaemon->isValid(), qPrintable(theDaemon->error()));
    // The daemon opens serial lines only; in the daemon of the scripted USB host the pty counts
    // as one.
    theDaemon->setProgram(FakeUsbHost::program());
    QCOMPARE(theDaemon->run({"-dbinitonly"}), 0);
    sqlOnFile(theDaemon->databaseFile(), {"insert into vorn_connection (id, id_vorn_controller, connection_key) "
                                          "values (7, 2, 'virtual.a')"});
    QVERIFY(theLine.isValid());
    theSerialDevice = addSerialScreen(theDaemon->databaseFile(), theLine.slavePath());
    QVERIFY(!theSerialDevice.isEmpty());
    QVERIFY(LibraryTarget::useInThisProcess(*theDaemon));
    // The daemon starts in the first test.
    HXApiOpen();
}

void TestLibInternal::cleanupTestCase()
{
    HXApiClose();
    if (theDaemon && theDaemon->isRunning())
        QVERIFY(theDaemon->stop());
}

void TestLibInternal::waitsForTheDaemon()
{
    // Meanwhile requests fail the way a diagnostics run reports them.
    QStringList report;
    DoUSBDevices(report);
    QCOMPARE(report, QStringList{"Not Connected"});
    QCOMPARE(HXApiGetHistory(), QString());

    std::unique_ptr<QThread> waiter(QThread::create([] { HXApiWait4Install(); }));
    waiter->start();
    QVERIFY(!waiter->wait(2000));
    QVERIFY(theDaemon->start());
    QVERIFY(waiter->wait(20000));
    QVERIFY(waitUntilConnected());
}

void TestLibInternal::history_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("table");
    QTest::newRow("an entry") << QStringList{"<b>Date:</b>&nbsp;1.0<br>"}
                              << "<table><tr><td align='right';><b>Date:</b></td><td width='20'></td><td>1.0</td></tr></table>";
    QTest::newRow("upper-case tags stay") << QStringList{"<B>Date:</B> 1.0<BR>"} << "<table><B>Date:</B> 1.0<BR></table>";
    QTest::newRow("no history") << QStringList() << "<table></table>";
    QTest::newRow("two rows") << QStringList{"<b>A</b>1<br>", "<b>B</b>2<br>"} << "";
}

void TestLibInternal::history()
{
    QFETCH(QStringList, rows);
    QFETCH(QString, table);
    QStringList statements{"delete from vorn_history"};
    for (const QString& row : rows)
        statements << QString("insert into vorn_history (history) values ('%1')").arg(row);
    sqlOnFile(theDaemon->databaseFile(), statements);
    QCOMPARE(HXApiGetHistory(), table);
}

void TestLibInternal::notifications()
{
    RecordSink configuration;
    QCOMPARE(HXApiRegisterEvent(0, configuration.context(), _EventTypeConfiguration, &RecordSink::callback), 1);
    auto status = [&](const QString& text) {
        const int from = configuration.count();
        IHXApiNotify(text);
        const int at = configuration.waitFor(apitest::configuration(_ConfigDeviceStatus), 5000, from);
        return at < 0 ? QByteArray("<none>") : QByteArray(configuration.records().at(at)._pe._configEvent.text);
    };
    const QString eighty = QString("0123456789").repeated(8);
    QCOMPARE(status(eighty), eighty.left(59).toLatin1());
    QCOMPARE(status(QString::fromUtf8("caf\u00e9 \u20ac")), QByteArray("caf\xe9 ?"));
    QCOMPARE(HXApiUnregisterEventContext(configuration.context()), 1);
}

void TestLibInternal::settingsFilesWhereTheCallerSays()
{
    const QString store = theDaemon->dataStore() + "/vorn_dump.sql";
    QFile::remove(store);
    QCOMPARE(HXApiDumpSettings(QString()), 1);
    QVERIFY(QFile::exists(store));

    QTemporaryDir current;
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(current.path()));
    const unsigned short relative = HXApiDumpSettings("relative.sql");
    QVERIFY(QDir::setCurrent(before));
    QCOMPARE(relative, (unsigned short)1);
    QVERIFY(QFile::exists(current.filePath("relative.sql")));

    QTemporaryDir elsewhere;
    QCOMPARE(HXApiDumpSettings(elsewhere.filePath("absolute.sql")), 1);
    QVERIFY(QFile::exists(elsewhere.filePath("absolute.sql")));
    QCOMPARE(HXApiLoadSettings(elsewhere.filePath("absolute.sql")), 1);

    QCOMPARE(HXApiLoadSettings(elsewhere.filePath("missing.sql")), 0);
    QCOMPARE(lastError(), "Unable to open file " + elsewhere.filePath("missing.sql"));
}

// The root daemon opens the files a client names with that client's rights.
void TestLibInternal::settingsFilesWithTheCallersRights()
{
    if (geteuid() != 0)
        QSKIP("needs root to run a client as another user");
    QTemporaryDir closed; // root's, readable by others, writable by root alone
    QVERIFY(QFile::setPermissions(closed.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                     | QFileDevice::ReadOther | QFileDevice::ExeOther));
    const QString dump = closed.filePath("settings.sql");
    QCOMPARE(HXApiSetSetting(0, "apitest.marker", "dumped", 0), 1);
    QCOMPARE(HXApiDumpSettings(dump), 1);
    QVERIFY(::chmod(QFile::encodeName(dump).constData(), 0600) == 0);
    QCOMPARE(HXApiSetSetting(0, "apitest.marker", "changed", 0), 1);

    ApiStep nobody;
    QVERIFY(nobody.start(theDaemon->port(), int(kNobody)));
    const ApiStep::Done written = nobody.run({"dump", closed.filePath("new.sql")});
    QCOMPARE(written.result, 0);
    QCOMPARE(written.error, "Unable to open file " + closed.filePath("new.sql"));
    QVERIFY(!QFile::exists(closed.filePath("new.sql")));
    const ApiStep::Done loaded = nobody.run({"load", dump});
    QCOMPARE(loaded.result, 0);
    QCOMPARE(loaded.error, "Unable to open file " + dump);
    QCOMPARE(ReadSetting("apitest.marker"), QString("changed"));

    // The same file loaded by its owner is run.
    QCOMPARE(HXApiLoadSettings(dump), 1);
    QCOMPARE(ReadSetting("apitest.marker"), QString("dumped"));
}

// With logind's seat file naming another user active, a caller who is neither root nor that
// user gets the daemon's refusal of a load as the library's last error; a dump, which reads, is
// still written.
void TestLibInternal::changesAreForTheActiveSessionsUser()
{
    if (geteuid() != 0)
        QSKIP("needs root to run a client as another user");
    QTemporaryDir files;
    QVERIFY(QFile::setPermissions(files.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                    | QFileDevice::ReadOther | QFileDevice::ExeOther));
    const QString dump = files.filePath("settings.sql");
    QCOMPARE(HXApiSetSetting(0, "apitest.rights", "dumped", 0), 1);
    QCOMPARE(HXApiDumpSettings(dump), 1);
    QCOMPARE(HXApiSetSetting(0, "apitest.rights", "kept", 0), 1);
    QVERIFY(writeText(theDaemon->seatFile(), "ACTIVE=c1\nACTIVE_UID=4242\n"));

    ApiStep nobody;
    QVERIFY(nobody.start(theDaemon->port(), int(kNobody)));
    const ApiStep::Done loaded = nobody.run({"load", dump});
    QCOMPARE(loaded.result, 0);
    QCOMPARE(loaded.error, QString("Not permitted: loadsettings is for root and the user of the active session"));
    QCOMPARE(ReadSetting("apitest.rights"), QString("kept"));
    const ApiStep::Done dumped = nobody.run({"dump", nobody.folder() + "/mine.sql"});
    QCOMPARE(dumped.result, 1);
    QVERIFY(QFile::exists(nobody.folder() + "/mine.sql"));
    QVERIFY(QFile::remove(theDaemon->seatFile()));
}

void TestLibInternal::bytesToASerialDevice()
{
    // The daemon's first bytes on the line, when it opened the port.
    QCOMPARE(theLine.read(2).toHex(), QByteArray("0d0a"));
    const unsigned char bytes[] = {'h', 'e', 'l', 'l', 'o', 0x00, 0xFF};
    QVERIFY(HXApiSendRS232(static_cast<unsigned char>(theSerialDevice.toInt()), bytes, sizeof bytes, 500));
    QCOMPARE(theLine.read(7), QByteArray(reinterpret_cast<const char*>(bytes), 7));
    QVERIFY(!HXApiSendRS232(200, bytes, sizeof bytes, 0));
    QCOMPARE(lastError(), QString("Device not found"));
}

void TestLibInternal::touchesTowardAnotherDriver()
{
    FakeServer remote;
    QVERIFY(remote.start(QHostAddress("127.0.0.2"), theDaemon->port()));
    QVERIFY(HXApiClientCommsInit("127.0.0.2"));
    QVERIFY(!HXApiClientCommsInit("127.0.0.2"));
    // The connection comes up in the background; a batch sent before it is dropped.
    QByteArray reply;
    QTRY_VERIFY_WITH_TIMEOUT(InternalApiGenericWithTarget("127.0.0.2", "mode=echo", reply) == 1, 10000);
    QVERIFY(HXApiInjectTouchEx2(kVirtual, "127.0.0.2", 10, 20, 1, true, 31));
    const QStringList posted = remote.waitForRequest("posted");
    const QString entry = QStringList{"mode=injecttouch", "id=7", "x=10", "y=20", "st=1", "touching=1", "inject_flags=31"}
                              .join(QChar(0x05));
    QVERIFY2(posted.contains("args:0=" + entry), qPrintable(posted.join(" | ")));
    // Zero and the largest values of every field, written in decimal.
    QVERIFY(HXApiInjectTouchEx2(255, "127.0.0.2", 0, 4294967295u, 4294967295u, false, 18446744073709551615ull));
    const QString extremes = QStringList{"mode=injecttouch", "id=255", "x=0", "y=4294967295", "st=4294967295",
                                         "touching=0", "inject_flags=18446744073709551615"}
                                 .join(QChar(0x05));
    const auto postedExtremes = [&] {
        for (const QStringList& request : remote.requests()) {
            if (request.contains("mode=posted") && request.contains("args:0=" + extremes))
                return true;
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(postedExtremes(), 10000);

    // Nothing opened toward that one: queued all the same.
    QVERIFY(HXApiInjectTouchEx2(kVirtual, "127.0.0.3", 10, 20, 1, false, 0));
}

void TestLibInternal::pathJoins_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("joined");
    QTest::newRow("backslashes of the first") << "a\\b" << "c" << "a/b/c";
    QTest::newRow("empty first") << "" << "c" << "c";
    QTest::newRow("first ends in a separator") << "a/" << "c" << "a/c";
    QTest::newRow("first ends in a backslash") << "a\\" << "c" << "a/c";
    QTest::newRow("the second as it is") << "a" << "c\\d" << "a/c\\d";
}

void TestLibInternal::pathJoins()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, joined);
    QCOMPARE(VORNConcatNativePath(first, second), joined);
}

void TestLibInternal::bootLogCopy()
{
    QTemporaryDir folder;
    VORNEVKCopyBootlog(folder.path());
    QFile log(theDaemon->logFile());
    QVERIFY(log.open(QIODevice::ReadOnly));
    QFile copy(folder.filePath("vorn.log"));
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QVERIFY(copy.size() > 0);
    QVERIFY(log.readAll().startsWith(copy.readAll()));
    copy.close();

    QVERIFY(writeText(folder.filePath("vorn.log"), "kept\n"));
    VORNEVKCopyBootlog(folder.path());
    QCOMPARE(copy.open(QIODevice::ReadOnly) ? copy.readAll() : QByteArray(), QByteArray("kept\n"));
    QCOMPARE(VORNEVKExpandEnvironmentStrings("%HOME%/x"), QString::fromLocal8Bit(qgetenv("HOME")) + "/x");
}

void TestLibInternal::monitorsNeedAGuiApplication()
{
    QStringList report;
    DoMonitors(report);
    QCOMPARE(report, QStringList{"VORN monitor layout information is not available without a GUI application object"});
}

QTEST_GUILESS_MAIN(TestLibInternal)
#include "tst_libinternal.moc"
