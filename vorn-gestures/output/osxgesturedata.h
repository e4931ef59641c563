#pragma once

#include <QtGlobal>

// The data of one synthetic trackpad gesture event, which the action performers fill and the
// multitouch event generators read.
struct OSX_GestureData
{
    enum Flag : quint8 {
        PostEveryStep = 0x01, // the gesture step hands every update to the generator (click and drag)
    };

    qint32 swipeCode = 0;
    bool naturalScroll = false;
    float magnification = 0;
    float rotation = 0;
    qint32 gestureType = 0; // the begun or ended gesture type of a begin (61) or end (62) event
    qint32 phase = 0;       // OSX_GestureState: 1 began, 2 changed, 4 ended
    qint32 swipeMotion = 0;
    float dockSwipe = 0;
    float swipeX = 0;
    float swipeY = 0;
    quint8 flags = 0;
};
