#include "vorn-gestures/services/onscreenkeyboards.h"

#include "platform/accessibility.h"
#include "platform/onscreenkeyboard.h"
#include "platform/workspace.h"

#include <QtDebug>

namespace {
const QString kKeyUp = QStringLiteral("com.irradiatedsoftware.KeyUp");
const QString kHidden = QStringLiteral("AXHidden");

// The application element of the first running KeyUp; null when none runs.
AccessibilityElement keyUpElement()
{
    const QList<RunningApplication> running = Workspace::instance().runningApplications(kKeyUp);
    if (running.isEmpty())
        return AccessibilityElement();
    return Accessibility::instance().applicationElement(running.first().pid);
}
}

bool isKeyUpInstalled()
{
    return !Workspace::instance().applicationPath(kKeyUp).isEmpty();
}

bool isKeyUpVisible()
{
    const AccessibilityElement element = keyUpElement();
    if (element.isNull())
        return false;
    QVariant hidden;
    return Accessibility::instance().copyAttributeValue(element, kHidden, &hidden) == Accessibility::Success
           && hidden.userType() == QMetaType::Bool && !hidden.toBool();
}

void showKeyUp()
{
    if (!Workspace::instance().runningApplications(kKeyUp).isEmpty()) {
        Accessibility::instance().setAttributeValue(keyUpElement(), kHidden, false);
        return;
    }
    const QString path = Workspace::instance().applicationPath(kKeyUp);
    if (path.isEmpty()) {
        qWarning() << "Cannot find KeyUp.app";
        return;
    }
    if (!Workspace::instance().launchApplication(path))
        qWarning().noquote() << "Cannot launch KeyUp.app. Error: " + QStringLiteral("the application could not be started");
}

void hideKeyUp()
{
    if (!Workspace::instance().runningApplications(kKeyUp).isEmpty())
        Accessibility::instance().setAttributeValue(keyUpElement(), kHidden, true);
}

// The Accessibility Keyboard is the desktop's on-screen keyboard; without one, the private
// framework's three functions are missing.
bool isAccessibilityKeyboardEnabled()
{
    OnScreenKeyboard& keyboard = OnScreenKeyboard::instance();
    if (keyboard.isAvailable())
        return keyboard.isVisible();
    qWarning() << "Accessibility Keyboard: not available on this host";
    return false;
}

void setAccessibilityKeyboardEnabled(bool enabled)
{
    OnScreenKeyboard& keyboard = OnScreenKeyboard::instance();
    if (!keyboard.isAvailable()) {
        qWarning() << "Accessibility Keyboard: not available on this host, it cannot be shown";
        return;
    }
    if (!(enabled ? keyboard.show() : keyboard.hide()))
        qWarning() << "Accessibility Keyboard: the on-screen keyboard did not answer";
}

void showAccessibilityKeyboard()
{
    setAccessibilityKeyboardEnabled(true);
}

void hideAccessibilityKeyboard()
{
    setAccessibilityKeyboardEnabled(false);
}
