// The suite as "cmake --install" lays it under a prefix: every program that the code starts by
// path lies where the code's own path functions look for it and runs from there, the service
// unit and the desktop entries pass their validators, an install over an older one replaces its
// files and keeps the settings, and a root this user cannot write is refused with the reason.
#include "installedtree.h"

#include "console/agentlauncher.h"
#include "platform/globalloginitemrequest.h"
#include "platform/loginitems.h"
#include "platform/pathmapper.h"
#include "tools/uninstall/uninstallsteps.h"

#include <QStandardPaths>
#include <QtTest>

#include <unistd.h>

class TestInstallLayout : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void programsLieWhereTheCodeStartsThem();
    void entriesStartInstalledPrograms();
    void entriesPassTheirValidators();
    void programsRunFromTheirPlace();
    void anOlderInstallIsReplacedAndItsSettingsKept();
    void aRootThisUserCannotWriteIsRefused();

private:
    QStringList entryFiles() const;

    InstalledTree theTree;
};

namespace {
// What the uninstaller names but this suite does not have (another edition's programs).
bool elsewhere(const QString& program)
{
    return program.contains("vornprocesses") || program.contains("Skylin");
}

// The helpers the gestures app runs from its own program's folder.
const QStringList kGesturesHelpers{"kbdviewer", "installVORNInkingPrefPane.py", "removeVORNInkingPrefPane.py"};

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}
}

void TestInstallLayout::initTestCase()
{
    QVERIFY2(theTree.install(), qPrintable(theTree.error()));
    // The code's path functions map under this root as the installed programs do.
    qputenv("VORN_ROOT", QFile::encodeName(theTree.root()));
}

void TestInstallLayout::programsLieWhereTheCodeStartsThem()
{
    QStringList programs;
    // The tray agent's tools.
    for (const char* tool : {AgentLauncher::kCalibrate, AgentLauncher::kTest, AgentLauncher::kAnnotate})
        programs << AgentLauncher::toolProgram(AgentLauncher::appsFolder(), QString::fromLatin1(tool));
    // What the uninstaller runs by path: the utility and the per-user apps.
    QString gestures;
    QString tuio;
    for (int progress = 0; progress <= 90; progress += 10) {
        for (const UninstallCommand& command : uninstallStep(progress)) {
            if (!command.program.contains('/') || elsewhere(command.program))
                continue;
            programs << PathMapper::map(command.program);
            if (command.program.endsWith("/VORN Gestures"))
                gestures = PathMapper::map(command.program);
            if (command.program.endsWith("/VORN TUIO"))
                tuio = PathMapper::map(command.program);
        }
    }
    QVERIFY(!gestures.isEmpty());
    for (const QString& helper : kGesturesHelpers)
        programs << QFileInfo(gestures).dir().filePath(helper);
    // The TUIO app's helper that pkexec runs, found from the app's own program.
    QVERIFY(!tuio.isEmpty());
    PathMapper::setRunningExecutable(tuio);
    programs << GlobalLoginItemRequest::helperPath();
    PathMapper::setRunningExecutable(QString());
    // What the daemon runs and reads, from the daemon's own code.
    QProcess daemonPaths;
    daemonPaths.start(DAEMON_PATHS_PATH, QStringList());
    QVERIFY(daemonPaths.waitForFinished(10000));
    const QStringList lines = QString::fromUtf8(daemonPaths.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    for (const QString& line : lines)
        programs << line.section('=', 1);

    for (const QString& program : programs) {
        QVERIFY2(program.startsWith(theTree.root() + '/'), qPrintable(program));
        QVERIFY2(QFileInfo::exists(program), qPrintable(program));
        if (!program.endsWith(".py") && !program.endsWith('/'))
            QVERIFY2(QFileInfo(program).isExecutable(), qPrintable(program));
    }
    const QString bootstrap = lines.last().section('=', 1);
    for (const char* schema : {"dbms/evk", "dbms/vorn"})
        QVERIFY2(!QDir(bootstrap + schema).entryList({"*.sqlite"}).isEmpty(), schema);
}

QStringList TestInstallLayout::entryFiles() const
{
    QStringList files;
    for (const QString& folder : {LoginItems::folder(LoginItems::Global), theTree.path("/usr/share/applications")}) {
        for (const QString& name : QDir(folder).entryList({"*.desktop"}, QDir::Files))
            files << folder + '/' + name;
    }
    return files;
}

void TestInstallLayout::entriesStartInstalledPrograms()
{
    // The login items as the suite's own code lists them: the agent and the gestures app.
    QList<LoginItem> items;
    QVERIFY(LoginItems::instance().list(LoginItems::Global, &items));
    QStringList names;
    for (const LoginItem& item : items)
        names << item.displayName;
    names.sort();
    QCOMPARE(names, QStringList({"VORN Daemon", "VORN Gestures"}));

    const QStringList files = entryFiles();
    QCOMPARE(files.size(), 7);
    QStringList started;
    for (const QString& file : files) {
        const QString program = InstalledTree::programOf(InstalledTree::valueOf(file, "Exec"));
        QVERIFY2(QFileInfo(program).isExecutable() && program.startsWith(theTree.root() + '/'), qPrintable(file));
        started << QFileInfo(program).fileName();
        // This build was configured for another folder, so each entry names the root it runs in.
        QVERIFY2(InstalledTree::valueOf(file, "Exec").startsWith("env \"VORN_ROOT=" + theTree.root() + "\" "),
                 qPrintable(file));
    }
    started.removeDuplicates();
    started.sort();
    QCOMPARE(started, QStringList({"VORN Annotate", "VORN Calibrate", "VORN Daemon", "VORN Gestures", "VORN Test"}));

    const QString unit = theTree.path("/lib/systemd/system/vorn.service");
    QVERIFY(QFileInfo(InstalledTree::programOf(InstalledTree::valueOf(unit, "ExecStart"))).isExecutable());
    QCOMPARE(InstalledTree::valueOf(unit, "Environment"), "\"VORN_ROOT=" + theTree.root() + "\"");
}

void TestInstallLayout::entriesPassTheirValidators()
{
    const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
    const QString analyzer = QStandardPaths::findExecutable("systemd-analyze");
    if (validator.isEmpty() || analyzer.isEmpty())
        QSKIP("desktop-file-validate or systemd-analyze is not installed (scripts/install-deps.sh installs both)");
    for (const QString& file : entryFiles()) {
        QProcess check;
        check.setProcessChannelMode(QProcess::MergedChannels);
        check.start(validator, {file});
        QVERIFY(check.waitForFinished(10000));
        const QByteArray said = check.readAll();
        QVERIFY2(check.exitCode() == 0 && said.trimmed().isEmpty(), qPrintable(file + ": " + said));
    }
    // The manual it names is the package's, which this root does not put on the man path.
    QProcess verify;
    verify.setProcessChannelMode(QProcess::MergedChannels);
    verify.start(analyzer, {"verify", "--man=no", theTree.path("/lib/systemd/system/vorn.service")});
    QVERIFY(verify.waitForFinished(20000));
    const QByteArray said = verify.readAll();
    QVERIFY2(verify.exitCode() == 0, said.constData());
}

void TestInstallLayout::programsRunFromTheirPlace()
{
    const QStringList missing = theTree.unresolvedLibraries();
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join('\n')));
    // The installed daemon makes its database from the schema scripts the install laid.
    QProcess daemon;
    daemon.setProcessChannelMode(QProcess::MergedChannels);
    daemon.start(theTree.path("/Library/Application Support/VORN/vorn"), {"-dbinitonly"});
    QVERIFY(daemon.waitForFinished(20000));
    QVERIFY2(daemon.exitCode() == 0, daemon.readAll().constData());
    QVERIFY(QFileInfo(theTree.path("/Library/Preferences/vorn/db/vorn.db")).size() > 0);
}

void TestInstallLayout::anOlderInstallIsReplacedAndItsSettingsKept()
{
    const QString utility = theTree.path("/usr/local/bin/vornutils");
    const QByteArray installed = readAll(utility);
    const QString schemas = theTree.path("/Library/Application Support/VORN/bootstrap/dbms/vorn/");
    const QStringList scripts = QDir(schemas).entryList({"*.sqlite"}, QDir::Files, QDir::Name);
    QVERIFY(!installed.isEmpty() && !scripts.isEmpty());

    // An older suite: other programs and entries, a schema script since dropped, and the user's
    // settings and database.
    QVERIFY(writeAll(utility, "older vornutils"));
    QVERIFY(writeAll(theTree.path("/usr/share/applications/vorn-test.desktop"), "older entry"));
    QVERIFY(writeAll(schemas + "099_dropped.sqlite", "drop table vorn_setting;"));
    const QString store = theTree.path("/Library/Preferences/vorn/");
    const QByteArray ini = "[vorn]\nlisteningport=4999\n";
    const QByteArray database = readAll(store + "db/vorn.db") + "edited";
    QVERIFY(writeAll(store + "vorn.ini", ini));
    QVERIFY(writeAll(store + "db/vorn.db", database));

    QByteArray output;
    QCOMPARE(InstalledTree::install(theTree.root(), &output), 0);
    QCOMPARE(readAll(utility), installed);
    QVERIFY(readAll(theTree.path("/usr/share/applications/vorn-test.desktop")).startsWith("[Desktop Entry]"));
    QCOMPARE(QDir(schemas).entryList({"*.sqlite"}, QDir::Files, QDir::Name), scripts);
    QCOMPARE(readAll(store + "vorn.ini"), ini);
    QCOMPARE(readAll(store + "db/vorn.db"), database);
    for (const QString& path : theTree.listed())
        QVERIFY2(!path.startsWith("/Library/Preferences/"), qPrintable(path));
}

void TestInstallLayout::aRootThisUserCannotWriteIsRefused()
{
    // root may write anywhere, so it installs as nobody; another user makes the folder read-only.
    const QString locked = theTree.folder() + "/locked";
    QVERIFY(QDir().mkpath(locked));
    QStringList runAs;
    if (::geteuid() == 0) {
        runAs = QStringList{"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
        QVERIFY(QFile::setPermissions(theTree.folder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                             | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                                             | QFileDevice::ExeOther));
    } else {
        QVERIFY(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }
    QByteArray output;
    const int status = InstalledTree::install(locked + "/vorn", &output, runAs);
    QVERIFY2(status != 0, output.constData());
    // CMake wraps the message's lines.
    const QByteArray said = output.simplified();
    QVERIFY2(said.contains("VORN cannot be installed into " + QFile::encodeName(locked) + "/vorn: "
                           + QFile::encodeName(locked) + " is not writable by this user."),
             output.constData());
    QVERIFY(!QFileInfo::exists(locked + "/vorn"));
}

QTEST_GUILESS_MAIN(TestInstallLayout)
#include "tst_installlayout.moc"
