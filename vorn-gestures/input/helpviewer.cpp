#include "vorn-gestures/input/helpviewer.h"

#include "platform/pathmapper.h"
#include "platform/workspace.h"

#include <QUrl>

QString helpFilePath(const QString& topic)
{
    return QStringLiteral("/Library/Application Support/VORN/help/%1").arg(topic);
}

void showHelpTopic(const QString& topic)
{
    Workspace::instance().openUrl(QUrl::fromLocalFile(PathMapper::map(helpFilePath(topic))));
}
