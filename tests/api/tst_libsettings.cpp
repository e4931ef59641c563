// Settings and queries through the library against the real daemon: what the C functions send
// (names lower-cased, the scope flags), the text conversions at the boundary (UTF-8 in, Latin-1
// out), the caller-buffer rules, the errors, the local queries and the generic request.

#include "apitest.h"
#include "daemonfixture.h"
#include "daemonprocess.h"
#include "librarytarget.h"
#include "probeclient.h"

#include "vornapiinternal.h"

#include "evk/evkcommon/evkargs.h"
#include "evk/evkcommon/evkerror.h"
#include "evk/evkcommon/evkparsedargs.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QtTest>

#include <memory>

using namespace apitest;

namespace {
// Devices 5 and 6 of controller 1, the HID touch screen of the catalogue.
const unsigned char kDevice = 5;
const unsigned char kOtherDevice = 6;

QByteArray bytesOf(const char* buffer, int length)
{
    return QByteArray(buffer, length);
}
}

class TestApiSettings : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void textsCrossTheBoundary_data();
    void textsCrossTheBoundary();
    void qtStringFormsKeepEveryCharacter();
    void callerBuffers_data();
    void callerBuffers();
    void scopes_data();
    void scopes();
    void missingSettings();
    void integerValues();
    void removeByPattern();
    void daemonErrorsBecomeTheLastError_data();
    void daemonErrorsBecomeTheLastError();
    void settingNamesAndHelp();
    void versions();
    void monitors_data();
    void monitors();
    void traceSwitch();
    void programNames();
    void genericRequest();

private:
    QString daemonValue(const QString& name, int id, bool device);

    std::unique_ptr<DaemonProcess> theDaemon;
    ProbeClient theProbe; // another client: what the daemon holds
};

void TestApiSettings::initTestCase()
{
    theDaemon.reset(new DaemonProcess("logerrors=y\n"));
    QVERIFY2(theDaemon->isValid(), qPrintable(theDaemon->error()));
    QCOMPARE(theDaemon->run({"-dbinitonly"}), 0);
    sqlOnFile(theDaemon->databaseFile(),
              {"insert into vorn_connection (id, id_vorn_controller, connection_key) values (5, 1, 'api.5'), (6, 1, 'api.6')",
               "insert into vorn_setting (name, value, id_vorn_controller, is_int, is_connection_specific, help_text) "
               "values ('apitest.nohelp', 'x', 0, 0, 0, '')"});
    QVERIFY(LibraryTarget::useInThisProcess(*theDaemon));
    QVERIFY(theDaemon->start());
    QVERIFY(theProbe.start(theDaemon->port()));
    HXApiOpen();
    QVERIFY(waitUntilConnected());
}

void TestApiSettings::cleanupTestCase()
{
    HXApiClose();
    theProbe.stop();
    if (theDaemon)
        QVERIFY(theDaemon->stop());
}

QString TestApiSettings::daemonValue(const QString& name, int id, bool device)
{
    const ProbeClient::Reply reply = theProbe.call(
        "getsetting", {"name=" + name, QString("is_device=") + (device ? "y" : "n"), QString("id=%1").arg(id)});
    return reply.ok && !reply.vector("value").isEmpty() ? reply.vector("value").first() : QString("<none>");
}

void TestApiSettings::textsCrossTheBoundary_data()
{
    QTest::addColumn<QString>("value");    // as the caller means it; passed as UTF-8
    QTest::addColumn<QByteArray>("latin1"); // what HXApiGetSetting copies out

    QTest::newRow("ASCII") << "plain text" << QByteArray("plain text");
    QTest::newRow("Latin-1") << QString::fromUtf8("caf\u00e9 \u00fcber") << QByteArray("caf\xe9 \xfc" "ber");
    QTest::newRow("beyond Latin-1") << QString::fromUtf8("\u20ac \u65e5\u672c") << QByteArray("? ??");
}

void TestApiSettings::textsCrossTheBoundary()
{
    QFETCH(QString, value);
    QFETCH(QByteArray, latin1);
    QCOMPARE(HXApiSetSetting(0, "apitest.text", value.toUtf8().constData(), 0), 1);
    QCOMPARE(daemonValue("apitest.text", 0, false), value);
    char buffer[64];
    QCOMPARE(HXApiGetSetting(0, "apitest.text", buffer, sizeof buffer), 1);
    QCOMPARE(QByteArray(buffer), latin1);
}

void TestApiSettings::qtStringFormsKeepEveryCharacter()
{
    const QString value = QString::fromUtf8("na\u00efve \u20ac \u65e5\u672c");
    QCOMPARE(HXApiSetSetting(kDevice, QString("apitest.qt"), value, 1), 1);
    QCOMPARE(daemonValue("apitest.qt", kDevice, true), value);
    QCOMPARE(HXApiGetSetting(kDevice, QString("ApiTest.Qt")), value);
    QCOMPARE(HXApiGetSetting(kDevice, QString("apitest.absent")), QString());
}

void TestApiSettings::callerBuffers_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<QByteArray>("expected"); // the buffer's first length + 1 bytes afterwards

    // The value is "abcdef"; every byte of the buffer starts as '#'.
    QTest::newRow("room for the NUL") << 7 << QByteArray("abcdef\0#", 8);
    QTest::newRow("NUL-padded") << 9 << QByteArray("abcdef\0\0\0#", 10);
    QTest::newRow("cut one short, ends in NUL") << 6 << QByteArray("abcde\0#", 7);
    QTest::newRow("one byte") << 1 << QByteArray("\0#", 2);
    QTest::newRow("no room at all") << 0 << QByteArray("#", 1);
    QTest::newRow("negative length") << -4 << QByteArray("#", 1);
}

void TestApiSettings::callerBuffers()
{
    QFETCH(int, length);
    QFETCH(QByteArray, expected);
    QCOMPARE(HXApiSetSetting(0, "apitest.buffer", "abcdef", 0), 1);
    char buffer[16];
    std::memset(buffer, '#', sizeof buffer);
    QCOMPARE(HXApiGetSetting(0, "apitest.buffer", buffer, length), 1);
    QCOMPARE(bytesOf(buffer, expected.size()), expected);

    // The last error is copied by the same rule.
    QCOMPARE(HXApiGetSetting(0, "apitest.absent", buffer, sizeof buffer), 0);
    std::memset(buffer, '#', sizeof buffer);
    HXApiGetLastError(buffer, length);
    QByteArray error = QByteArray("Not found").left(qMax(0, length - 1));
    if (length > 0)
        error += QByteArray(length - error.size(), '\0');
    QCOMPARE(bytesOf(buffer, error.size() + 1), error + '#');
}

void TestApiSettings::scopes_data()
{
    QTest::addColumn<int>("writeId");
    QTest::addColumn<bool>("deviceFlag");
    QTest::addColumn<int>("readId");
    QTest::addColumn<QString>("expected");

    QTest::newRow("global") << 0 << false << 0 << "written";
    QTest::newRow("a device's own value") << int(kDevice) << true << int(kDevice) << "written";
    QTest::newRow("not the other device's") << int(kDevice) << true << int(kOtherDevice) << "<none>";
    QTest::newRow("the controller's, for every device of it") << int(kDevice) << false << int(kOtherDevice) << "written";
}

void TestApiSettings::scopes()
{
    QFETCH(int, writeId);
    QFETCH(bool, deviceFlag);
    QFETCH(int, readId);
    QFETCH(QString, expected);
    const QByteArray name = "apitest.scope." + QByteArray(QTest::currentDataTag()).replace(' ', '_');
    // Mixed case: the daemon stores and the readers look up the lower-case name.
    QCOMPARE(HXApiSetSetting(quint8(writeId), name.toUpper().constData(), "written", deviceFlag ? 1 : 0), 1);
    char buffer[32] = "";
    const bool found = HXApiGetSetting(quint8(readId), name.constData(), buffer, sizeof buffer) == 1;
    QCOMPARE(found ? QString::fromLatin1(buffer) : QString("<none>"), expected);
}

void TestApiSettings::missingSettings()
{
    char buffer[8] = "keep";
    QCOMPARE(HXApiGetSetting(0, "apitest.none", buffer, sizeof buffer), 0);
    QCOMPARE(lastError(), QString("Not found"));
    QCOMPARE(QByteArray(buffer), QByteArray("keep"));
    QCOMPARE(HXApiGetControllerSetting(1, "apitest.none", buffer, sizeof buffer), 0);
    QCOMPARE(lastError(), QString("Not found"));

    int size = 99;
    QCOMPARE(HXApiGetSettingSize(0, "apitest.none", &size), 0);
    QCOMPARE(size, -1);
    QCOMPARE(HXApiGetSettingSize(0, "number_of_controllers", &size), 1);
    QCOMPARE(size, 2);
    QCOMPARE(HXApiGetControllerSettingSize(1, "Device_Name", &size), 1);
    QCOMPARE(size, int(sizeof "HID touch screen"));
    // A success leaves the last failure's text.
    QCOMPARE(lastError(), QString("Not found"));
}

void TestApiSettings::integerValues()
{
    QCOMPARE(HXApiSetSettingFromInt(0, "apitest.int", -5, 0), 1);
    QCOMPARE(sqlOnFile(theDaemon->databaseFile(),
                       {"select value || '/' || is_int from vorn_setting where name = 'apitest.int' and id_vorn_controller = 0"}),
             QStringList{"-5/1"});
    int value = 0;
    QCOMPARE(HXApiGetSettingAsInt(0, "apitest.int", &value), 1);
    QCOMPARE(value, -5);

    QCOMPARE(HXApiSetSetting(0, "apitest.int", "12abc", 0), 1);
    value = 7;
    QCOMPARE(HXApiGetSettingAsInt(0, "apitest.int", &value), 1);
    QCOMPARE(value, 0);
    value = 7;
    QCOMPARE(HXApiGetSettingAsInt(0, "apitest.none", &value), 0);
    QCOMPARE(value, 0);

    int angle = 7;
    QCOMPARE(HXApiGetRotate(kDevice, &angle), 1);
    QCOMPARE(angle, 0);
    QCOMPARE(HXApiSetSettingFromInt(kDevice, "private.screen_rotation.angle", 90, 1), 1);
    QCOMPARE(HXApiGetRotate(kDevice, &angle), 1);
    QCOMPARE(angle, 90);
}

void TestApiSettings::removeByPattern()
{
    for (const char* name : {"apitest.rm.a", "apitest.rm.b", "apitest.rmkeep"})
        QCOMPARE(HXApiSetSetting(0, name, "x", 0), 1);
    QCOMPARE(HXApiRemove(0, "apitest.rm.*"), 1);
    QCOMPARE(daemonValue("apitest.rm.a", 0, false), QString("<none>"));
    QCOMPARE(daemonValue("apitest.rm.b", 0, false), QString("<none>"));
    QCOMPARE(daemonValue("apitest.rmkeep", 0, false), QString("x"));

    // A device's own value goes; its controller's shows through again.
    QCOMPARE(HXApiSetSetting(kDevice, "calibration_points", "9", 1), 1);
    QCOMPARE(HXApiRemove(kDevice, "calibration_points"), 1);
    QCOMPARE(daemonValue("calibration_points", kDevice, true), QString("2"));
}

void TestApiSettings::daemonErrorsBecomeTheLastError_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("device");
    QTest::addColumn<QString>("error");

    QTest::newRow("read-only") << int(kDevice) << "connection_key" << "x" << true << "Read only value";
    QTest::newRow("calibration points") << int(kDevice) << "calibration_points" << "3" << true
                                        << "Invalid value; must be 2, 4, 9 or 25";
    QTest::newRow("controller of an unknown device") << 200 << "apitest.x" << "y" << false << "Device not found";
}

void TestApiSettings::daemonErrorsBecomeTheLastError()
{
    QFETCH(int, id);
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(bool, device);
    QFETCH(QString, error);
    QCOMPARE(HXApiSetSetting(quint8(id), name.toUtf8().constData(), value.toUtf8().constData(), device ? 1 : 0), 0);
    QCOMPARE(lastError(), error);
}

void TestApiSettings::settingNamesAndHelp()
{
    for (const char* name : {"apitest.list.one", "apitest.list.two"})
        QCOMPARE(HXApiSetSetting(0, name, "x", 0), 1);
    const QByteArray names = "apitest.list.one\napitest.list.two";

    int length = 0;
    QCOMPARE(HXApiGetSettings(0, 0, "ApiTest.List.*", nullptr, &length), 1);
    QCOMPARE(length, names.size() + 1);
    QByteArray buffer(length, '#');
    QCOMPARE(HXApiGetSettings(0, 0, "apitest.list.*", buffer.data(), &length), 1);
    QCOMPARE(buffer, names + '\0');

    int tooShort = names.size();
    buffer.fill('#');
    QCOMPARE(HXApiGetSettings(0, 0, "apitest.list.*", buffer.data(), &tooShort), 0);
    QCOMPARE(lastError(), QString("Buffer too small"));
    QCOMPARE(buffer, QByteArray(length, '#'));
    QCOMPARE(HXApiGetSettings(0, 0, "apitest.nothing.*", buffer.data(), &length), 0);
    QCOMPARE(lastError(), QString("Not found"));

    char help[128];
    int helpLength = sizeof help;
    QCOMPARE(HXApiGetSettingHelp("USB.enum_time_secs", help, &helpLength), 1);
    QCOMPARE(QByteArray(help), QByteArray("Seconds between two searches for USB controllers; 0 means 10."));
    QCOMPARE(HXApiGetSettingHelp("apitest.nohelp", help, &helpLength), 0);
    QCOMPARE(lastError(), QString("No help text for this setting"));
    QCOMPARE(HXApiGetSettingHelp("apitest.unknown", help, &helpLength), 0);
    QCOMPARE(lastError(), QString("Not found"));
}

void TestApiSettings::versions()
{
    char driver[17];
    std::memset(driver, '#', sizeof driver);
    QCOMPARE(HXApiGetDriverVersion(driver), 1);
    QCOMPARE(QByteArray(driver), QByteArray("06.00.463"));
    QCOMPARE(driver[16], '#');

    char api[11];
    std::memset(api, '#', sizeof api);
    HXApiGetApiVersion(api);
    QCOMPARE(bytesOf(api, sizeof api), QByteArray("06.00.465\0#", 11));
}

void TestApiSettings::monitors_data()
{
    QTest::addColumn<int>("monitor");
    QTest::addColumn<bool>("valid");

    QTest::newRow("the primary") << 0 << true;
    QTest::newRow("the first") << 1 << true;
    QTest::newRow("one past the last") << int(QGuiApplication::screens().size()) + 1 << false;
    QTest::newRow("negative") << -1 << false;
}

void TestApiSettings::monitors()
{
    QFETCH(int, monitor);
    QFETCH(bool, valid);
    const QRect expected = QGuiApplication::primaryScreen()->geometry();
    unsigned long primaryHeight = 1, primaryWidth = 1, width = 1, height = 1, left = 1, top = 1;
    QCOMPARE(HXApiGetMonitorMetrics(monitor, &primaryHeight, &primaryWidth, &width, &height, &left, &top),
             valid ? 1 : 0);
    QCOMPARE(primaryHeight, (unsigned long)expected.height());
    QCOMPARE(primaryWidth, (unsigned long)expected.width());
    if (!valid) {
        QCOMPARE(lastError(), QString("Invalid value for aMonitor"));
        QCOMPARE(width + height + left + top, 4ul);
        return;
    }
    QCOMPARE(QRect(int(long(left)), int(long(top)), int(width), int(height)), expected);
}

void TestApiSettings::traceSwitch()
{
    QFile log(theDaemon->dataStore() + "/vornapi.log");
    auto logSize = [&log] { return QFileInfo(log.fileName()).size(); };
    auto tracedLines = [&log](qint64 from) {
        if (!log.open(QIODevice::ReadOnly))
            return QByteArray();
        log.seek(from);
        const QByteArray text = log.readAll();
        log.close();
        return text;
    };
    char buffer[8];
    HXApiEnableApiTrace(1);
    const qint64 before = logSize();
    HXApiGetSetting(0, "number_of_controllers", buffer, sizeof buffer);
    const QByteArray traced = tracedLines(before);
    QVERIFY2(traced.contains("DBG: Entering HXApiGetSetting number_of_controllers"), traced.constData());
    QVERIFY(traced.contains("DBG: Contacting server"));
    QVERIFY(traced.contains("DBG: Leaving HXApiGetSetting"));

    HXApiEnableApiTrace(0);
    const qint64 after = logSize();
    HXApiGetSetting(0, "number_of_controllers", buffer, sizeof buffer);
    QVERIFY(!tracedLines(after).contains("DBG: "));
}

void TestApiSettings::programNames()
{
    QCOMPARE(HXApiRegisterProgram("apitest program", 1, 0, 0), 1);
    QCOMPARE(HXApiRegisterProgram("apitest program", 0, 1, 0), 0);
    QCOMPARE(lastError(), QString("Already Running"));
    QCOMPARE(HXApiRegisterProgram("apitest program", 0, 0, 0), 1);
    QCOMPARE(HXApiRegisterProgram("apitest program", 0, 1, 0), 1);
}

void TestApiSettings::genericRequest()
{
    // Empty items from doubled separators are dropped.
    QByteArray reply = "untouched";
    QCOMPARE(InternalApiGeneric("mode=getsetting\x04\x04name=number_of_controllers\x04is_device=n\x04id=0\x04", reply), 1);
    EVKParsedArgs parsed(reply);
    parsed.Parse();
    QCOMPARE(parsed.NamedVector("value"), std::vector<QString>{"2"});
    // The library's error type crosses into the program, which can catch it.
    QVERIFY_EXCEPTION_THROWN(parsed.NamedScalar("absent", false), EVKError);

    std::vector<QString> items;
    EVKArgs::MakeArg(items, "mode", "nosuchverb");
    reply = "untouched";
    QCOMPARE(InternalApiGeneric(EVKArgs::AsString(items, 0x04).toUtf8().constData(), reply), 0);
    QCOMPARE(reply, QByteArray("untouched"));
    QCOMPARE(lastError(), QString("Unknown mode: nosuchverb"));
}

QTEST_MAIN(TestApiSettings)
#include "tst_libsettings.moc"
