#pragma once

#include "platform/displaylist.h"

// The desktop's screens in Qt's order. Without a GUI application object (no display to reach)
// there are none to ask: an error on standard error and false.
bool DesktopScreens(QList<DisplayInfo>& screens);
