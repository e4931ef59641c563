#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <atomic>

// This process's login session as logind (org.freedesktop.login1) keeps it: whether it is the
// active one, followed through the session's PropertiesChanged signal. Each change posts the
// workspace's session notice on the thread the object lives on (the main thread). Where no logind
// answers on the bus, or it knows no session of this process, the session counts as always
// active and no notice comes.
class LogindSession : public QObject
{
    Q_OBJECT
public:
    // On the bus given: the system bus on a desktop, a test's own bus in tests.
    explicit LogindSession(const QDBusConnection& bus, QObject* parent = nullptr);

    bool isActive() const { return theActive.load(); }
    // The session's object path; empty when no logind session was found.
    QString sessionPath() const { return thePath; }

    static constexpr int kCallTimeoutMs = 2000;

private slots:
    void propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);

private:
    QString findSession();
    bool readActive(bool* active);
    void setActive(bool active);

    QDBusConnection theBus;
    QString thePath;
    std::atomic<bool> theActive{true};
};
