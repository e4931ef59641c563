#pragma once

// Runs evkprobe, the framework program of these tests, under a fresh VORN_ROOT.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class ProbeRun
{
public:
    // A new root; its data store holds vorn.ini with iniText (none when iniText is null).
    explicit ProbeRun(const QByteArray& iniText = QByteArray());

    // Runs the probe with the options and, after "--", the arguments for EVKExec; false when it
    // did not finish in time.
    bool run(const QStringList& options, const QStringList& execArguments = {});

    QString root() const { return theRoot.path(); }
    QString dataStore() const { return theRoot.path() + QStringLiteral("/Library/Preferences/vorn"); }
    QString logFile(const QString& baseName = QStringLiteral("vorn")) const;

    int exitCode() const { return theExitCode; }
    bool crashed() const { return theCrashed; }
    QByteArray standardOutput() const { return theOutput; }
    QByteArray standardError() const { return theError; }
    // A "name=value" line of the probe's output.
    QString printed(const QString& name) const;
    // The log's lines without time stamps, and only those that begin with prefix.
    QStringList logLines(const QString& prefix = QString(), const QString& baseName = QStringLiteral("vorn")) const;

private:
    QTemporaryDir theRoot;
    int theExitCode = -1;
    bool theCrashed = false;
    QByteArray theOutput;
    QByteArray theError;
};
