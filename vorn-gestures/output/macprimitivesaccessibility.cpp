// The primitives of the macOS accessibility interface: the application switcher (the desktop's
// own here), Notification Center, window buttons, full screen and hiding the front application.
// Window buttons and full screen go to the window manager first, in place of the buttons.

#include "vorn-gestures/output/macprimitives.h"

#include "platform/accessibility.h"
#include "platform/displaylist.h"
#include "platform/systemactions.h"
#include "platform/x11/desktopactions.h"
#include "platform/x11/quartzevent.h"
#include "vorn-gestures/shell/shelldesktop.h"
#include "vorn-gestures/shell/shellprocess.h"
#include "vorn-gestures/shell/uielementhelpers.h"

#include <QtDebug>

namespace {
// The displays searched for the cursor, and where the Notification Center button lies from the
// first one's top right corner.
constexpr int kMaxCursorDisplays = 32;
constexpr int kMenuExtraRightInset = 16;
constexpr int kMenuExtraTop = 12;

bool accessibilityEnabled()
{
    return ShellDesktop::instance().isAccessibilityEnabled();
}

AccessibilityElement windowAt(const Vector2D& point)
{
    AccessibilityElement element;
    Accessibility::instance().elementAtPosition(QPointF(int(point.x), int(point.y)), &element);
    return copyUIElementWindow(element);
}

// The first child of a process's menu extras bar that matches, pressed; the method's name leads
// its debug lines.
bool pressMenuExtra(const QString& method, const QString& bundleId, const QString& processName,
                    const std::function<bool(const AccessibilityElement&)>& matches)
{
    const qint64 pid = ShellDesktop::instance().pidForBundleIdentifier(bundleId);
    if (pid == 0) {
        qDebug().noquote() << method + QStringLiteral("() warning: Cannot find ") + processName + QStringLiteral(" process");
        return false;
    }
    const AccessibilityElement bar = elementAttribute(Accessibility::instance().applicationElement(pid),
                                                      QStringLiteral("AXExtrasMenuBar"));
    int error = Accessibility::Success;
    const QList<AccessibilityElement> items = elementChildren(bar, &error);
    if (error != Accessibility::Success) {
        qDebug().noquote() << method + QStringLiteral("() warning: Cannot get Notification Center menu items. Error:") << error;
        return false;
    }
    if (items.isEmpty()) {
        qDebug().noquote() << method + QStringLiteral("() warning: Notification Center menu has no menu items");
        return false;
    }
    for (const AccessibilityElement& item : items) {
        if (!matches(item))
            continue;
        const int pressed = Accessibility::instance().performAction(item, QStringLiteral("AXPress"));
        if (pressed != Accessibility::Success) {
            qDebug().noquote() << method + QStringLiteral("() warning: picking notification center menu item failed. Error:")
                               << pressed;
            return false;
        }
        return true;
    }
    qDebug().noquote() << method + QStringLiteral("(): could not find notification center menu item");
    return false;
}
}

void MacPrimitives::invokeAppSwitcher()
{
    if (!accessibilityEnabled()) {
        qWarning("Cannot invoke application switcher if Accessibility is disabled.");
        return;
    }
    // The desktop's own switcher key, its modifiers held while the gesture runs as a user holds
    // Alt while choosing; the next call moves on to the next application.
    SystemActions& desktop = SystemActions::instance();
    if (!desktop.perform(SystemActions::Switcher))
        qDebug().noquote() << "System action \"app switcher\" not available here:"
                           << desktop.unavailableReason(SystemActions::Switcher);
}

void MacPrimitives::releaseAppSwitcher()
{
    SystemActions::instance().releaseSwitcher();
}

void MacPrimitives::toggleNotificationCenter()
{
    if (!accessibilityEnabled()) {
        qWarning("Error: cannot toggle Notification Center if Accessibility is disabled");
        return;
    }
    const bool toggled = ShellProcess::instance().getOSXMinorVersionNumber() >= 10
                             ? ToggleNotificationCenterElCaptianMethod()
                             : ToggleNotificationCenterMavericksMethod();
    if (toggled)
        return;
    qDebug("Trying mouse-click method of invoking notification center...");
    if (!ToggleNotificationCenterMouseClickMethod())
        qWarning("Unable to toggle the Notification Center. Can not be accessed either Accessibility and cannot click "
                 "its button.");
}

bool MacPrimitives::ToggleNotificationCenterMavericksMethod()
{
    return pressMenuExtra(QStringLiteral("ToggleNotificationCenterMavericksMethod"),
                          QStringLiteral("com.apple.notificationcenterui"), QStringLiteral("Notification Center"),
                          [](const AccessibilityElement&) { return true; });
}

bool MacPrimitives::ToggleNotificationCenterElCaptianMethod()
{
    return pressMenuExtra(QStringLiteral("ToggleNotificationCenterElCaptianMethod"),
                          QStringLiteral("com.apple.systemuiserver"), QStringLiteral("System UI"),
                          [](const AccessibilityElement& item) {
                              return textAttribute(item, QStringLiteral("AXTitle"))
                                         .compare(QLatin1String("Notification Center"), Qt::CaseInsensitive)
                                      == 0
                                  || textAttribute(item, QStringLiteral("AXIdentifier"))
                                         .contains(QLatin1String("NotificationCenter"), Qt::CaseInsensitive);
                          });
}

bool MacPrimitives::ToggleNotificationCenterMouseClickMethod()
{
    const QPointF cursor = currentMouseLocation();
    QRect display;
    for (const DisplayInfo& info : DisplayList::instance().displays().mid(0, kMaxCursorDisplays)) {
        if (info.geometry.contains(cursor.toPoint())) {
            display = info.geometry;
            break;
        }
    }
    if (display.isNull()) {
        qDebug("ToggleNotificationCenterMouseClickMethod: cursor is not contained within any monitor?! (This "
               "shouldn't ever happen.)");
        return false;
    }
    const QPoint target(display.x() + display.width() - kMenuExtraRightInset, display.y() + kMenuExtraTop);
    AccessibilityElement element;
    if (Accessibility::instance().elementAtPosition(target, &element) != Accessibility::Success) {
        qDebug("ToggleNotificationCenterMouseClickMethod: couldn't get UI element in top right corner of screen");
        return false;
    }
    if (!uiElementHasAncestorWithRole(element, QStringLiteral("AXMenuBar"))) {
        qDebug("ToggleNotificationCenterMouseClickMethod: the UI element in the top right corner of the screen is not "
               "part of a menu bar");
        return false;
    }
    postMouseEvent(QuartzEvent::MouseMoved, target.x(), target.y(), false, 0, 0);
    postMouseEvent(QuartzEvent::LeftMouseDown, target.x(), target.y(), false, 0, 1.0);
    postMouseEvent(QuartzEvent::LeftMouseUp, target.x(), target.y(), false, 0, 0);
    postMouseEvent(QuartzEvent::MouseMoved, int(cursor.x()), int(cursor.y()), false, 0, 0);
    return true;
}

void MacPrimitives::performWindowAction(const WindowButton& button, const Vector2D& point)
{
    if (DesktopActions::instance().windowAction(DesktopActions::WindowAction(button.desktopAction), point.toPoint()))
        return;
    if (!accessibilityEnabled()) {
        qWarning("Cannot perform window action if Accessibility is disabled.");
        return;
    }
    Accessibility& accessibility = Accessibility::instance();
    const AccessibilityElement window = windowAt(point);
    int copyError = Accessibility::Success;
    AccessibilityElement pressable = elementAttribute(window, button.attribute, &copyError);
    if (pressable.isNull())
        pressable = copyChildUIElementWithSubrole(window, button.subrole);
    if (!pressable.isNull()) {
        accessibility.performAction(pressable, QStringLiteral("AXPress"));
        return;
    }
    if (button.fallbackAttribute.isEmpty()) {
        qWarning() << "Could not trigger window action! Error code:" << copyError;
        return;
    }
    const int setError = accessibility.setAttributeValue(window, button.fallbackAttribute, button.fallbackValue);
    if (setError != Accessibility::Success)
        qWarning() << "Could not trigger window action! Error codes:" << copyError << setError;
}

void MacPrimitives::toggleFullScreenAt(const Vector2D& point)
{
    if (DesktopActions::instance().windowAction(DesktopActions::ToggleFullScreen, point.toPoint()))
        return;
    if (!accessibilityEnabled()) {
        qWarning("Cannot toggle full screen if Accessibility is disabled.");
        return;
    }
    Accessibility& accessibility = Accessibility::instance();
    const AccessibilityElement window = windowAt(point);
    const QString attribute = QStringLiteral("AXFullScreen");
    QVariant value;
    const int copied = accessibility.copyAttributeValue(window, attribute, &value);
    bool settable = false;
    if (copied == Accessibility::Success && value.type() == QVariant::Bool)
        accessibility.isAttributeSettable(window, attribute, &settable);
    if (settable) {
        const int set = accessibility.setAttributeValue(window, attribute, !value.toBool());
        if (set != Accessibility::Success)
            qWarning() << "Could not set full screen attribute on window! Error code:" << set;
        return;
    }
    if (copied == Accessibility::Success || copied == Accessibility::AttributeUnsupported)
        qWarning("(Can't toggle full screen on that window.)");
}

void MacPrimitives::hideFrontApplication()
{
    // The window manager hides an application by minimising its windows: the accessibility bus
    // has no attribute that hides one.
    if (!DesktopActions::instance().hideFrontApplication())
        qWarning("Could not hide the current application: the window manager names no front application");
}
