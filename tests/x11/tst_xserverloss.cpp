// Every GUI program of the suite, from the build tree, on a private X server that is killed under
// it (SIGKILL, as a crashed session's server goes): Qt ends the program with status 1, and its end
// reaches no platform service that is gone already, whatever the order in which the process's
// statics go (a sanitizer build says so on standard error). The programs that talk to the driver
// run against the real daemon, with a virtual touch device for the calibration tool, on a session
// bus of the test's.

#include "daemonfixture.h"
#include "daemonprocess.h"
#include "dbussession.h"
#include "librarytarget.h"
#include "xvfbserver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <memory>

namespace {
constexpr int kUpMs = 30000;
constexpr int kEndMs = 15000;
constexpr unsigned char kDevice = 2;

// Where a program shows that it is up: a line of its output, or (empty) a window of its own mapped.
struct Readiness
{
    QByteArray line;
    QByteArray loggingRules; // the debug categories that print the line
};

// The process id a top-level window names (_NET_WM_PID); 0 without one.
unsigned long windowPid(Display* display, Window window)
{
    const Atom property = XInternAtom(display, "_NET_WM_PID", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    unsigned long pid = 0;
    if (XGetWindowProperty(display, window, property, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data)
            == Success
        && data && type == XA_CARDINAL && format == 32 && count == 1)
        pid = *reinterpret_cast<unsigned long*>(data);
    if (data)
        XFree(data);
    return pid;
}

// Whether the server shows a top-level window of the process, mapped and viewable.
bool showsWindowOf(const QByteArray& displayName, qint64 pid)
{
    Display* display = XOpenDisplay(displayName.constData());
    if (!display)
        return false;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    bool shown = false;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count && !shown; ++i) {
            XWindowAttributes attributes;
            shown = windowPid(display, children[i]) == static_cast<unsigned long>(pid)
                && XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable;
        }
        if (children)
            XFree(children);
    }
    XCloseDisplay(display);
    return shown;
}
} // namespace

Q_DECLARE_METATYPE(Readiness)

class TestXServerLoss : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void theProgramEndsWithOne_data();
    void theProgramEndsWithOne();

private:
    QTemporaryDir theHome;
    DbusSession theBus;
    std::unique_ptr<DaemonProcess> theDaemon;
};

void TestXServerLoss::initTestCase()
{
    QVERIFY(theHome.isValid());
    // A desktop's session bus: without one, D-Bus would start its own for the display (forked
    // from a program's threads).
    QVERIFY2(theBus.start(), qPrintable(theBus.error()));
    theDaemon = std::make_unique<DaemonProcess>("logerrors=y\n");
    QVERIFY2(theDaemon->isValid(), qPrintable(theDaemon->error()));
    QCOMPARE(theDaemon->run({"-dbinitonly"}), 0);
    sqlOnFile(theDaemon->databaseFile(), {QStringLiteral("insert into vorn_connection (id, id_vorn_controller, "
                                                         "connection_key) values (%1, 2, 'virtual.a')")
                                              .arg(kDevice)});
    QVERIFY(LibraryTarget::prepare(*theDaemon));
    QVERIFY(theDaemon->start());
    // The installer-failure notifier follows an installation of this process's that failed, and
    // says so in a window.
    const QString log = theDaemon->root() + QStringLiteral("/private/var/log/install.log");
    QVERIFY(QDir().mkpath(QFileInfo(log).path()));
    QFile file(log);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("Installer[" + QByteArray::number(QCoreApplication::applicationPid()) + "]: Install Failed\n");
}

void TestXServerLoss::cleanupTestCase()
{
    if (theDaemon && theDaemon->isRunning())
        QVERIFY(theDaemon->stop());
}

void TestXServerLoss::theProgramEndsWithOne_data()
{
    QTest::addColumn<QString>("program"); // under the build folder
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Readiness>("readiness");

    // The tray agent once it has the driver (its trust asked for at start).
    QTest::newRow("VORN Daemon") << "console/VORN Daemon" << QStringList()
                                 << Readiness{"accessibility trust asked for with a prompt",
                                              "vorn.platform.accessibility.debug=true"};
    // Its keystroke tap held by the recorder's state, and the cursor-hiding taps.
    QTest::newRow("VORN Gestures") << "vorn-gestures/VORN Gestures" << QStringList()
                                   << Readiness{"Created keyboard event tap", {}};
    // The cursor-hiding taps made, the button tap last; its cursors go to a port nobody listens on.
    QTest::newRow("VORN TUIO") << "vorn-tuio/app/VORN TUIO"
                               << QStringList{"-p", QString::number(DaemonProcess::freePort())}
                               << Readiness{"listen-only tap made for the types 0x600001e",
                                            "vorn.platform.eventtaps.debug=true"};
    QTest::newRow("VORN Calibrate") << "calibrate/VORN Calibrate" << QStringList{QStringLiteral("device=%1").arg(kDevice)}
                                    << Readiness();
    QTest::newRow("VORN Annotate") << "annotate/VORN Annotate" << QStringList() << Readiness();
    QTest::newRow("VORN Test") << "vorn-test/VORN Test" << QStringList() << Readiness();
    QTest::newRow("VORN Uninstall") << "tools/uninstall/VORN Uninstall" << QStringList{"-auth"} << Readiness();
    QTest::newRow("VORNInstallerMessage") << "tools/installermessage/VORNInstallerMessage" << QStringList()
                                          << Readiness();
}

void TestXServerLoss::theProgramEndsWithOne()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(Readiness, readiness);

    XvfbServer server;
    QVERIFY2(server.start(), qPrintable(server.error()));
    QProcessEnvironment environment = LibraryTarget::environment(*theDaemon);
    environment.insert("HOME", theHome.path());
    environment.insert("XDG_CONFIG_HOME", theHome.filePath("config"));
    environment.insert("XDG_RUNTIME_DIR", theHome.path());
    environment.insert("DISPLAY", QString::fromLatin1(server.displayName()));
    environment.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromLatin1(theBus.address()));
    environment.insert("QT_QPA_PLATFORM", "xcb");
    // Without GL, as in the sanitizer runs: Mesa's GLX crashes in a window's creation that meets a
    // server that is gone (the gestures app still makes its overlays when its tap is up), and
    // none of the programs draws with GL.
    environment.insert("QT_XCB_GL_INTEGRATION", "none");
    if (!readiness.loggingRules.isEmpty())
        environment.insert("QT_LOGGING_RULES", QString::fromLatin1(readiness.loggingRules));
    QProcess app;
    app.setProcessEnvironment(environment);
    app.setProcessChannelMode(QProcess::MergedChannels);
    app.start(qEnvironmentVariable("VORN_BUILD_DIR") + '/' + program, arguments);
    QVERIFY2(app.waitForStarted(kUpMs), qPrintable(app.errorString()));

    QByteArray seen;
    const auto up = [&] {
        seen += app.readAll();
        return readiness.line.isEmpty() ? showsWindowOf(server.displayName(), app.processId())
                                        : seen.contains(readiness.line);
    };
    const bool isUp = QTest::qWaitFor([&] { return up() || app.state() == QProcess::NotRunning; }, kUpMs) && up();
    if (!isUp) {
        app.kill();
        app.waitForFinished(kEndMs);
    }
    QVERIFY2(isUp, seen.right(2000).constData());

    server.kill();
    const bool ended = app.waitForFinished(kEndMs);
    seen += app.readAll();
    if (!ended) {
        app.kill();
        app.waitForFinished(kEndMs);
    }
    const bool reported = seen.contains("AddressSanitizer") || seen.contains("LeakSanitizer")
        || seen.contains("runtime error");
    // A failure message is cut short: a sanitizer's report goes out whole.
    if (!ended || app.exitStatus() != QProcess::NormalExit || app.exitCode() != 1 || reported)
        qWarning().noquote() << "--- the program's output:\n" << QString::fromLocal8Bit(seen);
    QVERIFY(ended);
    QCOMPARE(app.exitStatus(), QProcess::NormalExit);
    QCOMPARE(app.exitCode(), 1);
    QVERIFY(!reported);
}

QTEST_GUILESS_MAIN(TestXServerLoss)
#include "tst_xserverloss.moc"
