#pragma once

// The desktop implementations of the platform services, put in place of the ones without a
// desktop: each app's main makes one of these first, and its end puts the others back (the
// cursor shown again). The system's mouse events go to the X server's pointer where uinput cannot
// be used. A test puts its fakes in place after it.
class DesktopPlatform
{
public:
    DesktopPlatform() { install(); }
    ~DesktopPlatform() { uninstall(); }

    DesktopPlatform(const DesktopPlatform&) = delete;
    DesktopPlatform& operator=(const DesktopPlatform&) = delete;

    // For the display of $DISPLAY; a second install replaces the first.
    static void install();
    static void uninstall();
};
