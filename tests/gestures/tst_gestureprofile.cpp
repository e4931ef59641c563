// Gesture profiles imported into the real daemon's settings: an app-written profile restores its
// values (0xFFFFFFFF as -1, empty values as empty texts, Windows line ends), only the gestures
// app's own preferences are written, sections it does not know are skipped, and files that are
// missing, folders or too large are refused.

#include "daemonlink.h"
#include "fakegestureshell.h"

#include "vorn-gestures/input/profileimport.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {
QString settingOf(unsigned char device, const char* name, bool* found = nullptr)
{
    char buffer[256] = {};
    const bool ok = HXApiGetSetting(device, name, buffer, sizeof buffer - 1) != 0;
    if (found)
        *found = ok;
    return QString::fromUtf8(buffer);
}
}

class TestGestureProfile : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void anAppWrittenProfileRestoresItsValues();
    void filesThatAreRefused_data();
    void filesThatAreRefused();

private:
    bool writeProfile(const QString& name, const QByteArray& text);

    FakeGestureShell theShell;
    std::unique_ptr<DaemonProcess> theDaemon;
    QTemporaryDir theFolder;
};

void TestGestureProfile::initTestCase()
{
    QString error;
    theDaemon = daemonlink::startDaemon(&error);
    QVERIFY2(theDaemon, qPrintable(error));
    HXApiOpen();
    QVERIFY(daemonlink::waitUntilConnected());
    QVERIFY(theFolder.isValid());
}

void TestGestureProfile::cleanupTestCase()
{
    HXApiClose();
    if (theDaemon)
        QVERIFY(theDaemon->stop());
}

bool TestGestureProfile::writeProfile(const QString& name, const QByteArray& text)
{
    QFile file(theFolder.filePath(name));
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

void TestGestureProfile::anAppWrittenProfileRestoresItsValues()
{
    // As the app writes profiles, with the line ends of a profile that went through Windows.
    const QByteArray profile = "[vorn\\parameters]\r\n"
                               "gesture press time=0x000003E8\r\n"
                               "gesture double tap enabled=0x00000001\r\n"
                               "gesture all bits=0xFFFFFFFF\r\n"
                               "gesture action two finger tap=secondary click\r\n"
                               "gesture tuio display=\r\n"
                               "appdir.mac=/tmp/elsewhere\r\n"
                               "a line without an equals sign\r\n"
                               "\r\n"
                               "[vorn\\parameters\\7]\n"
                               "gesture device value=0x00000005\n"
                               "calibration_points=0x00000004\n"
                               "[vorn\\parameters\\300]\n"
                               "gesture wrong device=0x00000001\n"
                               "[other\\section]\n"
                               "gesture outside=text\n";
    QVERIFY(writeProfile("app.gpf", profile));
    const QString calibration = settingOf(daemonlink::kVirtualDevice, "calibration_points");
    QVERIFY(calibration != "4");
    const int clears = theShell.callsNamed("clearCaches").size();
    QTest::ignoreMessage(QtWarningMsg, "Ignoring setting that is not a gesture preference: appdir.mac");
    QTest::ignoreMessage(QtWarningMsg, "Ignoring line with syntax error: a line without an equals sign");
    QTest::ignoreMessage(QtWarningMsg, "Ignoring setting that is not a gesture preference: calibration_points");
    QTest::ignoreMessage(QtWarningMsg, "Section not supported: vorn\\parameters\\300");
    QTest::ignoreMessage(QtWarningMsg, "Ignoring setting outside a supported section: gesture wrong device");
    QTest::ignoreMessage(QtWarningMsg, "Section not supported: other\\section");
    QTest::ignoreMessage(QtWarningMsg, "Ignoring setting outside a supported section: gesture outside");
    QCOMPARE(importProfileFile(theFolder.filePath("app.gpf")), 0);
    QCOMPARE(theShell.callsNamed("clearCaches").size(), clears + 1);

    QCOMPARE(settingOf(0, "gesture press time"), QString("1000"));
    QCOMPARE(settingOf(0, "gesture double tap enabled"), QString("1"));
    QCOMPARE(settingOf(0, "gesture all bits"), QString("-1"));
    QCOMPARE(settingOf(0, "gesture action two finger tap"), QString("secondary click"));
    bool found = false;
    QCOMPARE(settingOf(0, "gesture tuio display", &found), QString());
    QVERIFY(found);
    QCOMPARE(settingOf(daemonlink::kVirtualDevice, "gesture device value"), QString("5"));
    settingOf(0, "appdir.mac", &found);
    QVERIFY(!found);
    settingOf(0, "gesture outside", &found);
    QVERIFY(!found);
    QCOMPARE(settingOf(daemonlink::kVirtualDevice, "calibration_points"), calibration);
}

void TestGestureProfile::filesThatAreRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content"); // empty: nothing is written
    QTest::addColumn<QString>("warning");
    QTest::newRow("missing") << "missing.gpf" << QByteArray() << "File not found: ";
    QTest::newRow("a folder") << "folder.gpf" << QByteArray() << "Unable to open: ";
    QTest::newRow("larger than a mebibyte") << "large.gpf"
                                            << QByteArray("[vorn\\parameters]\n") + QByteArray(1024 * 1024, '#')
                                            << "Unable to open: ";
}

void TestGestureProfile::filesThatAreRefused()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, warning);
    const QString path = theFolder.filePath(name);
    if (name == "folder.gpf")
        QVERIFY(QDir().mkpath(path));
    else if (!content.isEmpty())
        QVERIFY(writeProfile(name, content));
    const int clears = theShell.callsNamed("clearCaches").size();
    QTest::ignoreMessage(QtWarningMsg, qPrintable(warning + path));
    QCOMPARE(importProfileFile(path), -1);
    QCOMPARE(theShell.callsNamed("clearCaches").size(), clears);
}

QTEST_GUILESS_MAIN(TestGestureProfile)
#include "tst_gestureprofile.moc"
