#pragma once

// Hiding the mouse cursor while the screen is touched, and showing it again when the real mouse
// moves: the Linux counterpart of the Quartz cursor calls and of the mouse-tracking event taps.
// This host has neither (the taps need a tracking thread that is not built), so the system
// implementation hides nothing and writes each request to the "vorn.platform.cursorcontrol"
// logging category at debug level.
class CursorControl
{
public:
    virtual ~CursorControl() = default;

    // Hides the cursor on every display; false when it cannot be hidden here.
    virtual bool hide();
    // Arms the step that shows the cursor again as soon as the real mouse moves.
    virtual void showOnMouseMovement();
    // Shows the cursor on every display and disarms the mouse-movement step; harmless when shown.
    virtual void show();
    // Whether the system shows the cursor now; another process may have shown it. Always true
    // here, where nothing hides it.
    virtual bool isVisible() const;

    static CursorControl& instance();
    // Tests put a fake in place; null restores the system implementation.
    static void setInstance(CursorControl* fake);
};
