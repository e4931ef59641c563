#include "vorn-gestures/shell/shelldesktop.h"

#include "platform/syntheticinput.h"

bool ShellDesktop::isShiftKeyDown()
{
    constexpr quint64 kShiftFlag = 0x20000;
    return (SyntheticInput::instance().modifierFlags() & kShiftFlag) != 0;
}

NearestClickableElement ShellDesktop::findNearestClickableUIElement(const Vector2D&, int)
{
    return NearestClickableElement();
}

bool ShellDesktop::isMenuHoverTarget(const AccessibilityElement&)
{
    return false;
}

bool ShellDesktop::uiElementSupportsPress(const AccessibilityElement&)
{
    return false;
}
