/*
 * Polls the process table until a given process is gone, then starts an application detached from
 * this one. The words are checked first, so a help request or a wrong count ends the run before
 * any waiting. When the checks run out, the loop ends without a start and the status is still 0.
 */
#include "tools/relaunch/relaunch.h"

#include "platform/commandrunner.h"
#include "platform/commandwords.h"
#include "platform/pathmapper.h"
#include "platform/processtable.h"

#include <QThread>

#include <cstdio>
#include <cstdlib>

namespace {
const char* const kUsage =
    "Usage: relaunch <application path> <process id>\n"
    "Waits (about a minute at most) for the process to end, then starts the application with the\n"
    "one word restartedFromSleep; an .app folder starts the program in it.\n"
    "  -h, --help  this text\n"
    "Exit status: 0, also when nothing was started; 1 for another number of words.\n";
}

int Relaunch::run(const QStringList& arguments, int checks, int intervalMs)
{
    const CommandWords usage(QStringLiteral("relaunch"), QString::fromLatin1(kUsage), 1);
    if (CommandWords::asksForHelp(arguments))
        return usage.help();
    if (arguments.size() != 2) {
        std::printf("Wrong number of arguments\n");
        std::fflush(stdout);
        return usage.refuse(QStringLiteral("it takes 2 words, not %1").arg(arguments.size()));
    }
    const QByteArray application = arguments.at(0).toUtf8();
    const QByteArray pidText = arguments.at(1).toUtf8();
    std::printf("Relaunching: %s\nWhen process with pid %s terminates\n", application.constData(),
                pidText.constData());
    // Written out before the wait, since standard output into a pipe or file is buffered and would
    // show this only at exit.
    std::fflush(stdout);

    // The C library's plain conversion: letters give 0, and no process has the id 0.
    const qint64 pid = std::strtol(pidText.constData(), nullptr, 10);
    // With the defaults, 180 checks 333 ms apart make 59,940 ms, just under a minute.
    for (int check = 0; check < checks; ++check) {
        if (!ProcessTable::instance().isRunning(pid)) {
            CommandRunner::instance().startDetached(PathMapper::bundleExecutable(arguments.at(0)),
                                                    {QStringLiteral("restartedFromSleep")});
            // Without this, each remaining check would start another copy.
            break;
        }
        QThread::msleep(intervalMs);
    }
    return 0;
}
