#pragma once

#include <QtGlobal>

// The swipe axis that the swipe performers keep across the steps of one swipe.
enum OSX_GestureMotion : qint32 {
    OSX_GestureMotionNone = 0,
    OSX_GestureMotionHorizontal = 1,
    OSX_GestureMotionVertical = 2,
    OSX_GestureMotionScale = 3,
};

// The data of one synthetic trackpad gesture event: the action performers fill it, the gesture
// step hands it to the multitouch event generator, and the generator works on its own copy.
struct OSX_GestureData
{
    qint32 swipeDirection = 0;   // direction bit of a swipe step: 1 up, 2 down, 4 left, 8 right
    bool naturalDirection = false;
    float magnification = 0;
    float rotation = 0;
    quint32 gestureType = 0;     // set by the generator: the type a begin (61) or end (62) concerns
    qint32 phase = 0;            // set by the generator: 1 began, 2 changed, 4 ended
    qint32 motion = 0;           // OSX_GestureMotion
    float dockProgress = 0;
    float deltaX = 0;            // scroll or swipe deltas
    float deltaY = 0;
    bool forceClick = false;     // a force click is wanted: every step goes to the generator
    float forceClickPressure = 0;
    qint32 forceClickState = 0;  // the phase of the drag step that asked for it
};
