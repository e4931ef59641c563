#pragma once

#include "platform/inputsources.h"

// The Keyboard Viewer's input source, which is the desktop's on-screen keyboard (OnScreenKeyboard):
// enabled while there is a keyboard to show, and selecting it toggles the keyboard, as its menu
// item does. Every other source is the plain one's. kbdviewer installs it as it is; the X
// keymap's sources (XkbInputSources) add the layouts.
class KeyboardViewerSources : public InputSources
{
public:
    QStringList enabledSources(const QString& sourceId) const override;
    bool select(const QString& sourceId) override;
};
