#pragma once

// Invokes one of KWin's global shortcuts through kglobalaccel on the session bus, without waiting
// for the answer (what the shortcut does shows on the screen or not at all) and without starting
// kglobalaccel where it does not run.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>

inline bool invokeKwinShortcut(const QDBusConnection& bus, const QString& shortcut)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.kde.kglobalaccel"),
                                                       QStringLiteral("/component/kwin"),
                                                       QStringLiteral("org.kde.kglobalaccel.Component"),
                                                       QStringLiteral("invokeShortcut"));
    call << shortcut;
    call.setAutoStartService(false);
    return bus.send(call);
}
