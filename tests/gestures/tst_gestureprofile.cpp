// Gesture profiles imported into the real daemon's settings: an app-written profile restores its
// values (0xFFFFFFFF as -1, empty values as empty texts, Windows line ends), only the names of
// the gesture data are written, each once and no more than it has names, sections it does not
// know (a handle that is none among them) are skipped, a hostile file writes nothing and logs a
// bounded number of lines, and files that are missing, folders or too large are refused.

#include "daemonlink.h"
#include "fakegestureshell.h"

#include "vorn-gestures/input/profileimport.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// The warnings of an import, gathered by a message handler.
QStringList theWarnings;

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
    void namesTheGestureDataDoesNotKnowWriteNothing();
    void theWritesAreBounded();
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
                               "gesture tuio client port=0xFFFFFFFF\r\n"
                               "gesture action two finger tap=secondary click\r\n"
                               "gesture tuio display=\r\n"
                               "appdir.mac=/tmp/elsewhere\r\n"
                               "a line without an equals sign\r\n"
                               "\r\n"
                               "[vorn\\parameters\\7]\n"
                               "gesture double tap time=0x00000005\n"
                               "gesture double tap time=0x00000006\n"
                               "calibration_points=0x00000004\n"
                               "[vorn\\parameters\\300]\n"
                               "gesture press time=0x00000001\n"
                               "[vorn\\parameters\\2147483648]\n"
                               "gesture two finger double tap time=0x00000001\n"
                               "[other\\section]\n"
                               "gesture three finger double tap time=7\n";
    QVERIFY(writeProfile("app.gpf", profile));
    const QString calibration = settingOf(daemonlink::kVirtualDevice, "calibration_points");
    QVERIFY(calibration != "4");
    const int clears = theShell.callsNamed("clearCaches").size();
    QTest::ignoreMessage(QtWarningMsg, "Ignoring setting that is not a gesture preference: appdir.mac");
    QTest::ignoreMessage(QtWarningMsg, "Ignoring line with syntax error: a line without an equals sign");
    QTest::ignoreMessage(QtWarningMsg, "Ignoring setting that is not a gesture preference: calibration_points");
    QTest::ignoreMessage(QtWarningMsg, "Section not supported: vorn\\parameters\\300");
    QTest::ignoreMessage(QtWarningMsg, "Ignoring setting outside a supported section: gesture press time");
    // A handle past int's range is no handle, not the global scope.
    QTest::ignoreMessage(QtWarningMsg, "Section not supported: vorn\\parameters\\2147483648");
    QTest::ignoreMessage(QtWarningMsg, "Ignoring setting outside a supported section: gesture two finger double tap time");
    QTest::ignoreMessage(QtWarningMsg, "Section not supported: other\\section");
    QTest::ignoreMessage(QtWarningMsg, "Ignoring setting outside a supported section: gesture three finger double tap time");
    QCOMPARE(importProfileFile(theFolder.filePath("app.gpf")), 0);
    QCOMPARE(theShell.callsNamed("clearCaches").size(), clears + 1);

    QCOMPARE(settingOf(0, "gesture press time"), QString("1000"));
    QCOMPARE(settingOf(0, "gesture double tap enabled"), QString("1"));
    QCOMPARE(settingOf(0, "gesture tuio client port"), QString("-1"));
    QCOMPARE(settingOf(0, "gesture action two finger tap"), QString("secondary click"));
    bool found = false;
    QCOMPARE(settingOf(0, "gesture tuio display", &found), QString());
    QVERIFY(found);
    // The last of a name's lines in a section wins.
    QCOMPARE(settingOf(daemonlink::kVirtualDevice, "gesture double tap time"), QString("6"));
    settingOf(0, "appdir.mac", &found);
    QVERIFY(!found);
    for (const char* name : {"gesture two finger double tap time", "gesture three finger double tap time"}) {
        settingOf(0, name, &found);
        QVERIFY2(!found, name);
    }
    QCOMPARE(settingOf(daemonlink::kVirtualDevice, "calibration_points"), calibration);
}

void TestGestureProfile::namesTheGestureDataDoesNotKnowWriteNothing()
{
    // A mebibyte of names that only look like the app's: none is written, one request each would
    // keep the driver busy for minutes, and the log gets a bounded number of lines.
    QByteArray profile = "[vorn\\parameters]\n";
    for (int n = 0; profile.size() < kMaxProfileBytes - 32; ++n)
        profile += "gesture zz" + QByteArray::number(n) + "=1\n";
    QVERIFY(writeProfile("zz.gpf", profile));
    theWarnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtWarningMsg)
            theWarnings << text;
    });
    const int result = importProfileFile(theFolder.filePath("zz.gpf"));
    qInstallMessageHandler(previous);
    QCOMPARE(result, 0);
    QCOMPARE(theWarnings.size(), 21);
    QCOMPARE(theWarnings.first(), QString("Ignoring setting that is not a gesture preference: gesture zz0"));
    QVERIFY2(theWarnings.last().endsWith(" more problems of the profile not shown"), qPrintable(theWarnings.last()));
    for (const char* name : {"gesture zz0", "gesture zz1000"}) {
        bool found = true;
        settingOf(0, name, &found);
        QVERIFY2(!found, name);
    }
}

void TestGestureProfile::theWritesAreBounded()
{
    // Every device section may set every name once; together no more than the gesture data has
    // names: the sections after that are not written.
    QByteArray profile;
    for (int handle = 0; handle <= 255; ++handle) {
        profile += "[vorn\\parameters\\" + QByteArray::number(handle) + "]\n";
        for (const char* name : {"press time", "double tap time", "two finger double tap time",
                                 "three finger double tap time", "drag pixel threshold"})
            profile += "gesture " + QByteArray(name) + "=0x00000002\n";
    }
    QVERIFY(writeProfile("sections.gpf", profile));
    ProfileSettings settings;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Ignoring \\d+ further settings: a profile sets at most"));
    QVERIFY(readProfileFile(theFolder.filePath("sections.gpf"), settings));
    QVERIFY(settings.size() < 256 * 5);
    QCOMPARE(int(settings.front().section), 0);
    QVERIFY(int(settings.back().section) < 255);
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
