#pragma once

// The desktop's on-screen keyboard (the Keyboard Viewer and the Accessibility Keyboard of the
// apps). The apps install onboard's (OnboardKeyboard); the implementation here, for programs
// without a desktop, has no keyboard: it is unavailable, never visible, and every request is
// written to the "vorn.platform.onscreenkeyboard" logging category at debug level.
class OnScreenKeyboard
{
public:
    virtual ~OnScreenKeyboard() = default;

    // Whether there is a keyboard to show (its program is installed).
    virtual bool isAvailable();
    // Whether it shows now; false when it does not run.
    virtual bool isVisible();
    // Each starts the keyboard first when it does not run; false when it could not be reached.
    virtual bool show();
    virtual bool hide();
    virtual bool toggle();

    static OnScreenKeyboard& instance();
    // Tests put a fake in place; null restores the system implementation.
    static void setInstance(OnScreenKeyboard* fake);
};
