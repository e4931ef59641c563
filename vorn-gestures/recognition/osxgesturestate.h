#pragma once

#include <QtGlobal>

// The phase of one gesture step, as macOS gesture events carry it.
enum OSX_GestureState : qint32 {
    OSX_GestureStateBegan = 1,
    OSX_GestureStateChanged = 2,
    OSX_GestureStateEnded = 4,
};
