#include "platform/xsession.h"

#include <QStringList>

#include <cstdio>

namespace {
const char* const kPlatformVariable = "QT_QPA_PLATFORM";

// Qt's platform names may carry options ("offscreen:fontengine=freetype") and fallbacks, each
// tried where the one before did not load ("xcb;offscreen").
bool needsNoDisplay(const QString& platform)
{
    for (const QString& entry : platform.split(QLatin1Char(';'))) {
        const QString name = entry.section(QLatin1Char(':'), 0, 0);
        if (name == QLatin1String("offscreen") || name == QLatin1String("minimal"))
            return true;
    }
    return false;
}
}

bool XSession::choosePlatform(bool windowless)
{
    const QString chosen = qEnvironmentVariable(kPlatformVariable);
    const bool display = !qEnvironmentVariableIsEmpty("DISPLAY");
    if (chosen.isEmpty()) {
        if (windowless)
            qputenv(kPlatformVariable, "offscreen");
        else if (display)
            qputenv(kPlatformVariable, "xcb");
        return windowless || display;
    }
    return display || needsNoDisplay(chosen);
}

bool XSession::require(const QString& program, bool windowless)
{
    if (choosePlatform(windowless))
        return true;
    std::fprintf(stderr, "%s needs an X session (or XWayland): DISPLAY is not set\n",
                 program.toLocal8Bit().constData());
    std::fflush(stderr);
    return false;
}
