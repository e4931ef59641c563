#include "platform/workspace.h"
#include "platform/platformservice.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QList>
#include <QLoggingCategory>
#include <QMutex>
#include <QPair>
#include <QUrl>

namespace {
Q_LOGGING_CATEGORY(workspaceLog, "vorn.platform.workspace", QtWarningMsg)

template <class Observer>
struct Observers
{
    QMutex mutex;
    int nextId = 1;
    QList<QPair<int, Observer>> list;

    int add(const Observer& observer)
    {
        QMutexLocker lock(&mutex);
        const int id = nextId++;
        list.append({id, observer});
        return id;
    }
    void remove(int id)
    {
        QMutexLocker lock(&mutex);
        for (int i = 0; i < list.size(); ++i) {
            if (list.at(i).first == id) {
                list.removeAt(i);
                return;
            }
        }
    }
    // Called without the lock, so an observer may add or remove observers.
    template <class Notice>
    void post(const Notice& notice)
    {
        QList<QPair<int, Observer>> current;
        {
            QMutexLocker lock(&mutex);
            current = list;
        }
        for (const auto& entry : current)
            entry.second(notice);
    }
};

Observers<Workspace::SessionObserver>& sessionObservers()
{
    static Observers<Workspace::SessionObserver> theObservers;
    return theObservers;
}

Observers<Workspace::ActivationObserver>& activationObservers()
{
    static Observers<Workspace::ActivationObserver> theObservers;
    return theObservers;
}
}

bool Workspace::isSessionActive() const
{
    return true;
}

QString Workspace::activeApplicationBundleName() const
{
    qCDebug(workspaceLog) << "active application asked for: none on this host";
    return QString();
}

bool Workspace::openUrl(const QUrl& url)
{
    // The desktop's services come with the GUI application; without one there is nothing to ask.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        qCDebug(workspaceLog) << "no GUI application to open" << url;
        return false;
    }
    return QDesktopServices::openUrl(url);
}

QList<RunningApplication> Workspace::runningApplications() const
{
    return {};
}

QList<RunningApplication> Workspace::runningApplications(const QString& bundleIdentifier) const
{
    QList<RunningApplication> matching;
    for (const RunningApplication& application : runningApplications()) {
        if (application.bundleIdentifier == bundleIdentifier)
            matching.append(application);
    }
    return matching;
}

QString Workspace::applicationPath(const QString& bundleIdentifier) const
{
    qCDebug(workspaceLog) << "application" << bundleIdentifier << "asked for: no bundles on this host";
    return QString();
}

bool Workspace::launchApplication(const QString& path)
{
    qCDebug(workspaceLog) << "launch of" << path << "asked for: no bundles on this host";
    return false;
}

bool Workspace::terminateApplication(qint64 pid, bool force)
{
    qCDebug(workspaceLog) << (force ? "force-terminate" : "terminate") << pid << "asked for: no applications here";
    return false;
}

void Workspace::sendQuitRequest(qint64 pid)
{
    qCDebug(workspaceLog) << "quit request for" << pid << ": no applications here";
}

bool Workspace::activateApplication(qint64 pid)
{
    qCDebug(workspaceLog) << "activation of" << pid << "asked for: no applications here";
    return false;
}

void Workspace::activateThisApplication()
{
    qCDebug(workspaceLog) << "activation of this application asked for";
}

int Workspace::activationPolicy() const
{
    QMutexLocker lock(&theMutex);
    return thePolicy;
}

void Workspace::setActivationPolicy(int policy)
{
    qCDebug(workspaceLog) << "activation policy" << policy << "asked for: no Dock on this host";
    QMutexLocker lock(&theMutex);
    thePolicy = policy;
}

int Workspace::addSessionObserver(const SessionObserver& observer)
{
    return sessionObservers().add(observer);
}

void Workspace::removeSessionObserver(int id)
{
    sessionObservers().remove(id);
}

void Workspace::postSessionNotice(bool active)
{
    sessionObservers().post(active);
}

int Workspace::addActivationObserver(const ActivationObserver& observer)
{
    return activationObservers().add(observer);
}

void Workspace::removeActivationObserver(int id)
{
    activationObservers().remove(id);
}

void Workspace::postActivationNotice(const RunningApplication& application)
{
    activationObservers().post(application);
}

Workspace& Workspace::instance()
{
    return PlatformService<Workspace>::get();
}

void Workspace::setInstance(Workspace* fake)
{
    PlatformService<Workspace>::set(fake);
}
