#pragma once

#include "platform/dbuspropertyreader.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <atomic>

class QDBusPendingCallWatcher;

// This process's login session as logind (org.freedesktop.login1) keeps it: whether it is the
// active one, followed through the session's PropertiesChanged signal. Each change posts the
// workspace's session notice on the thread the object lives on (the main thread), the first
// reading too when it finds the session inactive. Nothing here waits for logind: the session is
// looked for and read with asynchronous calls, one read out at a time, and the invalidations that
// come meanwhile are merged into one read when it answers. Until logind answers, where none
// answers on the bus, or where it knows no session of this process, the session counts as active.
class LogindSession : public QObject
{
    Q_OBJECT
public:
    // On the bus given: the system bus on a desktop, a test's own bus in tests. Returns at once;
    // the answers come on this thread's event loop.
    explicit LogindSession(const QDBusConnection& bus, QObject* parent = nullptr);

    // Any thread.
    bool isActive() const { return theActive.load(); }
    // The session's object path; empty until logind named one. On the object's thread.
    QString sessionPath() const { return thePath; }

    static constexpr int kCallTimeoutMs = 2000;

private slots:
    void propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);

private:
    void askSession(const QString& method, const QVariant& argument);
    void sessionAnswered(QDBusPendingCallWatcher* call, bool byPid);
    void sessionFound(const QString& path);
    void activeRead(bool ok, const QVariant& value, const QString& error);
    void setActive(bool active);

    QDBusConnection theBus;
    QString thePath;
    DbusPropertyReader theActiveReader;
    std::atomic<bool> theActive{true};
};
