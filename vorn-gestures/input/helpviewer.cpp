#include "vorn-gestures/input/helpviewer.h"

#include "platform/commandrunner.h"
#include "platform/pathmapper.h"
#include "appkit/driver/driverhelpers.h"

QString helpFilePath(const QString& topic)
{
    return QStringLiteral("/Library/Application Support/VORN/help/%1").arg(topic);
}

void showHelpTopic(const QString& topic)
{
    QString folder;
    vornGetSetting(0, "vorn_folder", folder);
    const QString viewer = PathMapper::map(
        QStringLiteral("/Library/Application Support/VORN/leafreader.app/Contents/MacOS/leafreader"));
    CommandRunner::instance().startDetached(viewer, {helpFilePath(topic)}, folder);
}
