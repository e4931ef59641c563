#pragma once

#include <QtGlobal>

// Hiding the mouse cursor while the screen is touched, and showing it again: the Linux counterpart
// of the Quartz cursor calls (per display, the process-wide forced show and the window-server
// property that lets a background application hide the cursor). The shared mouse-tracking core of
// the gestures app and the TUIO app (appkit/cursorhiding/cursorhiding.h) decides when: its taps watch the
// real mouse.
// The apps install the X desktop's (XFixesCursorControl); the implementation here, for programs
// without a desktop, hides nothing and writes each request to the "vorn.platform.cursorcontrol"
// logging category at debug level.
class CursorControl
{
public:
    // Stands for the main display when the display list cannot be read or is empty.
    static constexpr quint32 kMainDisplay = 0;

    virtual ~CursorControl() = default;

    // Whether the system shows the cursor now; another process may have shown it. Always true
    // here, where nothing hides it.
    virtual bool isVisible() const;

    // Hides or shows the cursor on one display (a DisplayInfo id, or kMainDisplay).
    virtual void hideOnDisplay(quint32 displayId);
    virtual void showOnDisplay(quint32 displayId);
    // Makes the cursor visible for this process's window-server connection, whatever its hide
    // count.
    virtual void forceShow();
    // Sets the connection property "SetsCursorInBackground", which lets this process hide the
    // cursor while another application is frontmost. 0 on success, else the system's error number.
    virtual int setSetsCursorInBackground(bool on);

    static CursorControl& instance();
    // Tests put a fake in place; null restores the system implementation.
    static void setInstance(CursorControl* fake);
};
