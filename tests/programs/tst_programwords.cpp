// Every program of the suite as built, on the words every one of them answers: -h and --help print
// its usage text on standard output and end it with 0, with no display at all; a word it does not
// take prints why and the same text on standard error and ends it with a status that is never 0;
// and a program that needs X, started in a Wayland session without X, says so in one line and ends
// with 1 instead of aborting or starting a run that posts nothing.

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/prctl.h>

namespace {
const int kBoundMs = 10000;

enum Session {
    NoDisplay,      // nothing named: no DISPLAY, no Wayland, no Qt platform
    Offscreen,      // QT_QPA_PLATFORM=offscreen, as the tests run the programs
    WaylandWithoutX // WAYLAND_DISPLAY and XDG_SESSION_TYPE=wayland, no DISPLAY
};

struct Program
{
    const char* name;  // as it names itself
    const char* path;
    const char* usage; // how its usage text begins; "<path>" stands for the path it was started by
    int refused;       // the status for a word it does not take
    bool needsX;
};

const Program kPrograms[] = {
    {"vorn", VORN_PATH, "\n<path> -[i|u|e|s|v|h]\n", 2, false},
    {"vornutils", VORNUTILS_PATH, "\nSYNTAX: vornutils {adddevice", 255, false},
    {"VORN Daemon", AGENT_PATH, "Usage: VORN Daemon [<option word>]\n", 1, true},
    {"VORN Gestures", GESTURES_PATH, "Usage: VORN Gestures [-install | -uninstall] [-phase2]\n", 2, true},
    {"VORN TUIO", TUIO_PATH, "Usage:  VORN TUIO [OPTIONS]\n", 2, true},
    {"VORN Calibrate", CALIBRATE_PATH, "Usage: VORN Calibrate [identify | device=<n> [toolbar=<m>]]\n", 4, true},
    {"VORN Annotate", ANNOTATE_PATH, "Usage: VORN Annotate\n", 2, true},
    {"VORN Test", VORNTEST_PATH, "Usage: <path> [options]\n", 1, true},
    {"VORN Uninstall", UNINSTALL_PATH, "Usage: VORN Uninstall [-s | -auth]\n", 2, true},
    {"VORNInstallerMessage", INSTALLERMESSAGE_PATH, "Usage: VORNInstallerMessage\n", 2, true},
    {"relaunch", RELAUNCH_PATH, "Usage: relaunch <application path> <process id>\n", 1, false},
    {"kbdviewer", KBDVIEWER_PATH, "Usage: kbdviewer\n", 2, false},
    {"vorn-tuio-login-item", TUIOLOGINITEM_PATH, "Usage: vorn-tuio-login-item add|remove\n", 2, false},
};

// How each program names a word it does not take, after its name.
QByteArray refusal(const QByteArray& program, const QByteArray& word)
{
    if (program == "vorn")
        return "vorn: unknown option \"" + word + "\"\n";
    if (program == "vornutils")
        return "vornutils: unknown command \"" + word + "\"\n";
    if (program == "VORN TUIO")
        return "VORN TUIO: \"" + word + "\" is not an option\n";
    if (program == "relaunch")
        return "relaunch: it takes 2 words, not 1\n";
    return program + ": unknown word \"" + word + "\"\n";
}

class Child : public QProcess
{
protected:
    void setupChildProcess() override { prctl(PR_SET_PDEATHSIG, SIGKILL); }
};

struct Run
{
    bool ended = false; // by itself, within the bound
    int status = -1;
    QByteArray out;
    QByteArray err;
};
}

Q_DECLARE_METATYPE(Session)

class TestProgramWords : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void words_data();
    void words();

private:
    Run run(const QString& path, const QStringList& arguments, Session session);
    // What -h prints, asked once per program; empty unless it ends with 0 and begins as given.
    QByteArray usageOf(const QString& path, const QByteArray& beginning);

    QTemporaryDir theHome;
    QMap<QString, QByteArray> theUsages;
};

void TestProgramWords::initTestCase()
{
    QVERIFY(theHome.isValid());
    // Qt wants its runtime folder private.
    QVERIFY(QDir(theHome.path()).mkdir("runtime"));
    QVERIFY(QFile::setPermissions(theHome.path() + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                                   | QFileDevice::ExeOwner));
}

Run TestProgramWords::run(const QString& path, const QStringList& arguments, Session session)
{
    // A root and a home of the test's own, no session bus, and no display but the one asked for.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    const QString home = theHome.path();
    environment.insert("VORN_ROOT", home + "/root");
    environment.insert("HOME", home);
    environment.insert("XDG_CONFIG_HOME", home + "/.config");
    environment.insert("XDG_RUNTIME_DIR", home + "/runtime");
    environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + home + "/no-bus");
    if (session == Offscreen)
        environment.insert("QT_QPA_PLATFORM", "offscreen");
    if (session == WaylandWithoutX) {
        environment.insert("WAYLAND_DISPLAY", "wayland-vorn-test");
        environment.insert("XDG_SESSION_TYPE", "wayland");
    }

    Child process;
    process.setProcessEnvironment(environment);
    process.start(path, arguments);
    Run result;
    result.ended = process.waitForStarted(kBoundMs) && process.waitForFinished(kBoundMs)
                   && process.exitStatus() == QProcess::NormalExit;
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(kBoundMs);
    }
    result.status = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

QByteArray TestProgramWords::usageOf(const QString& path, const QByteArray& beginning)
{
    if (!theUsages.contains(path)) {
        const Run help = run(path, {"-h"}, NoDisplay);
        if (help.ended && help.status == 0 && help.out.startsWith(beginning))
            theUsages.insert(path, help.out);
    }
    return theUsages.value(path);
}

void TestProgramWords::words_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("usage"); // how the usage text begins
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Session>("session");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("out"); // "<usage>": the text -h prints
    QTest::addColumn<QByteArray>("err");

    const QByteArray usage = "<usage>";
    for (const Program& program : kPrograms) {
        const QString name = QString::fromLatin1(program.name);
        const QByteArray bytes(program.name);
        const QByteArray beginning = QByteArray(program.usage).replace("<path>", program.path);
        QTest::addRow("%s -h", program.name) << name << program.path << beginning << QStringList{"-h"} << NoDisplay << 0
                                             << usage << QByteArray();
        QTest::addRow("%s --help", program.name) << name << program.path << beginning << QStringList{"--help"}
                                                 << NoDisplay << 0 << usage << QByteArray();
        // The one word of relaunch is a wrong count, which it also says on standard output.
        const QByteArray out = bytes == "relaunch" ? QByteArray("Wrong number of arguments\n") : QByteArray();
        QTest::addRow("%s bogusword", program.name) << name << program.path << beginning << QStringList{"bogusword"}
                                                    << Offscreen << program.refused << out
                                                    << refusal(bytes, "bogusword") + usage;
        if (program.needsX) {
            QTest::addRow("%s in Wayland without X", program.name)
                << name << program.path << beginning << QStringList() << WaylandWithoutX << 1 << QByteArray()
                << bytes + " needs an X session (or XWayland): DISPLAY is not set\n";
        }
    }
}

void TestProgramWords::words()
{
    QFETCH(QString, program);
    QFETCH(QString, path);
    QFETCH(QByteArray, usage);
    QFETCH(QStringList, arguments);
    QFETCH(Session, session);
    QFETCH(int, status);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);

    if (out.contains("<usage>") || err.contains("<usage>")) {
        const QByteArray text = usageOf(path, usage);
        QVERIFY2(!text.isEmpty(), qPrintable(program + " answered -h with no usage text"));
        out.replace("<usage>", text);
        err.replace("<usage>", text);
    }

    const Run result = run(path, arguments, session);
    QVERIFY2(result.ended,
             qPrintable(program + " did not end by itself with a status: " + QString::fromLocal8Bit(result.err)));
    QCOMPARE(result.out, out);
    QCOMPARE(result.err, err);
    QCOMPARE(result.status, status);
}

QTEST_GUILESS_MAIN(TestProgramWords)
#include "tst_programwords.moc"
