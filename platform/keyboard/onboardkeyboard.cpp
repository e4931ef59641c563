#include "platform/keyboard/onboardkeyboard.h"

#include "platform/keyboard/onboardwatcher.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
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

bool onMainThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}
}

OnboardKeyboard::OnboardKeyboard()
    : theWatcher(std::make_unique<OnboardWatcher>(timeoutMs))
{
    theRequests.setMaxThreadCount(1);
}

OnboardKeyboard::~OnboardKeyboard()
{
    // What has not begun is dropped; what has is bounded by its calls' limits.
    theRequests.clear();
    theRequests.waitForDone();
}

bool OnboardKeyboard::installed() const
{
    return !QStandardPaths::findExecutable(program).isEmpty();
}

// Asked of the bus itself, within the call's bound: off the main thread only.
bool OnboardKeyboard::running() const
{
    QDBusMessage hasOwner = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                           QStringLiteral("/org/freedesktop/DBus"),
                                                           QStringLiteral("org.freedesktop.DBus"),
                                                           QStringLiteral("NameHasOwner"));
    hasOwner << kService;
    const QDBusMessage reply = QDBusConnection::sessionBus().call(hasOwner, QDBus::Block, timeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
           && reply.arguments().first().toBool();
}

bool OnboardKeyboard::isAvailable()
{
    if (installed() || theWatcher->running())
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
    return theWatcher->visible();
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
    while (!deadline.hasExpired()) {
        if (running())
            return true;
        QThread::msleep(kStartPollMs);
    }
    if (launch)
        qCWarning(lcOnboard) << program << "started (pid" << pid << ") but showed no interface within"
                             << startTimeoutMs << "ms";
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

bool OnboardKeyboard::request(Request request)
{
    if (!onMainThread())
        return perform(request);
    if (!isAvailable())
        return false;
    theRequests.start([this, request] { perform(request); });
    return true;
}

bool OnboardKeyboard::perform(Request request)
{
    switch (request) {
    case Show:
        return call("Show");
    case Hide:
        // Nothing to hide when it does not run: no need to start it.
        return !running() || call("Hide");
    case Toggle:
        // onboard shows itself when it starts: a toggle that has to start it is a show, or the
        // keyboard it started would be hidden again at once.
        return running() ? call("ToggleVisible") : call("Show");
    }
    return false;
}

bool OnboardKeyboard::show()
{
    return request(Show);
}

bool OnboardKeyboard::hide()
{
    return request(Hide);
}

bool OnboardKeyboard::toggle()
{
    return request(Toggle);
}
