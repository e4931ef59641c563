#pragma once

#include <QMutex>
#include <stdexcept>

// How the window system presents the running application beside its own furniture: the Linux
// counterpart of NSApplication's presentation options (hiding the Dock and the menu bar while a
// full-screen tool runs). Linux desktops have no such switch for one program: the system
// implementation keeps the latest request (written to the "vorn.platform.presentation" logging
// category at debug level), and the program's windows that are to cover the panels read it and
// go full screen through the window manager.
class PresentationOptions
{
public:
    // The option bits, with their values in the window system's own numbering.
    enum Option { HideDock = 0x2, HideMenuBar = 0x8 };

    // Thrown for a combination the window system refuses.
    class Refused : public std::runtime_error
    {
    public:
        using std::runtime_error::runtime_error;
    };

    virtual ~PresentationOptions() = default;

    // Asks for the options (a combination of Option bits) from now on; throws Refused when the
    // combination cannot be shown. The Linux implementation refuses none.
    virtual void set(int options);
    // The options last asked for; 0 before any request.
    int requested() const;

    static PresentationOptions& instance();
    // Tests put a fake in place; null restores the system implementation.
    static void setInstance(PresentationOptions* fake);

protected:
    void record(int options);

private:
    mutable QMutex theMutex;
    int theOptions = 0;
};
