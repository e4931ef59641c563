/*
 * Tracks the front application and lists, starts, activates and ends applications through the
 * window manager's properties and messages on an X server. A watcher feeds each front change into
 * frontChanged(), which stores it under theLock and, after the first, queues a notice to the
 * application object. The window methods share one connection and the Ewmh built on it, used with
 * theLock held; the public methods take the lock and the helpers windowsOfProcess() and
 * closeWindows() rely on it. Without a live connection the window lists are empty, so activation
 * answers false and an unforced end falls back to a signal.
 */
#include "platform/x11/x11workspace.h"

#include "platform/commandrunner.h"
#include "platform/desktopentries.h"
#include "platform/x11/applicationidentity.h"
#include "platform/x11/ewmh.h"
#include "platform/x11/frontwindowwatcher.h"
#include "platform/logind/logindsession.h"
#include "platform/x11/xconnection.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLoggingCategory>

#include <X11/Xlib.h>

#include <csignal>
#include <unistd.h>

namespace {
Q_LOGGING_CATEGORY(lcWorkspace, "vorn.platform.workspace", QtWarningMsg)

// The client-message source the window-manager standard gives pagers and tools: acted on at once.
constexpr long kSourcePager = 2;
}

X11Workspace::X11Workspace(const QByteArray& display, LogindSession* session)
    : theSession(session)
{
    QString reason;
    theConnection = XConnection::open(display, &reason);
    // theEwmh stays null when the connection fails, so theConnection has to be checked before it
    // is dereferenced.
    if (theConnection)
        theEwmh = std::make_unique<Ewmh>(theConnection->display());
    else
        qCDebug(lcWorkspace, "No X server for the workspace: %s", qPrintable(reason));
    theWatcher = std::make_unique<FrontWindowWatcher>(
        display, [this](const RunningApplication& front) { frontChanged(front); });
    theWatcher->start();
    theWatcher->waitForFirstReading();
}

X11Workspace::~X11Workspace()
{
    // The watcher's callback writes theFront and takes theLock, so the watcher goes before the
    // members it uses.
    theWatcher.reset();
}

void X11Workspace::frontChanged(const RunningApplication& front)
{
    bool first = false;
    {
        QMutexLocker lock(&theLock);
        first = !theFirstSeen;
        theFirstSeen = true;
        theFront = front;
        // A reading with neither a process id nor an identifier means nothing is in front, and is
        // stored as not active.
        theFront.active = front.pid != 0 || !front.bundleIdentifier.isEmpty();
    }
    QCoreApplication* application = QCoreApplication::instance();
    // The first reading is the state at start, not an activation.
    if (first || !application)
        return;
    RunningApplication notice = front;
    notice.active = true;
    // Queued with its own copy, so the notice runs later from the event loop of the application
    // object's thread, outside theLock.
    QMetaObject::invokeMethod(application, [notice] { Workspace::postActivationNotice(notice); },
                              Qt::QueuedConnection);
}

RunningApplication X11Workspace::frontApplication() const
{
    QMutexLocker lock(&theLock);
    return theFront;
}

bool X11Workspace::isSessionActive() const
{
    return theSession ? theSession->isActive() : true;
}

QString X11Workspace::activeApplicationBundleName() const
{
    return frontApplication().bundleIdentifier;
}

QList<RunningApplication> X11Workspace::runningApplications() const
{
    // frontApplication() takes theLock itself, so it is called before the lock is taken here.
    const RunningApplication front = frontApplication();
    QMutexLocker lock(&theLock);
    if (!theConnection || !theConnection->alive())
        return {};
    const Ewmh& ewmh = *theEwmh;
    if (!ewmh.supports(Ewmh::NetClientList))
        return {};
    QList<RunningApplication> running;
    for (Ewmh::WindowId window : ewmh.windows(ewmh.root(), Ewmh::NetClientList)) {
        RunningApplication application = applicationOfWindow(ewmh, window);
        if (application.pid == 0)
            continue; // nothing to activate or quit
        // One entry per process, made from its first listed window: windows of processes 40, 52,
        // 40 give two entries.
        const bool listed = std::any_of(running.cbegin(), running.cend(),
                                        [&](const RunningApplication& other) { return other.pid == application.pid; });
        if (listed)
            continue;
        application.active = application.pid == front.pid;
        running.append(application);
    }
    return running;
}

QString X11Workspace::applicationPath(const QString& bundleIdentifier) const
{
    DesktopEntry entry;
    return DesktopEntries::instance().find(bundleIdentifier, &entry) ? entry.path : QString();
}

bool X11Workspace::launchApplication(const QString& path)
{
    QStringList command{path};
    if (path.endsWith(QLatin1String(".desktop"))) {
        DesktopEntry entry;
        QString error;
        // Only the last suffix is cut for the identifier: "org.example.editor.desktop" is read as
        // "org.example.editor".
        if (!DesktopEntries::read(path, QFileInfo(path).completeBaseName(), &entry, &error)) {
            qCWarning(lcWorkspace, "Cannot start %s: %s", qPrintable(path), qPrintable(error));
            return false;
        }
        // A directory can carry the executable bit too, hence the isFile() test.
        command = entry.arguments;
    } else if (!QFileInfo(path).isExecutable() || !QFileInfo(path).isFile()) {
        qCWarning(lcWorkspace, "Cannot start %s: not an executable file", qPrintable(path));
        return false;
    }
    return CommandRunner::instance().startDetached(command.first(), command.mid(1));
}

// The caller holds theLock. A non-empty result also tells the caller that theEwmh exists.
QList<unsigned long> X11Workspace::windowsOfProcess(qint64 pid) const
{
    QList<unsigned long> found;
    if (pid <= 0 || !theConnection || !theConnection->alive())
        return found;
    const Ewmh& ewmh = *theEwmh;
    // The stacking list runs from bottom to top, so the last match is the topmost window, which
    // activateApplication() relies on. The plain client list is in mapping order, oldest first.
    QList<Ewmh::WindowId> windows = ewmh.windows(ewmh.root(), Ewmh::NetClientListStacking);
    if (windows.isEmpty())
        windows = ewmh.windows(ewmh.root(), Ewmh::NetClientList);
    for (Ewmh::WindowId window : windows) {
        long owner = 0;
        if (ewmh.cardinal(window, Ewmh::NetWmPid, &owner) && owner == pid)
            found.append(window);
    }
    return found;
}

bool X11Workspace::closeWindows(qint64 pid) const
{
    const QList<unsigned long> windows = windowsOfProcess(pid);
    if (windows.isEmpty())
        return false;
    const Ewmh& ewmh = *theEwmh;
    bool sent = true;
    // The send stands before "&& sent" so that one failure does not keep the remaining windows
    // from being asked.
    for (unsigned long window : windows)
        sent = ewmh.sendToRoot(window, Ewmh::NetCloseWindow, {CurrentTime, kSourcePager}) && sent;
    return sent;
}

bool X11Workspace::terminateApplication(qint64 pid, bool force)
{
    // kill(0) and kill(-1) would reach a whole group or every process of the user.
    if (pid < 2 || pid == qint64(::getpid())) {
        qCWarning(lcWorkspace, "Not ending process %lld", pid);
        return false;
    }
    if (force)
        return ::kill(pid_t(pid), SIGKILL) == 0;
    {
        QMutexLocker lock(&theLock);
        // True means the windows were asked to close, not that the process has ended. With no
        // window, or a failed send, SIGTERM follows.
        if (closeWindows(pid))
            return true;
    }
    return ::kill(pid_t(pid), SIGTERM) == 0;
}

void X11Workspace::sendQuitRequest(qint64 pid)
{
    QMutexLocker lock(&theLock);
    if (!closeWindows(pid))
        qCDebug(lcWorkspace, "quit request for %lld: the process has no window", pid);
}

bool X11Workspace::activateApplication(qint64 pid)
{
    QMutexLocker lock(&theLock);
    const QList<unsigned long> windows = windowsOfProcess(pid);
    if (windows.isEmpty()) {
        qCDebug(lcWorkspace, "activation of %lld: the process has no window", pid);
        return false;
    }
    const Ewmh& ewmh = *theEwmh;
    // This message carries the source first and then the time, the reverse of the close message;
    // the final 0 names no currently active window of the requester.
    return ewmh.sendToRoot(windows.last(), Ewmh::NetActiveWindow, {kSourcePager, CurrentTime, 0});
}

void X11Workspace::activateThisApplication()
{
    activateApplication(qint64(::getpid()));
}
