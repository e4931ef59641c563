#include "vorn-gestures/services/notificationcenterwatch.h"

#include "platform/accessibility.h"
#include "vorn-gestures/services/accessibilityelements.h"
#include "vorn-gestures/services/systemhelpers.h"

#include <QCoreApplication>
#include <QtDebug>

namespace {
void watchDestroyed(const AccessibilityElement& window, qint64 pid, std::function<void()> closed)
{
    const int added = Accessibility::instance().addNotificationObserver(
        pid, window, QStringLiteral("AXUIElementDestroyed"), QCoreApplication::instance(), [closed] {
            if (closed)
                closed();
        });
    if (added != Accessibility::Success)
        qWarning().nospace() << "Warning: AXObserverAddNotification failed in CreateUIElementDestroyedNotification. "
                                "error = "
                             << added;
}
}

void InvokeNotificationCenter(std::function<void()> closed)
{
    if (!isAccessibilityEnabled())
        return;
    const qint64 pid = pidForBundleIdentifier(QStringLiteral("com.apple.notificationcenterui"));
    if (pid <= 0) {
        qWarning() << "InvokeNotificationCenter() error: Cannot find Notification Center process";
        return;
    }
    const AccessibilityElement application = Accessibility::instance().applicationElement(pid);
    const AccessibilityElement window = elementAttribute(application, QStringLiteral("AXFocusedWindow"));
    if (!window.isNull()) {
        watchDestroyed(window, pid, std::move(closed));
        return;
    }
    // Once a window gains the focus, watch it go.
    const int added = Accessibility::instance().addNotificationObserver(
        pid, application, QStringLiteral("AXFocusedWindowChanged"), QCoreApplication::instance(),
        [application, pid, closed] {
            watchDestroyed(elementAttribute(application, QStringLiteral("AXFocusedWindow")), pid, closed);
        });
    if (added != Accessibility::Success)
        qWarning().nospace() << "Warning: AXObserverAddNotification failed in "
                                "CreateCallbackForUninvocationOfNotificationCenter. error = "
                             << added;
}
