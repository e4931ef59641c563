// The system features of the primitives: the overview, application windows, show desktop,
// Dashboard, the application grid, look up and the notifications as the running desktop does
// them, the desktop switches, quitting the front application and opening a file. The macOS hot keys are not posted
// here: on a Linux desktop those chords maximise, restore or switch a browser's tabs instead.

#include "vorn-gestures/output/macprimitives.h"

#include "platform/systemactions.h"
#include "platform/workspace.h"
#include "platform/desktopactions.h"
#include "vorn-gestures/shell/shelldesktop.h"

#include <QtDebug>

namespace {
// name: the action's stored name.
void performSystemAction(SystemActions::Action action, const char* name)
{
    SystemActions& desktop = SystemActions::instance();
    if (desktop.perform(action))
        return;
    const QString reason = desktop.unavailableReason(action);
    qDebug().noquote() << QStringLiteral("System action \"%1\" not available here:").arg(QLatin1String(name))
                       << (reason.isEmpty() ? QStringLiteral("the desktop could not be reached.") : reason);
}
}

void MacPrimitives::showMissionControl()
{
    performSystemAction(SystemActions::Overview, "mission control");
}

void MacPrimitives::showApplicationWindows()
{
    performSystemAction(SystemActions::ApplicationWindows, "show app windows");
}

void MacPrimitives::showDesktop()
{
    performSystemAction(SystemActions::ShowDesktop, "show desktop");
}

void MacPrimitives::showDashboard()
{
    performSystemAction(SystemActions::Dashboard, "dashboard");
}

void MacPrimitives::showLaunchpad()
{
    performSystemAction(SystemActions::ApplicationGrid, "launchpad");
}

void MacPrimitives::lookUpInDictionary()
{
    performSystemAction(SystemActions::LookUp, "look up in dictionary");
}

void MacPrimitives::toggleNotificationCenter()
{
    performSystemAction(SystemActions::Notifications, "notification center");
}

void MacPrimitives::quitFrontApplication()
{
    for (const RunningApplication& application : Workspace::instance().runningApplications()) {
        if (application.active) {
            ShellDesktop::instance().sendQuitAppleEvent(application.pid);
            return;
        }
    }
    qDebug("No front application to quit");
}

void MacPrimitives::switchDesktop(int step)
{
    if (!DesktopActions::instance().switchDesktop(step))
        qDebug("No desktop to switch to in that direction");
}

void MacPrimitives::openFile(const QString& path)
{
    QString reason;
    if (!DesktopActions::instance().openFile(path, &reason))
        qWarning().noquote() << "Open file error: Failed to make FSRef for file. Error:" << reason;
}
