#include "tools/installermessage/messagestrings.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

// The table lives in this library's resources, which a static link drops unless named.
static void initResources()
{
    Q_INIT_RESOURCE(installermessage);
}

MessageStrings MessageStrings::load()
{
    initResources();
    QFile file(QStringLiteral(":/strings/Message.json"));
    QJsonObject table;
    if (file.open(QIODevice::ReadOnly))
        table = QJsonDocument::fromJson(file.readAll()).object();
    MessageStrings strings;
    strings.title = table.value(QStringLiteral("Message Title")).toString();
    strings.message = table.value(QStringLiteral("Message")).toString();
    strings.button = table.value(QStringLiteral("Button Text")).toString();
    return strings;
}
