#pragma once

// The accessibility services of the desktop, put in place over the X11 ones: the interface over
// AT-SPI (AtspiAccessibility, whose trust is the X desktop's) and the on-screen keyboard onboard.
// Each app that reads other applications' controls makes one after its DesktopPlatform; its end
// puts the earlier services back. A test puts its fakes in place after it.
class AtspiPlatform
{
public:
    AtspiPlatform() { install(); }
    ~AtspiPlatform() { uninstall(); }

    AtspiPlatform(const AtspiPlatform&) = delete;
    AtspiPlatform& operator=(const AtspiPlatform&) = delete;

    static void install();
    static void uninstall();
};
