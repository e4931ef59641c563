#include "platform/keyboard/keyboardviewersources.h"

#include "platform/onscreenkeyboard.h"

QStringList KeyboardViewerSources::enabledSources(const QString& sourceId) const
{
    if (sourceId != QLatin1String(kKeyboardViewer))
        return InputSources::enabledSources(sourceId);
    return OnScreenKeyboard::instance().isAvailable() ? QStringList{sourceId} : QStringList();
}

bool KeyboardViewerSources::select(const QString& sourceId)
{
    if (sourceId != QLatin1String(kKeyboardViewer))
        return InputSources::select(sourceId);
    return OnScreenKeyboard::instance().toggle();
}
