#include "platform/atspi/atspiplatform.h"

#include "platform/atspi/atspiaccessibility.h"
#include "platform/keyboard/onboardkeyboard.h"

#include <memory>

namespace {
struct Installed
{
    Accessibility* previous = nullptr;
    std::unique_ptr<AtspiAccessibility> accessibility;
    std::unique_ptr<OnboardKeyboard> keyboard;
};

// Never destroyed: only uninstall ends the services. A process ended without it (Qt's exit()
// when its X connection breaks) keeps them in place for the threads that still run.
Installed& installed()
{
    static Installed* const services = new Installed;
    return *services;
}
}

void AtspiPlatform::install()
{
    uninstall();
    Installed& services = installed();
    services.previous = &Accessibility::instance();
    services.accessibility = std::make_unique<AtspiAccessibility>();
    services.keyboard = std::make_unique<OnboardKeyboard>();
    Accessibility::setInstance(services.accessibility.get());
    OnScreenKeyboard::setInstance(services.keyboard.get());
}

void AtspiPlatform::uninstall()
{
    Installed& services = installed();
    // Only what is still ours: a test's fake put in place later stays. The X11 trust comes back.
    if (services.accessibility && &Accessibility::instance() == services.accessibility.get())
        Accessibility::setInstance(services.previous);
    if (services.keyboard && &OnScreenKeyboard::instance() == services.keyboard.get())
        OnScreenKeyboard::setInstance(nullptr);
    services.accessibility.reset();
    services.keyboard.reset();
    services.previous = nullptr;
}
