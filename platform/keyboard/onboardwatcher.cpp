#include "platform/keyboard/onboardwatcher.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>

namespace {
const QString kService = QStringLiteral("org.onboard.Onboard");
const QString kPath = QStringLiteral("/org/onboard/Onboard/Keyboard");
const QString kInterface = QStringLiteral("org.onboard.Onboard.Keyboard");
const QString kVisible = QStringLiteral("Visible");
}

OnboardWatcher::OnboardWatcher(int timeoutMs, QObject* parent)
    : QObject(parent)
    , theVisibleReader(QDBusConnection::sessionBus(), kService, kInterface, kVisible, timeoutMs,
                       [this](bool ok, const QVariant& value, const QString&) { visibleRead(ok, value); })
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    theVisibleReader.setPath(kPath);
    // Followed before the first question, so that no change falls between the two; the bus keeps
    // its signals and replies in order, so the last that comes holds.
    theOwnerWatcher = new QDBusServiceWatcher(kService, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(theOwnerWatcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &OnboardWatcher::ownerChanged);
    bus.connect(kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"),
                this, SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
    QDBusMessage hasOwner = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                           QStringLiteral("/org/freedesktop/DBus"),
                                                           QStringLiteral("org.freedesktop.DBus"),
                                                           QStringLiteral("NameHasOwner"));
    hasOwner << kService;
    auto* call = new QDBusPendingCallWatcher(bus.asyncCall(hasOwner, timeoutMs), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* answer) {
        answer->deleteLater();
        const QDBusPendingReply<bool> reply = *answer;
        if (!reply.isError())
            setRunning(reply.value());
    });
}

void OnboardWatcher::ownerChanged(const QString&, const QString&, const QString& newOwner)
{
    setRunning(!newOwner.isEmpty());
}

void OnboardWatcher::setRunning(bool running)
{
    theRunning.store(running);
    if (running)
        theVisibleReader.read();
    else
        theVisible.store(false);
}

void OnboardWatcher::propertiesChanged(const QString& interface, const QVariantMap& changed,
                                       const QStringList& invalidated)
{
    if (interface != kInterface)
        return;
    const auto value = changed.constFind(kVisible);
    if (value != changed.constEnd()) {
        if (value->type() == QVariant::Bool)
            theVisible.store(value->toBool());
        return;
    }
    if (invalidated.contains(kVisible))
        theVisibleReader.read();
}

void OnboardWatcher::visibleRead(bool ok, const QVariant& value)
{
    if (ok && value.type() == QVariant::Bool)
        theVisible.store(value.toBool());
}
