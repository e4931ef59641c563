/*
 * Checks the keyboard viewer tool at two levels. KeyboardViewer::show() is called in process with
 * fakes for the input sources and the system log, and the built kbdviewer program is run as a
 * child whose exit code and standard error are compared. For the program, OnboardSession sets up a
 * private session bus, puts onboard into a chosen state and hands over the environment that leads
 * the child to both. The calls kbdviewer makes are then read back from the log file named in that
 * environment.
 */
#include "tools/kbdviewer/keyboardviewer.h"

#include "childprocess.h"
#include "dbussession.h"
#include "platformfakes.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>
#include <QtTest>

#include <csignal>

namespace {
// Both texts are compared whole with the log entry, and with the end of the program's standard
// error behind a "kbdviewer: " prefix, so a change of wording in the tool has to be made here as
// well.
const char kNotAvailable[] = "Error: Keyboard Viewer not available among the enabled input sources";
const char kNotShown[] = "Error: Keyboard Viewer could not be shown";
// Has to stay above the 5000 ms that kbdviewer itself waits for a starting onboard, or the "cannot
// start" row would time out here first.
constexpr int kGenerousMs = 15000;
const QString kOnboard = QStringLiteral("org.onboard.Onboard");
const QString kOnboardPath = QStringLiteral("/org/onboard/Onboard/Keyboard");
const QString kOnboardInterface = QStringLiteral("org.onboard.Onboard.Keyboard");

// With VORN_BUILD_DIR unset the path becomes "/vorn-gestures/kbdviewer".
QString kbdviewerPath()
{
    return QString::fromLocal8Bit(qgetenv("VORN_BUILD_DIR")) + "/vorn-gestures/kbdviewer";
}

// A file that does not exist yet gives an empty list, so a log nobody has written to counts as no
// calls. At most 1 MiB is read.
QStringList lines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.read(1 << 20)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// How onboard stands on the private bus before kbdviewer runs.
enum OnboardState { NotRunning, Shown, Hidden, NotAnswering, CannotStart };

// A session bus of its own with "onboard" first on PATH: the stand-in, or a program that never
// comes onto the bus.
class OnboardSession
{
public:
    bool start(OnboardState state)
    {
        const QString onboard = theFolder.path() + "/onboard";
        if (!theBus.start() || !QFile::link(state == CannotStart ? "/bin/false" : ONBOARD_STANDIN, onboard))
            return false;
        // The folder comes first so that its "onboard" link wins over one installed on the host.
        theEnvironment = {{"PATH", (theFolder.path() + ":/usr/bin:/bin").toUtf8()},
                          {"DBUS_SESSION_BUS_ADDRESS", theBus.address()},
                          {"VORN_TEST_ONBOARD_LOG", record().toUtf8()}};
        // In these two states nothing owns the name on the bus, so kbdviewer has to start
        // "onboard" from PATH itself.
        if (state == NotRunning || state == CannotStart)
            return true;
        if (!theStandIn.start("/usr/bin/python3", {ONBOARD_STANDIN}, theEnvironment))
            return false;
        // Waits for the name because the steps below need it: Hide would have no receiver, and a
        // process stopped before it registers would look like one that is not running.
        if (!QTest::qWaitFor([&] { return bus().interface()->isServiceRegistered(kOnboard).value(); }, kGenerousMs))
            return false;
        if (state == Hidden)
            bus().call(QDBusMessage::createMethodCall(kOnboard, kOnboardPath, kOnboardInterface, "Hide"));
        // A stopped process keeps its connection and its bus name but handles no calls, so a
        // caller finds the service and gets no answer.
        if (state == NotAnswering)
            ::kill(theStandIn.pid(), SIGSTOP);
        return true;
    }
    ~OnboardSession()
    {
        // A stopped process acts on signals such as SIGTERM only after it is continued, so it is
        // woken before it is asked to end.
        if (theStandIn.running())
            ::kill(theStandIn.pid(), SIGCONT);
        theStandIn.stop();
        // Connections are kept by name, so without this the next row would get this row's
        // connection back instead of one to its own bus.
        QDBusConnection::disconnectFromBus("onboard-test");
        theBus.stop(); // a stand-in that kbdviewer started ends with its bus
    }
    QDBusConnection bus()
    {
        // Only the first call connects; later ones get the existing connection of that name.
        return QDBusConnection::connectToBus(QString::fromLatin1(theBus.address()), "onboard-test");
    }
    QProcessEnvironment environment() const
    {
        // Begins empty, so the test's own variables, such as DISPLAY, are not passed on.
        QProcessEnvironment environment;
        for (const auto& variable : theEnvironment)
            environment.insert(QString::fromUtf8(variable.first), QString::fromUtf8(variable.second));
        return environment;
    }
    QString record() const { return theFolder.path() + "/onboard.log"; }
    bool visible()
    {
        // The reply to Get wraps the value in a variant, hence the two steps of unpacking. An
        // error or an empty reply reads as not visible.
        QDBusMessage get = QDBusMessage::createMethodCall(kOnboard, kOnboardPath, "org.freedesktop.DBus.Properties", "Get");
        get << kOnboardInterface << "Visible";
        const QDBusMessage reply = bus().call(get, QDBus::Block, kGenerousMs);
        return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
               && reply.arguments().first().value<QDBusVariant>().variant().toBool();
    }

private:
    QTemporaryDir theFolder;
    DbusSession theBus;
    ChildProcess theStandIn;
    QList<QPair<QByteArray, QByteArray>> theEnvironment;
};
}

class TestKbdviewer : public QObject
{
    Q_OBJECT
private slots:
    void selectsTheEnabledViewer_data();
    void selectsTheEnabledViewer();
    void thisHostHasNoViewer();
    void theProgramWithOnboard_data();
    void theProgramWithOnboard();
};

void TestKbdviewer::selectsTheEnabledViewer_data()
{
    QTest::addColumn<QStringList>("enabled");
    QTest::addColumn<int>("runs");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("selected");

    const QString viewer = InputSources::kKeyboardViewer;
    QTest::newRow("enabled") << QStringList{"com.apple.keylayout.US", viewer} << 1 << 0 << QStringList{viewer};
    // A second run selects the viewer again and does not toggle it, so two runs record two
    // selections.
    QTest::newRow("again while shown") << QStringList{viewer} << 2 << 0 << QStringList{viewer, viewer};
    QTest::newRow("not enabled") << QStringList{"com.apple.keylayout.US"} << 1 << 1 << QStringList();
    // "unreachable" is a marker that makes the fake's selection fail. The viewer is enabled, so
    // the attempt is still recorded.
    QTest::newRow("enabled but its keyboard not reached") << QStringList{viewer, "unreachable"} << 1 << 1
                                                          << QStringList{viewer};
}

void TestKbdviewer::selectsTheEnabledViewer()
{
    QFETCH(QStringList, enabled);
    QFETCH(int, runs);
    QFETCH(int, status);
    QFETCH(QStringList, selected);

    FakeInputSources sources;
    sources.enabled = enabled;
    sources.selectFails = enabled.contains("unreachable");
    RecordingSystemLog log;
    // The guards are declared after the fakes they point to, so they are destroyed before them.
    ScopedPlatformFake<InputSources> sourcesGuard(&sources);
    ScopedPlatformFake<SystemLog> logGuard(&log);
    for (int run = 0; run < runs; ++run)
        QCOMPARE(KeyboardViewer::show(), status);
    QCOMPARE(sources.selected, selected);
    // Each failing run logs one entry, a successful one none.
    QCOMPARE(log.entries().size(), status == 0 ? 0 : runs);
    if (status != 0) {
        QCOMPARE(log.entries().first().level, SystemLog::Error);
        QCOMPARE(log.entries().first().identity, QString("kbdviewer"));
        // An empty selection means the viewer was not found among the sources; a recorded one
        // means it was tried and failed.
        QCOMPARE(log.entries().first().message, QString(selected.isEmpty() ? kNotAvailable : kNotShown));
    }
}

void TestKbdviewer::thisHostHasNoViewer()
{
    RecordingSystemLog log;
    {
        // Only the log is replaced, so show() meets the input sources of the host itself.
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
    // Names a socket that does not exist in the empty folder, which keeps the program off the bus
    // of the desktop running the tests.
    environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + emptyFolder.path() + "/no-bus");
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(kbdviewerPath(), QStringList());
    QVERIFY(program.waitForFinished(10000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 1);
    const QByteArray errors = program.readAllStandardError();
    QVERIFY2(errors.endsWith("kbdviewer: " + QByteArray(kNotAvailable) + "\n"), errors.constData());
    QVERIFY2(errors.contains("Debian package \"onboard\""), errors.constData());
}

// The program itself with onboard (its stand-in) on a session bus: a keyboard it had to start
// stays shown, one that runs is toggled, and one that does not start or does not answer is a
// failure that says why.
void TestKbdviewer::theProgramWithOnboard_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QByteArray>("reason");

    QTest::newRow("not running: started and left shown") << int(NotRunning) << 0 << QStringList{"Show"} << true
                                                         << QByteArray();
    QTest::newRow("shown: toggled off") << int(Shown) << 0 << QStringList{"ToggleVisible"} << false << QByteArray();
    QTest::newRow("hidden: toggled on") << int(Hidden) << 0 << QStringList{"ToggleVisible"} << true << QByteArray();
    // In the rows with status 1 the calls and visible columns are not compared, only the reason
    // is.
    QTest::newRow("never answers") << int(NotAnswering) << 1 << QStringList() << false
                                   << QByteArray("Did not receive a reply");
    QTest::newRow("cannot start (no display, no bus)") << int(CannotStart) << 1 << QStringList() << false
                                                       << QByteArray("showed no interface within 5000 ms");
}

void TestKbdviewer::theProgramWithOnboard()
{
    QFETCH(int, state);
    QFETCH(int, status);
    QFETCH(QStringList, calls);
    QFETCH(bool, visible);
    QFETCH(QByteArray, reason);

    OnboardSession onboard;
    QVERIFY(onboard.start(OnboardState(state)));
    // Set-up may already have logged something, such as the Hide call. With one line there, mid(1)
    // leaves just what kbdviewer caused.
    const int before = lines(onboard.record()).size();
    QProcess program;
    program.setProcessEnvironment(onboard.environment());
    program.start(kbdviewerPath(), QStringList());
    QVERIFY(program.waitForFinished(kGenerousMs));
    const QByteArray errors = program.readAllStandardError();
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    // QVERIFY2 rather than QCOMPARE, so that a wrong exit code is reported with the program's own
    // messages.
    QVERIFY2(program.exitCode() == status, errors.constData());
    if (status == 0) {
        QCOMPARE(lines(onboard.record()).mid(before), calls);
        QCOMPARE(onboard.visible(), visible);
        return;
    }
    QVERIFY2(errors.contains(reason), errors.constData());
    QVERIFY2(errors.endsWith("kbdviewer: " + QByteArray(kNotShown) + "\n"), errors.constData());
}

QTEST_GUILESS_MAIN(TestKbdviewer)
#include "tst_kbdviewer.moc"
