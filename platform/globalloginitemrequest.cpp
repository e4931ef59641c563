/*
 * Carries one request to add or remove the global login item from start() to a single call of
 * done. start() settles at once whatever needs no password: the list already as wanted, a
 * privileged process, an unusable helper or no pkexec. Otherwise startHelper() launches pkexec and
 * returns, and the event loop later brings its end, a start failure or the timeout. All these
 * paths meet in finish(), where the first to arrive decides the outcome.
 */
#include "platform/globalloginitemrequest.h"

#include "platform/loginitems.h"
#include "platform/pathmapper.h"
#include "platform/trustedpath.h"
#include "platform/useridentity.h"

#include <QFileInfo>
#include <QObject>
#include <QProcess>
#include <QTimer>

namespace {

// What is read of the standard error: enough for pkexec's one line and the helper's reason.
constexpr int kMostErrorBytes = 4096;
constexpr int kMostDetailCharacters = 200;
// pkexec(1): the user dismissed the authentication dialog; not authorised, or pkexec's own error.
constexpr int kPkexecDismissed = 126;
constexpr int kPkexecRefused = 127;

// The first line of what a program said, as plain text of bounded length.
QString detailOf(const QByteArray& errors)
{
    QString line = QString::fromUtf8(errors).section(QLatin1Char('\n'), 0, 0).trimmed();
    // Each unprintable character becomes one space, so an escape sequence or tab cannot disturb
    // the message shown to the user.
    for (QChar& c : line) {
        if (!c.isPrint())
            c = QLatin1Char(' ');
    }
    return line.left(kMostDetailCharacters);
}

QString withDetail(const QString& reason, const QByteArray& errors)
{
    // The reason "R" with errors "no agent\nmore" becomes "R (no agent)"; with empty errors it
    // stays "R", without empty brackets.
    const QString detail = detailOf(errors);
    return detail.isEmpty() ? reason : reason + QStringLiteral(" (") + detail + QLatin1Char(')');
}

} // namespace

GlobalLoginItemRequest::GlobalLoginItemRequest()
    : theContext(std::make_unique<QObject>())
{
}

GlobalLoginItemRequest::~GlobalLoginItemRequest()
{
    // The context goes first, which cuts the connections: the finished signal raised by the kill
    // below then reaches no lambda and done is not called. The wait is bounded to one second.
    theContext.reset();
    if (theProcess && theProcess->state() != QProcess::NotRunning) {
        theProcess->kill();
        theProcess->waitForFinished(1000);
    }
}

QString GlobalLoginItemRequest::helperPath()
{
    return QFileInfo(PathMapper::runningExecutable()).path() + QLatin1Char('/') + QLatin1String(kHelperName);
}

void GlobalLoginItemRequest::start(bool enable, Done done)
{
    theEnable = enable;
    theDone = std::move(done);
    theRunning = true;
    theErrors.clear();
    // Nothing to change counts as success, and done runs before start() returns.
    if (isGlobalLoginItem() == enable) {
        finish(true, QString());
        return;
    }
    if (UserIdentity::instance().isPrivileged()) {
        setGlobalLoginItemEnabled(enable, false);
        // Success is judged by reading the list again after the write, as helperEnded() does for
        // the helper.
        finish(isGlobalLoginItem() == enable,
                    QStringLiteral("%1 could not be changed").arg(LoginItems::folder(LoginItems::Global)));
        return;
    }
    const QString helper = helperPath();
    QString why;
    // The helper is checked before pkexec is looked up, so a rejected one ends the request without
    // a password dialog.
    if (!TrustedPath::isTrustedProgram(helper, 0, &why)) {
        finish(false, QStringLiteral("its helper %1 may not be run as root: %2").arg(helper, why));
        return;
    }
    const QString pkexec = TrustedPath::systemProgram(QStringLiteral("pkexec"));
    if (pkexec.isEmpty()) {
        finish(false, QStringLiteral("pkexec, which asks for an administrator's password, is not installed "
                                          "(Debian package \"pkexec\")"));
        return;
    }
    startHelper(pkexec, helper);
}

void GlobalLoginItemRequest::startHelper(const QString& pkexec, const QString& helper)
{
    theProcess = std::make_unique<QProcess>();
    theProcess->setStandardOutputFile(QProcess::nullDevice());
    theProcess->setStandardInputFile(QProcess::nullDevice());
    QProcess* process = theProcess.get();
    QObject::connect(process, &QProcess::readyReadStandardError, theContext.get(), [this, process] {
        const QByteArray bytes = process->readAllStandardError();
        // All waiting bytes are read, but only what still fits is kept: with 4000 held, a chunk of
        // 500 adds 96.
        theErrors += bytes.left(qMax(0, kMostErrorBytes - theErrors.size()));
    });
    QObject::connect(process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), theContext.get(),
                     [this](int exitCode, QProcess::ExitStatus status) {
                         helperEnded(exitCode, status == QProcess::CrashExit);
                     });
    // A process that fails to start emits no finished signal, so it is reported here. Other errors
    // are passed over; a crash also emits finished and goes through helperEnded().
    QObject::connect(process, &QProcess::errorOccurred, theContext.get(), [this, process](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            finish(false, QStringLiteral("pkexec could not be started: ") + process->errorString());
    });
    theTimer = std::make_unique<QTimer>();
    theTimer->setSingleShot(true);
    QObject::connect(theTimer.get(), &QTimer::timeout, theContext.get(), [this] {
        // kill() does not wait, so finished may still arrive afterwards; finish() ignores it
        // because theRunning is already false.
        theProcess->kill();
        finish(false, QStringLiteral("no answer came from pkexec within %1 s").arg(timeoutMs / 1000));
    });
    // The timer runs before the process starts, so a start failure reported from within start()
    // can still stop it.
    theTimer->start(timeoutMs);
    process->start(pkexec, {helper, theEnable ? QStringLiteral("add") : QStringLiteral("remove")});
}

void GlobalLoginItemRequest::helperEnded(int exitCode, bool crashed)
{
    // Picks up what arrived since the last read signal, under the same limit, before the text is
    // used in a reason.
    theErrors += theProcess->readAllStandardError().left(qMax(0, kMostErrorBytes - theErrors.size()));
    // Tested first because the exit code means nothing after a crash.
    if (crashed) {
        finish(false, QStringLiteral("pkexec or its helper stopped unexpectedly"));
    } else if (exitCode == kPkexecDismissed) {
        finish(false, withDetail(QStringLiteral("the request for an administrator's password was dismissed"), theErrors));
    } else if (exitCode == kPkexecRefused) {
        finish(false, withDetail(QStringLiteral("administrator rights were not given"), theErrors));
    } else if (exitCode != 0) {
        finish(false, withDetail(QStringLiteral("its helper failed with status %1").arg(exitCode), theErrors));
    } else if (isGlobalLoginItem() != theEnable) {
        // The helper changed the install's own folder, and this process looks in another
        // (VORN_ROOT names a different root).
        finish(false, QStringLiteral("the change does not show in %1").arg(LoginItems::folder(LoginItems::Global)));
    } else {
        finish(true, QString());
    }
}

void GlobalLoginItemRequest::finish(bool succeeded, const QString& reason)
{
    // Lets only the first outcome through, so done is called once per request.
    if (!theRunning)
        return;
    theRunning = false;
    if (theTimer)
        theTimer->stop();
    // The callback is moved out and the member cleared before the call, so done already finds
    // isRunning() false. A moved-from std::function has no specified content, hence the explicit
    // null.
    const Done done = std::move(theDone);
    theDone = nullptr;
    if (done)
        done(succeeded, reason);
}
