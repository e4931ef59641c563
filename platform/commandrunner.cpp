/*
 * Runs a program to its end or to a time limit and reports how it ended, or starts one and leaves
 * it to itself. Callers reach it through instance(), which a test can point at a fake.
 */
#include "platform/commandrunner.h"
#include "platform/platformservice.h"

#include <QProcess>

CommandResult CommandRunner::run(const QString& program, const QStringList& arguments, int timeoutMs) const
{
    CommandResult result;
    QProcess process;
    process.start(program, arguments, QIODevice::ReadWrite);
    // The result still holds its defaults here: NotStarted, with exit code -1.
    if (!process.waitForStarted(timeoutMs))
        return result;
    // A child that reads its standard input meets end of file at once, instead of waiting for
    // input until the time runs out.
    process.closeWriteChannel();

    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        // Gives the killed child up to a second to be collected; what it wrote before is still
        // read below.
        process.waitForFinished(1000);
        result.outcome = CommandResult::TimedOut;
    } else if (process.exitStatus() == QProcess::CrashExit) {
        result.outcome = CommandResult::Crashed;
    } else {
        result.outcome = CommandResult::Finished;
        result.exitCode = process.exitCode();
    }
    result.standardOutput = process.readAllStandardOutput();
    result.standardError = process.readAllStandardError();
    return result;
}

bool CommandRunner::startDetached(const QString& program, const QStringList& arguments,
                                  const QString& workingFolder) const
{
    return QProcess::startDetached(program, arguments, workingFolder);
}

CommandRunner& CommandRunner::instance()
{
    return PlatformService<CommandRunner>::get();
}

void CommandRunner::setInstance(CommandRunner* fake)
{
    PlatformService<CommandRunner>::set(fake);
}
