#pragma once

// The real daemon in a test: a temporary VORN_ROOT with the bootstrap folder laid by the shared
// lay script, a vorn.ini that makes it listen on a free port, and the program itself
// ($VORN_BUILD_DIR/vorn/vorn) run in the foreground ("-e"), ended with the test program.

#include "testprocess.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <csignal>

class DaemonProcess
{
public:
    // Lays the root; extraIni is added to the [vorn] section after listeningport. The daemon
    // takes seatFile() for logind's seat file, which is not there until a test writes it (as
    // without logind), so that the host's own sessions change nothing.
    explicit DaemonProcess(const QByteArray& extraIni = QByteArray());
    // Stops a running daemon (SIGINT, then SIGKILL after a wait).
    ~DaemonProcess();

    DaemonProcess(const DaemonProcess&) = delete;
    DaemonProcess& operator=(const DaemonProcess&) = delete;

    // False, with the reason in error(), when the root could not be laid.
    bool isValid() const { return theError.isEmpty(); }
    QString error() const { return theError; }

    // Starts "vorn -e" plus the arguments and waits until it accepts connections.
    bool start(const QStringList& arguments = QStringList(), int timeoutMs = 15000);
    // Runs the program with the arguments to its end; its exit code, -1 when it did not end. Its
    // standard output and error, merged, go to output when given.
    int run(const QStringList& arguments, int timeoutMs = 15000, QByteArray* output = nullptr);
    // The signal (SIGINT by default) and wait; true when it ended by itself with status 0.
    bool stop(int timeoutMs = 10000, int signalNumber = SIGINT);
    bool isRunning() const { return theProcess.state() != QProcess::NotRunning; }
    QProcess& process() { return theProcess; }

    quint16 port() const { return thePort; }
    QString root() const { return theRoot.path(); }
    QString dataStore() const;    // <root>/Library/Preferences/vorn
    QString databaseFile() const; // <dataStore>/db/vorn.db
    QString logFile() const;      // <dataStore>/vorn.log
    QString iniFile() const;
    QString seatFile() const;     // <root>/seat0

    static QString program();     // the daemon's executable
    // Runs this executable instead: a test build of the daemon.
    void setProgram(const QString& path) { theProgram = path; }
    // A loopback port that nothing listens on now and no other test program takes.
    static quint16 freePort();

private:
    QProcessEnvironment environment() const;
    bool waitUntilListening(int timeoutMs);
    // Warns with the daemon's output and the end of its log.
    void reportUnclean(const char* what);

    QString executable() const { return theProgram.isEmpty() ? program() : theProgram; }

    // In memory where the host has a tmpfs: every stored setting is a database commit, and on a
    // busy disk their syncs, not the daemon, set a test's pace.
    static QString rootTemplate();

    QTemporaryDir theRoot{rootTemplate()};
    QString theProgram;
    quint16 thePort = 0;
    QString theError;
    TestProcess theProcess;
};
