#include "vorn-tuio/tuiosystem.h"

#include "vorn-tuio/tuioprefs.h"

#include "platform/processtable.h"
#include "platform/useridentity.h"
#include "platform/workspace.h"

#include <QDebug>
#include <QWidget>

namespace vorntuio {

bool isGesturesAppRunning()
{
    if (isApiOnlyMode())
        return false;
    const uint uid = UserIdentity::instance().currentUid();
    for (const ProcessInfo& process : ProcessTable::instance().processes()) {
        if (process.pid > 0 && process.realUid == uid &&
            ProcessTable::commandNameMatches(process.name, QStringLiteral("VORN Gestures")))
            return true;
    }
    return false;
}

QString frontApplicationName()
{
    QString name = Workspace::instance().activeApplicationBundleName();
    if (name.endsWith(QLatin1String(".app")))
        name.chop(4);
    return name;
}

void bringWindowToFront(QWidget* widget)
{
    if (!widget)
        return;
    QWidget* window = widget->window();
    window->raise();
    window->activateWindow();
}

void runInstallerModes(int, char**)
{
}

void startMouseTrackingThread()
{
    qDebug() << "Note: no mouse tracking thread on this host";
}

void stopMouseTrackingThread()
{
}

} // namespace vorntuio
