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

struct Observers
{
    QMutex mutex;
    int nextId = 1;
    QList<QPair<int, Workspace::SessionObserver>> list;
};

Observers& observers()
{
    static Observers theObservers;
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

int Workspace::addSessionObserver(const SessionObserver& observer)
{
    Observers& all = observers();
    QMutexLocker lock(&all.mutex);
    const int id = all.nextId++;
    all.list.append({id, observer});
    return id;
}

void Workspace::removeSessionObserver(int id)
{
    Observers& all = observers();
    QMutexLocker lock(&all.mutex);
    for (int i = 0; i < all.list.size(); ++i) {
        if (all.list.at(i).first == id) {
            all.list.removeAt(i);
            return;
        }
    }
}

void Workspace::postSessionNotice(bool active)
{
    QList<QPair<int, SessionObserver>> current;
    {
        Observers& all = observers();
        QMutexLocker lock(&all.mutex);
        current = all.list;
    }
    // Called without the lock, so an observer may add or remove observers.
    for (const auto& entry : current)
        entry.second(active);
}

Workspace& Workspace::instance()
{
    return PlatformService<Workspace>::get();
}

void Workspace::setInstance(Workspace* fake)
{
    PlatformService<Workspace>::set(fake);
}
