// The on-screen keyboard of the user's choice: the Keyboard Viewer, KeyUp or the Accessibility
// Keyboard.

#include "vorn-gestures/output/macprimitives.h"

#include "vorn-gestures/shell/shelldesktop.h"
#include "vorn-gestures/shell/shellkeyboards.h"
#include "vorn-gestures/shell/shellpreferences.h"

#include <QtDebug>

namespace {
// True tells the caller to stop. The caller supplies the text, so each operation logs its own
// reason.
bool refusedWithoutAccessibility(const char* warning)
{
    if (ShellDesktop::instance().isAccessibilityEnabled())
        return false;
    // Printed through "%s" so that a percent sign in the text is not read as a conversion.
    qWarning("%s", warning);
    return true;
}

void invalidType()
{
    qWarning("Warning: invalid on screen keyboard type");
}
}

// False does not only mean closed: it is also the answer when Accessibility is off or the type is
// unknown, each with a warning in the log.
bool MacPrimitives::isOnScreenKeyboardOpen()
{
    if (refusedWithoutAccessibility("Checking whether the on screen keyboard is open requires Accessibility; cannot "
                                    "continue"))
        return false;
    // Each case returns, so only a stored value outside the three types gets past the switch to
    // the warning.
    switch (ShellPreferences::instance().onScreenKeyboardType()) {
    case OnScreenKeyboardViewer: return ShellKeyboards::instance().isKeyboardViewerOpen();
    case OnScreenKeyboardKeyUp: return ShellKeyboards::instance().isKeyUpVisible();
    case OnScreenKeyboardAccessibility: return ShellKeyboards::instance().isAccessibilityKeyboardEnabled();
    }
    invalidType();
    return false;
}

void MacPrimitives::openOnScreenKeyboard()
{
    if (refusedWithoutAccessibility("Opening the on-screen keyboard requires Accessibility; cannot continue"))
        return;
    switch (ShellPreferences::instance().onScreenKeyboardType()) {
    case OnScreenKeyboardViewer: ShellKeyboards::instance().displayKeyboardViewer(); return;
    case OnScreenKeyboardKeyUp: ShellKeyboards::instance().showKeyUp(); return;
    case OnScreenKeyboardAccessibility: ShellKeyboards::instance().showAccessibilityKeyboard(); return;
    }
    invalidType();
}

// The type is read again here and not remembered from the opening, so the call goes to the
// keyboard chosen now.
void MacPrimitives::closeOnScreenKeyboard()
{
    if (refusedWithoutAccessibility("Closing the on-screen keyboard requires Accessibility; cannot continue"))
        return;
    switch (ShellPreferences::instance().onScreenKeyboardType()) {
    case OnScreenKeyboardViewer: ShellKeyboards::instance().dismissKeyboardViewer(); return;
    case OnScreenKeyboardKeyUp: ShellKeyboards::instance().hideKeyUp(); return;
    case OnScreenKeyboardAccessibility: ShellKeyboards::instance().hideAccessibilityKeyboard(); return;
    }
    invalidType();
}

void MacPrimitives::toggleOnScreenKeyboard()
{
    // Checked before the state is read: with Accessibility off the query below would answer false,
    // which would be taken for a closed keyboard and lead to an attempt to open it.
    if (refusedWithoutAccessibility("Toggling the on-screen keyboard requires Accessibility; cannot continue"))
        return;
    if (isOnScreenKeyboardOpen())
        closeOnScreenKeyboard();
    else
        openOnScreenKeyboard();
}
