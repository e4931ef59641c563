// The on-screen keyboard of the user's choice: the Keyboard Viewer, KeyUp or the Accessibility
// Keyboard.

#include "vorn-gestures/output/macprimitives.h"

#include "vorn-gestures/shell/gestureshell.h"

#include <QtDebug>

namespace {
bool refusedWithoutAccessibility(const char* warning)
{
    if (GestureShell::instance().isAccessibilityEnabled())
        return false;
    qWarning("%s", warning);
    return true;
}

void invalidType()
{
    qWarning("Warning: invalid on screen keyboard type");
}
}

bool MacPrimitives::isOnScreenKeyboardOpen()
{
    if (refusedWithoutAccessibility("Checking whether the on screen keyboard is open requires Accessibility; cannot "
                                    "continue"))
        return false;
    GestureShell& shell = GestureShell::instance();
    switch (shell.onScreenKeyboardType()) {
    case OnScreenKeyboardViewer: return shell.isKeyboardViewerOpen();
    case OnScreenKeyboardKeyUp: return shell.isKeyUpVisible();
    case OnScreenKeyboardAccessibility: return shell.isAccessibilityKeyboardEnabled();
    }
    invalidType();
    return false;
}

void MacPrimitives::openOnScreenKeyboard()
{
    if (refusedWithoutAccessibility("Opening the on-screen keyboard requires Accessibility; cannot continue"))
        return;
    GestureShell& shell = GestureShell::instance();
    switch (shell.onScreenKeyboardType()) {
    case OnScreenKeyboardViewer: shell.displayKeyboardViewer(); return;
    case OnScreenKeyboardKeyUp: shell.showKeyUp(); return;
    case OnScreenKeyboardAccessibility: shell.showAccessibilityKeyboard(); return;
    }
    invalidType();
}

void MacPrimitives::closeOnScreenKeyboard()
{
    if (refusedWithoutAccessibility("Closing the on-screen keyboard requires Accessibility; cannot continue"))
        return;
    GestureShell& shell = GestureShell::instance();
    switch (shell.onScreenKeyboardType()) {
    case OnScreenKeyboardViewer: shell.dismissKeyboardViewer(); return;
    case OnScreenKeyboardKeyUp: shell.hideKeyUp(); return;
    case OnScreenKeyboardAccessibility: shell.hideAccessibilityKeyboard(); return;
    }
    invalidType();
}

void MacPrimitives::toggleOnScreenKeyboard()
{
    if (refusedWithoutAccessibility("Toggling the on-screen keyboard requires Accessibility; cannot continue"))
        return;
    if (isOnScreenKeyboardOpen())
        closeOnScreenKeyboard();
    else
        openOnScreenKeyboard();
}
