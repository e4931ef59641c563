#pragma once

#include "platform/dbuspropertyreader.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <atomic>

class QDBusServiceWatcher;

// What onboard shows on the session bus, followed without waiting: whether its name has an
// owner (NameOwnerChanged, and one asynchronous NameHasOwner at start) and its Visible property
// (its PropertiesChanged, and an asynchronous read whenever it comes onto the bus or names the
// property as changed, one read out at a time). The answers come on the event loop of the
// thread that makes it; the state may be read on any thread.
class OnboardWatcher : public QObject
{
    Q_OBJECT
public:
    explicit OnboardWatcher(int timeoutMs, QObject* parent = nullptr);

    bool running() const { return theRunning.load(); }
    bool visible() const { return theRunning.load() && theVisible.load(); }

private slots:
    void ownerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);
    void propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);

private:
    void setRunning(bool running);
    void visibleRead(bool ok, const QVariant& value);

    DbusPropertyReader theVisibleReader;
    QDBusServiceWatcher* theOwnerWatcher = nullptr;
    std::atomic<bool> theRunning{false};
    std::atomic<bool> theVisible{false};
};
