#pragma once

// One D-Bus property read (org.freedesktop.DBus.Properties.Get) within a bound, for the desktop
// services that ask session or system peers (logind, the accessibility bus, onboard). Header-only,
// so only the libraries that link Qt D-Bus take it in; the daemon's platform layer does not.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QString>
#include <QVariant>

// True when the peer answered with a value within timeoutMs; *value is then what it sent (invalid
// when that was no variant). False, with the peer's error text in *error when given, otherwise.
inline bool readDbusProperty(const QDBusConnection& bus, const QString& service, const QString& path,
                             const QString& interface, const QString& name, int timeoutMs, QVariant* value,
                             QString* error = nullptr)
{
    QDBusMessage get = QDBusMessage::createMethodCall(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << interface << name;
    const QDBusMessage reply = bus.call(get, QDBus::Block, timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        if (error)
            *error = reply.errorMessage();
        return false;
    }
    *value = reply.arguments().first().value<QDBusVariant>().variant();
    return true;
}
