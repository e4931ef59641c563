#include "tools/kbdviewer/keyboardviewer.h"

#include "platformfakes.h"

#include <QProcess>
#include <QtTest>

namespace {
const char kNotAvailable[] = "Error: Keyboard Viewer not available among the enabled input sources";
}

class TestKbdviewer : public QObject
{
    Q_OBJECT
private slots:
    void selectsTheEnabledViewer_data();
    void selectsTheEnabledViewer();
    void thisHostHasNoViewer();
};

void TestKbdviewer::selectsTheEnabledViewer_data()
{
    QTest::addColumn<QStringList>("enabled");
    QTest::addColumn<int>("runs");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("selected");

    const QString viewer = InputSources::kKeyboardViewer;
    QTest::newRow("enabled") << QStringList{"com.apple.keylayout.US", viewer} << 1 << 0 << QStringList{viewer};
    QTest::newRow("again while shown") << QStringList{viewer} << 2 << 0 << QStringList{viewer, viewer};
    QTest::newRow("not enabled") << QStringList{"com.apple.keylayout.US"} << 1 << 1 << QStringList();
}

void TestKbdviewer::selectsTheEnabledViewer()
{
    QFETCH(QStringList, enabled);
    QFETCH(int, runs);
    QFETCH(int, status);
    QFETCH(QStringList, selected);

    FakeInputSources sources;
    sources.enabled = enabled;
    RecordingSystemLog log;
    ScopedPlatformFake<InputSources> sourcesGuard(&sources);
    ScopedPlatformFake<SystemLog> logGuard(&log);
    for (int run = 0; run < runs; ++run)
        QCOMPARE(KeyboardViewer::show(), status);
    QCOMPARE(sources.selected, selected);
    QCOMPARE(log.entries().size(), status == 0 ? 0 : runs);
    if (status != 0) {
        QCOMPARE(log.entries().first().level, SystemLog::Error);
        QCOMPARE(log.entries().first().identity, QString("kbdviewer"));
        QCOMPARE(log.entries().first().message, QString(kNotAvailable));
    }
}

void TestKbdviewer::thisHostHasNoViewer()
{
    RecordingSystemLog log;
    {
        ScopedPlatformFake<SystemLog> logGuard(&log);
        QCOMPARE(KeyboardViewer::show(), 1);
    }
    QCOMPARE(log.entries().size(), 1);
    QCOMPARE(log.entries().first().message, QString(kNotAvailable));

    // The program itself, where the gestures app looks for it, on a host without onboard (none
    // on PATH, no session bus): it says why it ends with 1, and which package is missing.
    QTemporaryDir emptyFolder;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PATH", emptyFolder.path());
    environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + emptyFolder.path() + "/no-bus");
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QString::fromLocal8Bit(qgetenv("VORN_BUILD_DIR")) + "/vorn-gestures/kbdviewer", QStringList());
    QVERIFY(program.waitForFinished(10000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 1);
    const QByteArray errors = program.readAllStandardError();
    QVERIFY2(errors.endsWith("kbdviewer: " + QByteArray(kNotAvailable) + "\n"), errors.constData());
    QVERIFY2(errors.contains("Debian package \"onboard\""), errors.constData());
}

QTEST_GUILESS_MAIN(TestKbdviewer)
#include "tst_kbdviewer.moc"
