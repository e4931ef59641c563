#pragma once

// The suite's programs are X clients: their platform services post input, watch it and place
// windows through an X server (XTest, XInput 2, EWMH). A Wayland session gives them one through
// XWayland, which names itself in DISPLAY; without it they could post and watch nothing.

#include <QString>

struct XSession
{
    // Chooses Qt's platform before the application object is made, where the user chose none
    // (QT_QPA_PLATFORM): offscreen for a run that shows nothing (windowless, as the usage text),
    // else xcb where DISPLAY is set, so that in a Wayland session the windows go to XWayland too.
    // False when DISPLAY is not set and the platform is not one that needs no display (offscreen,
    // minimal).
    static bool choosePlatform(bool windowless = false);
    // choosePlatform; when it fails, "<program> needs an X session (or XWayland): DISPLAY is not
    // set" on standard error.
    static bool require(const QString& program, bool windowless = false);
};
