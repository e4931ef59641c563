#include "platform/x11/desktopplatform.h"

#include "platform/logind/logindsession.h"
#include "platform/x11/randrdisplaylist.h"
#include "platform/x11/x11accessibility.h"
#include "platform/x11/x11desktopactions.h"
#include "platform/x11/x11eventtaps.h"
#include "platform/x11/x11screenmagnifier.h"
#include "platform/x11/x11syntheticinput.h"
#include "platform/x11/x11windowproperties.h"
#include "platform/x11/x11workspace.h"
#include "platform/x11/xfixescursorcontrol.h"
#include "platform/x11/xkbinputsources.h"
#include "platform/x11/xtestpointer.h"

#include "platform/hideventposter.h"

#include <memory>

namespace {
struct Installed
{
    std::unique_ptr<X11Accessibility> accessibility;
    std::unique_ptr<XFixesCursorControl> cursor;
    std::unique_ptr<XkbInputSources> inputSources;
    std::unique_ptr<LogindSession> session;
    std::unique_ptr<X11Workspace> workspace;
    std::unique_ptr<X11WindowProperties> windows;
    std::unique_ptr<RandrDisplayList> displays;
    std::unique_ptr<X11ScreenMagnifier> magnifier;
};

// The posters and taps are called from the threads of the library and the apps, which may still
// run when main's DesktopPlatform ends: made once, put in place by every install, never destroyed
// (the X server lets go of what a client held down when it closes).
struct Posting
{
    X11SyntheticInput input;
    X11EventTaps taps;
    X11DesktopActions actions;
};

Posting& posting()
{
    static Posting* const services = new Posting;
    return *services;
}

// Never destroyed: only uninstall ends the services. A process ended without it (Qt's exit()
// when its X connection breaks) keeps them in place for the threads that still run.
Installed& installed()
{
    static Installed* const services = new Installed;
    return *services;
}
}

void DesktopPlatform::install()
{
    uninstall();
    Installed& services = installed();
    services.accessibility = std::make_unique<X11Accessibility>();
    services.cursor = std::make_unique<XFixesCursorControl>();
    services.inputSources = std::make_unique<XkbInputSources>();
    services.session = std::make_unique<LogindSession>(QDBusConnection::systemBus());
    services.workspace = std::make_unique<X11Workspace>(QByteArray(), services.session.get());
    services.windows = std::make_unique<X11WindowProperties>();
    services.displays = std::make_unique<RandrDisplayList>();
    services.magnifier = std::make_unique<X11ScreenMagnifier>();
    Accessibility::setInstance(services.accessibility.get());
    CursorControl::setInstance(services.cursor.get());
    InputSources::setInstance(services.inputSources.get());
    Workspace::setInstance(services.workspace.get());
    WindowProperties::setInstance(services.windows.get());
    DisplayList::setInstance(services.displays.get());
    ScreenMagnifier::setInstance(services.magnifier.get());
    SyntheticInput::setInstance(&posting().input);
    EventTaps::setInstance(&posting().taps);
    DesktopActions::setInstance(&posting().actions);
    // Without uinput (a user's session rarely may use it) the X server's pointer takes the
    // system's mouse events.
    HidEventPoster::instance().setSessionPointer(&XTestPointer::processPointer());
}

void DesktopPlatform::uninstall()
{
    Installed& services = installed();
    // Only what is still ours: a test's fake put in place later stays.
    if (&Accessibility::instance() == services.accessibility.get())
        Accessibility::setInstance(nullptr);
    if (&CursorControl::instance() == services.cursor.get())
        CursorControl::setInstance(nullptr);
    if (&InputSources::instance() == services.inputSources.get())
        InputSources::setInstance(nullptr);
    if (&Workspace::instance() == services.workspace.get())
        Workspace::setInstance(nullptr);
    if (&WindowProperties::instance() == services.windows.get())
        WindowProperties::setInstance(nullptr);
    if (&DisplayList::instance() == services.displays.get())
        DisplayList::setInstance(nullptr);
    if (&ScreenMagnifier::instance() == services.magnifier.get())
        ScreenMagnifier::setInstance(nullptr);
    if (&SyntheticInput::instance() == &posting().input)
        SyntheticInput::setInstance(nullptr);
    if (&EventTaps::instance() == &posting().taps)
        EventTaps::setInstance(nullptr);
    if (&DesktopActions::instance() == &posting().actions)
        DesktopActions::setInstance(nullptr);
    services.accessibility.reset();
    services.cursor.reset(); // shows the cursor
    services.inputSources.reset();
    services.windows.reset();
    services.displays.reset();
    services.magnifier.reset(); // the own zoom window goes
    services.workspace.reset();
    services.session.reset();
}
