#pragma once

// The suite as a user has it after "cmake --install": a copy of the tree the e2e_install test
// installed with the build's own install rules (VORN_E2E_INSTALLED), private to one test, whose
// vorn.ini names a free port (laid by scripts/lay-ini.sh, as scripts/run.sh lays a root). Its
// programs are started from there with VORN_ROOT naming it, as the README says for an install
// beside the configured prefix.

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class InstalledSuite
{
public:
    enum Program { Daemon, Agent, Gestures, Tuio, Calibrate, Annotate, Test, Utils };

    // Copies the installed tree and lays its ini; false with the reason in error().
    bool prepare();
    QString error() const { return theError; }

    QString root() const { return theFolder.filePath(QStringLiteral("root")); }
    quint16 port() const { return thePort; }
    QString program(Program program) const;
    QString libraryFolder() const { return root() + QStringLiteral("/usr/local/lib"); }
    QString databaseFile() const { return root() + QStringLiteral("/Library/Preferences/vorn/db/vorn.db"); }

    // A home of the user's own for the session's programs (owned by uid when one is given).
    QString home(int uid = -1);
    // What a program of the suite runs with: this process's desktop (DISPLAY, the session bus),
    // the root, and the user's home and configuration.
    QProcessEnvironment environment(int uid = -1);

    // Runs the installed vornutils to its end: its exit status, -1 when it did not end; its
    // merged output goes to output.
    int utils(const QStringList& arguments, QByteArray* output = nullptr, int timeoutMs = 20000);

private:
    QTemporaryDir theFolder;
    quint16 thePort = 0;
    QString theError;
};
