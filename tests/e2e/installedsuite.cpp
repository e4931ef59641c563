/*
 * Copies an installed suite into a temporary folder, lays an ini with a free port in the copy, and
 * provides the paths, home folders and environments to run its programs there. prepare() has to
 * succeed before the rest is of use, since the program paths and VORN_ROOT point into the copy it
 * makes. A step that fails leaves its reason in theError. Programs can be run as this process's
 * user or as another one, and each user gets a separate home.
 */
#include "installedsuite.h"

#include "daemonprocess.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <unistd.h>

namespace {
// Gives the exit code, or -1 when the program did not start, crashed or ran longer than timeoutMs.
// Standard output and standard error arrive together in *output, which may be null.
int run(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
        QByteArray* output, int timeoutMs)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool ended = process.waitForFinished(timeoutMs);
    if (!ended)
        process.kill();
    // After a kill this waits up to five seconds for the process to be gone before its output is
    // read; for one that has already ended it returns at once.
    process.waitForFinished(5000);
    if (output)
        *output = process.readAll();
    return ended && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}
}

bool InstalledSuite::prepare()
{
    if (!theFolder.isValid()) {
        theError = QStringLiteral("no temporary folder");
        return false;
    }
    // Readable by the other users a scenario runs programs as, as an installed tree is.
    QFile::setPermissions(theFolder.path(), QFile::permissions(theFolder.path()) | QFile::ReadOther | QFile::ExeOther);
    QByteArray output;
    const QString installed = QString::fromLocal8Bit(qgetenv("VORN_E2E_INSTALLED"));
    // The Library folder tells a laid suite from a path that merely exists.
    if (installed.isEmpty() || !QFile::exists(installed + QStringLiteral("/Library"))) {
        theError = QStringLiteral("no installed suite at \"%1\" (the e2e_install test lays it)").arg(installed);
        return false;
    }
    // The scenarios work on a copy, so the installed tree stays as it was for others. The -a keeps
    // modes and symbolic links. root() must not exist yet, or cp would put the tree inside it as a
    // subfolder.
    if (run(QStringLiteral("cp"), {QStringLiteral("-a"), installed, root()}, QProcessEnvironment::systemEnvironment(),
            &output, 60000)
        != 0) {
        theError = QStringLiteral("the installed suite was not copied: ") + QString::fromLocal8Bit(output);
        return false;
    }
    // A port of its own keeps this copy's daemon apart from any other that is running on the
    // machine.
    thePort = DaemonProcess::freePort();
    const QString ini = root() + QStringLiteral("/Library/Preferences/vorn/vorn.ini");
    if (run(QStringLiteral("bash"),
            {QStringLiteral(VORN_SOURCE_DIR "/scripts/lay-ini.sh"), ini, QString::number(thePort)},
            QProcessEnvironment::systemEnvironment(), &output, 20000)
        != 0) {
        theError = QStringLiteral("the ini was not laid: ") + QString::fromLocal8Bit(output);
        return false;
    }
    return true;
}

QString InstalledSuite::program(Program program) const
{
    const QString support = root() + QStringLiteral("/Library/Application Support/VORN/");
    // The name appears twice in the path: "VORN TUIO" gives "VORN TUIO.app/Contents/MacOS/VORN
    // TUIO" under the folder.
    const auto bundle = [&](const QString& folder, const QString& name) {
        return folder + name + QStringLiteral(".app/Contents/MacOS/") + name;
    };
    const QString utilities = root() + QStringLiteral("/Applications/Utilities/");
    // There is no default case, so a compiler can warn when a new Program value is not handled;
    // the return at the end is for values outside the enum.
    switch (program) {
    case Daemon: return support + QStringLiteral("vorn");
    case Agent: return bundle(support, QStringLiteral("VORN Daemon"));
    case Gestures: return bundle(utilities, QStringLiteral("VORN Gestures"));
    case Tuio: return bundle(utilities, QStringLiteral("VORN TUIO"));
    case Calibrate: return bundle(utilities, QStringLiteral("VORN Calibrate"));
    case Annotate: return bundle(utilities, QStringLiteral("VORN Annotate"));
    case Test: return bundle(utilities, QStringLiteral("VORN Test"));
    case Utils: return root() + QStringLiteral("/usr/local/bin/vornutils");
    }
    return QString();
}

// A negative uid stands for the user of this process and gives "home"; uid 4242 gives "home-4242".
// The folders are made on the first call for a user, and later calls return the same path with its
// contents kept.
QString InstalledSuite::home(int uid)
{
    const QString path = theFolder.filePath(uid < 0 ? QStringLiteral("home") : QStringLiteral("home-%1").arg(uid));
    if (!QFile::exists(path)) {
        for (const QString& folder : {QStringLiteral("/.config"), QStringLiteral("/runtime")}) {
            QDir().mkpath(path + folder);
            // Only the owner may enter, as is required of a runtime folder. This comes before the
            // change of owner, after which only root could still set the mode.
            QFile::setPermissions(path + folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        if (uid >= 0) {
            // The empty name is the home itself, which mkpath made as this process's user and
            // which must be handed over too. Giving files to another user needs root; if it fails,
            // theError is set and the path is still returned. The uid serves as the group id as
            // well.
            for (const QString& folder : {QString(), QStringLiteral("/.config"), QStringLiteral("/runtime")}) {
                if (chown(QFile::encodeName(path + folder).constData(), uid_t(uid), gid_t(uid)) != 0)
                    theError = QStringLiteral("cannot give %1 to user %2").arg(path + folder).arg(uid);
            }
        }
    }
    return path;
}

QProcessEnvironment InstalledSuite::environment(int uid)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString userHome = home(uid);
    environment.insert(QStringLiteral("VORN_ROOT"), root());
    environment.insert(QStringLiteral("HOME"), userHome);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), userHome + QStringLiteral("/.config"));
    // Another user has a runtime folder of its own and no way onto this user's session bus.
    if (uid >= 0) {
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), userHome + QStringLiteral("/runtime"));
        // Nothing here creates a socket at this path, so a program that tries the session bus
        // finds none.
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + userHome + QStringLiteral("/no-bus"));
    }
    // A platform chosen for the test process, such as offscreen, would otherwise be inherited, and
    // the programs would open no windows on the X display.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // Qt's windows without GL: Xvfb has no GL of its own worth loading.
    environment.insert(QStringLiteral("QT_XCB_GL_INTEGRATION"), QStringLiteral("none"));
    return environment;
}

int InstalledSuite::utils(const QStringList& arguments, QByteArray* output, int timeoutMs)
{
    // run() switches no user, so vornutils runs as the user of this process; the result is the
    // exit code or -1, as run() gives it.
    return run(program(Utils), arguments, environment(), output, timeoutMs);
}
