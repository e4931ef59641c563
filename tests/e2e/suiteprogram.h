#pragma once

// One installed program of the suite started by an end-to-end test, as a user starts it: its
// standard output and error kept together, ended by its pid (SIGTERM, then SIGKILL after the
// bound) when the object goes, and killed with the test however the test ends. It runs as
// another user when given a uid.

#include "userprocess.h"

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

class SuiteProgram
{
public:
    SuiteProgram() = default;
    ~SuiteProgram() { stop(); }
    SuiteProgram(const SuiteProgram&) = delete;
    SuiteProgram& operator=(const SuiteProgram&) = delete;

    // False, with the output so far, when it did not start.
    bool start(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
               int uid = -1);
    // Ends it: SIGTERM, SIGKILL when it has not ended within boundMs. True when it ended by itself.
    bool stop(int boundMs = 10000);
    bool running() const { return theProcess.state() != QProcess::NotRunning; }
    qint64 pid() const { return theProcess.processId(); }

    // What it wrote so far; a mark() is its length at a moment.
    QByteArray output();
    int mark() { return output().size(); }
    // Waits until what it wrote after the mark holds the text; false when it did not within the
    // bound or it ended first.
    bool waitForOutput(const QByteArray& text, int timeoutMs, int from = 0);
    // How often the text comes after the mark.
    int count(const QByteArray& text, int from = 0);
    // Waits for its end; its exit status, -1 when it did not end or ended by a signal.
    int waitForExit(int timeoutMs);

private:
    UserProcess theProcess;
    QByteArray theOutput;
};
