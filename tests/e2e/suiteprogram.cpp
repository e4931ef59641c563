/*
 * Runs one child process and gathers what it writes into a buffer that only grows, so a length
 * taken at one moment serves later as the index to search or count from. Searching, counting and
 * waiting for the exit all read through output(), which moves the pending bytes there.
 */
#include "suiteprogram.h"

#include <QDeadlineTimer>

#include <csignal>

bool SuiteProgram::start(const QString& program, const QStringList& arguments,
                         const QProcessEnvironment& environment, int uid)
{
    theProcess.setUser(uid);
    theProcess.setProcessEnvironment(environment);
    theProcess.setProcessChannelMode(QProcess::MergedChannels);
    theProcess.start(program, arguments);
    return theProcess.waitForStarted(10000);
}

bool SuiteProgram::stop(int boundMs)
{
    if (!running())
        return true;
    ::kill(pid_t(theProcess.processId()), SIGTERM);
    if (theProcess.waitForFinished(boundMs))
        return true;
    theProcess.kill();
    theProcess.waitForFinished(5000);
    return false;
}

QByteArray SuiteProgram::output()
{
    // The zero wait lets QProcess take in what the pipe holds, as no event loop need be running.
    if (running())
        theProcess.waitForReadyRead(0);
    theOutput += theProcess.readAll();
    return theOutput;
}

bool SuiteProgram::waitForOutput(const QByteArray& text, int timeoutMs, int from)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (output().indexOf(text, from) < 0) {
        // The last look catches text written just before the end.
        if (deadline.hasExpired() || !running())
            return output().indexOf(text, from) >= 0;
        theProcess.waitForReadyRead(20);
    }
    return true;
}

int SuiteProgram::count(const QByteArray& text, int from)
{
    return output().mid(from).count(text);
}

int SuiteProgram::waitForExit(int timeoutMs)
{
    if (running() && !theProcess.waitForFinished(timeoutMs))
        return -1;
    output();
    return theProcess.exitStatus() == QProcess::NormalExit ? theProcess.exitCode() : -1;
}
