#include "tools/installermessage/installermessage.h"
#include "tools/installermessage/installerlogfollower.h"
#include "tools/installermessage/installerlogscan.h"
#include "tools/installermessage/installerprompter.h"
#include "tools/installermessage/messagestrings.h"
#include "tools/installermessage/processnamelookup.h"

#include "platform/pathmapper.h"
#include "platform/processtable.h"
#include "platform/systemlog.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>
#include <QTimer>

#include <cstdlib>

#include <sys/stat.h>

namespace {
void log(SystemLog::Level level, const char* text)
{
    SystemLog::instance().write(level, QStringLiteral("VORNInstallerMessage"), QString::fromUtf8(text));
}

// Waits with the event loop running, so the process's own children are still reaped meanwhile.
void pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

enum class Result { None, Failed, Succeeded };

// The first line with the tag that names a result decides; "Install Failed" is tested first.
Result resultIn(const QString& collected, const QString& tag)
{
    for (const QString& line : collected.split(QLatin1Char('\n'))) {
        if (!line.contains(tag))
            continue;
        if (line.contains(QLatin1String("Install Failed"), Qt::CaseInsensitive))
            return Result::Failed;
        if (line.contains(QLatin1String("Install Succeeded"), Qt::CaseInsensitive))
            return Result::Succeeded;
    }
    return Result::None;
}

// The user's umask decides, but the copy is never readable by more than the log it came from.
mode_t savedPermissions(mode_t logPermissions)
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask & logPermissions;
}

QString proposedSavePath()
{
    const QString name = QStringLiteral("install.log");
    const QString desktop = QStandardPaths::standardLocations(QStandardPaths::DesktopLocation).value(0);
    return desktop.isEmpty() ? name : desktop + QLatin1Char('/') + name;
}
}

InstallerMessage::InstallerMessage(InstallerPrompter& prompter)
    : thePrompter(prompter)
{
}

int InstallerMessage::run()
{
    if (installerMessageAlreadyRunning()) {
        log(SystemLog::Information, "InstallerMessage already running");
        return 0;
    }

    InstallerLogFollower follower(PathMapper::map(QString::fromUtf8(kInstallLogPath)));
    QByteArray wholeLog;
    if (!follower.open() || !follower.readWhole(wholeLog)) {
        log(SystemLog::Error, "InstallerMessage error: Couldn't read in install.log");
        return 0;
    }
    log(SystemLog::Information, "Looking for Installer pid by parsing install.log...");

    const InstallerLogScan scan = scanInstallerLog(wholeLog);
    if (!scan.found) {
        log(SystemLog::Error, "Never found installer pid");
        return 0;
    }
    // The C library's plain conversion: the leading integer, 0 when there is none.
    const qint64 pid = std::strtol(scan.pidText.toLatin1().constData(), nullptr, 10);
    if (pid == 0) {
        log(SystemLog::Error, "Installer pid was not a number!");
        return 0;
    }

    QString collected;
    follower.setOffset(scan.startOffset);
    Outcome outcome = follow(follower, scan.tag, pid, collected);

    // The indicator is removed whatever the log said, and marks the installation as failed.
    const QString indicator = PathMapper::map(QString::fromUtf8(kErrorIndicatorPath));
    if (QFile::exists(indicator)) {
        QFile::remove(indicator);
        outcome.failed = true;
    }
    if (outcome.resultSeen && outcome.failed)
        alertAndSave(collected, follower.permissions());
    return 0;
}

InstallerMessage::Outcome InstallerMessage::follow(InstallerLogFollower& follower, const QString& tag, qint64 pid,
                                                   QString& collected) const
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // What the file opened at the start still holds is read before leaving it.
        const bool replaced = follower.replaced();
        follower.readInto(collected);
        pause(thePollIntervalMs);
        const Result result = resultIn(collected, tag);
        if (result != Result::None)
            return {true, result == Result::Failed};
        if (replaced) {
            log(SystemLog::Error, "InstallerMessage error: install.log was replaced, stopped following it");
            return {};
        }
        if (!ProcessTable::instance().isRunning(pid))
            return {};
        if (clock.elapsed() > thePollLimitMs)
            return {};
    }
}

void InstallerMessage::alertAndSave(const QString& collected, mode_t logPermissions) const
{
    pause(theAlertPauseMs);
    const MessageStrings strings = MessageStrings::load();
    thePrompter.alert(strings.title, strings.message, strings.button);
    const QString path = thePrompter.saveLocation(proposedSavePath());
    if (path.isEmpty())
        return;
    // A failed write leaves whatever was there before; the user is not told.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && ::fchmod(file.handle(), savedPermissions(logPermissions)) == 0
        && file.write(collected.toUtf8()) >= 0)
        file.commit();
}
