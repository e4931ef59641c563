#include "platform/onscreenkeyboard.h"
#include "platform/platformservice.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(keyboardLog, "vorn.platform.onscreenkeyboard", QtWarningMsg)

bool unavailable(const char* request)
{
    qCDebug(keyboardLog) << request << ": no on-screen keyboard on this host";
    return false;
}
}

bool OnScreenKeyboard::isAvailable()
{
    return false;
}

bool OnScreenKeyboard::isVisible()
{
    return false;
}

bool OnScreenKeyboard::show()
{
    return unavailable("show");
}

bool OnScreenKeyboard::hide()
{
    return unavailable("hide");
}

bool OnScreenKeyboard::toggle()
{
    return unavailable("toggle");
}

OnScreenKeyboard& OnScreenKeyboard::instance()
{
    return PlatformService<OnScreenKeyboard>::get();
}

void OnScreenKeyboard::setInstance(OnScreenKeyboard* fake)
{
    PlatformService<OnScreenKeyboard>::set(fake);
}
