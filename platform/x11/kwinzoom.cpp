#include "platform/x11/kwinzoom.h"
#include "platform/x11/kwinshortcut.h"

#include <QDBusMessage>
#include <QLoggingCategory>

#include <cmath>

namespace {
Q_LOGGING_CATEGORY(lcKWinZoom, "vorn.platform.magnifier")

constexpr double kStepFactor = 1.2;
}

KWinZoom::KWinZoom(const QDBusConnection& bus)
    : theBus(bus)
{
}

int KWinZoom::stepsFor(double factor)
{
    return factor <= 1.0 ? 0 : int(std::lround(std::log(factor) / std::log(kStepFactor)));
}

void KWinZoom::setFactor(double factor)
{
    const int steps = stepsFor(factor);
    if (steps == 0 && theSteps != 0) {
        invoke(QStringLiteral("view_actual_size"));
        theSteps = 0;
        return;
    }
    for (; theSteps < steps; ++theSteps)
        invoke(QStringLiteral("view_zoom_in"));
    for (; theSteps > steps; --theSteps)
        invoke(QStringLiteral("view_zoom_out"));
}

void KWinZoom::invoke(const QString& shortcut)
{
    if (!invokeKwinShortcut(theBus, shortcut))
        qCDebug(lcKWinZoom) << "kglobalaccel could not be asked for" << shortcut << theBus.lastError().message();
}
