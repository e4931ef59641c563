/*
 * Turns show, hide and toggle requests into blocking D-Bus calls to onboard, launching the program
 * first when a request needs it. Show and toggle go through call(), which goes through start();
 * hiding and reading the visibility test running() first and answer at once when nothing is on the
 * bus. Concurrent starts share one deadline under a mutex, so callers that arrive together launch
 * the program once and then poll for its bus name side by side.
 */
#include "platform/atspi/onboardkeyboard.h"

#include "platform/dbusproperty.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QLoggingCategory>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

namespace {
Q_LOGGING_CATEGORY(lcOnboard, "vorn.platform.onscreenkeyboard", QtWarningMsg)

const QString kService = QStringLiteral("org.onboard.Onboard");
const QString kPath = QStringLiteral("/org/onboard/Onboard/Keyboard");
const QString kInterface = QStringLiteral("org.onboard.Onboard.Keyboard");
constexpr int kStartPollMs = 50;
}

bool OnboardKeyboard::installed() const
{
    return !QStandardPaths::findExecutable(program).isEmpty();
}

// Judges by the bus name, not by a process: a program just launched does not count as running
// until it has registered. Without a session bus the interface pointer is null and the answer is
// false.
bool OnboardKeyboard::running() const
{
    const QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    return bus && bus->isServiceRegistered(kService).value();
}

bool OnboardKeyboard::isAvailable()
{
    // Running is tested first, so a keyboard already on the bus counts even when its program is
    // not found on the PATH.
    if (running() || installed())
        return true;
    QMutexLocker lock(&theLogMutex);
    if (!theMissingLogged) {
        qCWarning(lcOnboard).noquote() << QStringLiteral("no on-screen keyboard: %1 is not installed (Debian package "
                                                         "\"onboard\")").arg(program);
        theMissingLogged = true;
    }
    return false;
}

bool OnboardKeyboard::isVisible()
{
    if (!running())
        return false;
    QVariant visible;
    return readDbusProperty(QDBusConnection::sessionBus(), kService, kPath, kInterface, QStringLiteral("Visible"),
                            timeoutMs, &visible)
           && visible.toBool();
}

bool OnboardKeyboard::start()
{
    if (running())
        return true;
    if (!installed())
        return isAvailable(); // logs what is missing
    bool launch = false;
    QDeadlineTimer deadline;
    {
        // One start at a time; a caller meanwhile waits for that one's interface, not for the lock.
        QMutexLocker lock(&theStartMutex);
        // A default-constructed QDeadlineTimer has already expired, so the first caller launches.
        // One that arrives 2 s into a 5000 ms start finds the timer still running, launches
        // nothing and polls for the remaining 3 s.
        if (theStartDeadline.hasExpired()) {
            theStartDeadline.setRemainingTime(startTimeoutMs);
            launch = true;
        }
        deadline = theStartDeadline;
    }
    qint64 pid = 0;
    if (launch && !QProcess::startDetached(program, arguments, QString(), &pid)) {
        qCWarning(lcOnboard) << "cannot start" << program;
        return false;
    }
    // Looks every 50 ms, so about 100 times at most in 5000 ms, and returns as soon as the name
    // appears.
    while (!deadline.hasExpired()) {
        if (running())
            return true;
        QThread::msleep(kStartPollMs);
    }
    if (launch)
        qCWarning(lcOnboard) << program << "started (pid" << pid << ") but showed no interface within"
                             << startTimeoutMs << "ms";
    // One last look, for a name registered during the final sleep.
    return running();
}

bool OnboardKeyboard::call(const char* method)
{
    if (!start())
        return false;
    const QDBusMessage request = QDBusMessage::createMethodCall(kService, kPath, kInterface, QString::fromLatin1(method));
    const QDBusMessage reply = QDBusConnection::sessionBus().call(request, QDBus::Block, timeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return true;
    qCWarning(lcOnboard) << "onboard" << method << "failed:" << reply.errorMessage();
    return false;
}

bool OnboardKeyboard::show()
{
    return call("Show");
}

bool OnboardKeyboard::hide()
{
    // Nothing to hide when it does not run: no need to start it.
    return !running() || call("Hide");
}

bool OnboardKeyboard::toggle()
{
    // onboard shows itself when it starts: a toggle that has to start it is a show, or the
    // keyboard it started would be hidden again at once.
    if (!running())
        return call("Show");
    return call("ToggleVisible");
}
