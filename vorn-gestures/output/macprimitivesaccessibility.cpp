// The primitives of the macOS accessibility interface: the application switcher (the desktop's
// own here), window buttons, full screen and hiding the front application.
// Window buttons and full screen go to the window manager first, in place of the buttons.

#include "vorn-gestures/output/macprimitives.h"

#include "platform/accessibility.h"
#include "platform/systemactions.h"
#include "platform/desktopactions.h"
#include "vorn-gestures/shell/shelldesktop.h"
#include "vorn-gestures/shell/uielementhelpers.h"

#include <QtDebug>

namespace {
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
