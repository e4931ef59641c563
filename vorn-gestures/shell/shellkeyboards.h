#pragma once

// The on-screen keyboards: the Keyboard Viewer (whose taps the shell handles), KeyUp and the
// Accessibility keyboard.

#include "vorn-gestures/shell/shellpart.h"

#include <QPoint>

// What a tap on the Keyboard Viewer hit: 0 no key, 1 an ordinary key, 2 Command, 3 Option,
// 4 Shift, 5 Control, 6 fn, 7 Caps Lock.
using KeyboardViewerTapResult = int;

// A modifier key, which the tap manager latches.
inline bool isKeyboardViewerModifierKey(KeyboardViewerTapResult result)
{
    return result > 1;
}

class ShellKeyboards : public ShellPart<ShellKeyboards>
{
public:
    virtual ~ShellKeyboards() = default;

    // A tap at a desktop point, for the Keyboard Viewer; a modifier key is latched.
    virtual KeyboardViewerTapResult handleKeyboardViewerTap(const QPoint& point) = 0;
    virtual bool isKeyboardViewerOpen() = 0;
    virtual void displayKeyboardViewer() = 0;
    virtual void dismissKeyboardViewer() = 0;
    virtual bool isKeyUpVisible() = 0;
    virtual void showKeyUp() = 0;
    virtual void hideKeyUp() = 0;
    virtual bool isAccessibilityKeyboardEnabled() = 0;
    virtual void showAccessibilityKeyboard() = 0;
    virtual void hideAccessibilityKeyboard() = 0;
};
