/*
 * Stands in for the desktop: requests go to the shared log, answers come from fields the test
 * sets, and callbacks are stored, not run, so the test decides when an action completes.
 */
#include "fakeshelldesktop.h"

FakeShellDesktop::FakeShellDesktop(FakeShellCalls& calls) : theCalls(calls)
{
    ShellDesktop::setInstance(this);
}

FakeShellDesktop::~FakeShellDesktop()
{
    ShellDesktop::setInstance(nullptr);
}

qint64 FakeShellDesktop::pidForBundleIdentifier(const QString& bundleId)
{
    theCalls.record(QStringLiteral("pidForBundleIdentifier ") + bundleId);
    return bundlePids.value(bundleId, 0);
}

void FakeShellDesktop::sendQuitAppleEvent(qint64 pid)
{
    theCalls.record(QStringLiteral("sendQuitAppleEvent %1").arg(pid));
}

void FakeShellDesktop::InvokeNotificationCenter(std::function<void()> closed)
{
    theCalls.record(QStringLiteral("InvokeNotificationCenter"));
    // A second call replaces the stored callback, and the earlier one is then never run from here.
    notificationCenterClosed = std::move(closed);
}

bool FakeShellDesktop::activateWindowUnderScreenPosition(int x, int y, std::function<void()> done)
{
    theCalls.record(QStringLiteral("activateWindowUnderScreenPosition %1 %2").arg(x).arg(y));
    windowActivated = std::move(done);
    // The callback is kept whichever answer is given.
    return windowActivationPending;
}

DisplayBounds FakeShellDesktop::displayBoundsAndPhysicalSize(int displayIndex)
{
    theCalls.record(QStringLiteral("displayBoundsAndPhysicalSize %1").arg(displayIndex));
    // An index outside the list gives a default-constructed DisplayBounds.
    return onlineDisplays.value(displayIndex);
}
