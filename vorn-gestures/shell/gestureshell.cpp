#include "vorn-gestures/shell/gestureshell.h"

#include "platform/x11/syntheticinput.h"

#include <QtGlobal>

#include <atomic>

namespace {
std::atomic<GestureShell*>& current()
{
    static std::atomic<GestureShell*> shell{nullptr};
    return shell;
}
}

GestureShell& GestureShell::instance()
{
    GestureShell* shell = current().load();
    if (!shell)
        qFatal("No gesture shell is in place");
    return *shell;
}

void GestureShell::setInstance(GestureShell* shell)
{
    current().store(shell);
}

bool GestureShell::rehideCursorIfVisible()
{
    return false;
}

bool GestureShell::isShiftKeyDown()
{
    constexpr quint64 kShiftFlag = 0x20000;
    return (SyntheticInput::instance().modifierFlags() & kShiftFlag) != 0;
}

NearestClickableElement GestureShell::findNearestClickableUIElement(const Vector2D&, int)
{
    return NearestClickableElement();
}

bool GestureShell::isMenuHoverTarget(const AccessibilityElement&)
{
    return false;
}

bool GestureShell::uiElementSupportsPress(const AccessibilityElement&)
{
    return false;
}

QVariant GestureShell::defaultActionOptionValue(const QString&, const QString&)
{
    return QVariant();
}
