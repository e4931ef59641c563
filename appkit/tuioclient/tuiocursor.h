#pragma once

#include "appkit/tuioclient/tuiotime.h"

namespace TUIO {

// One live 2D cursor of a TUIO source: the session id the source gave it, the cursor id the client
// gave it (the lowest not taken by another live cursor), its normalised position (0..1, origin top
// left) and motion as the source sent them.
class TuioCursor
{
public:
    TuioCursor(long sessionId, int cursorId, float x, float y)
        : theSessionId(sessionId)
        , theCursorId(cursorId)
        , theX(x)
        , theY(y)
    {
    }

    long getSessionID() const { return theSessionId; }
    int getCursorID() const { return theCursorId; }
    float getX() const { return theX; }
    float getY() const { return theY; }
    float getXSpeed() const { return theXSpeed; }
    float getYSpeed() const { return theYSpeed; }
    float getMotionAccel() const { return theAcceleration; }
    TuioTime getTuioTime() const { return theTime; }

    // The values of a "set" message; true when any of them changed.
    bool update(const TuioTime& time, float x, float y, float xSpeed, float ySpeed, float acceleration)
    {
        const bool changed = x != theX || y != theY || xSpeed != theXSpeed || ySpeed != theYSpeed
            || acceleration != theAcceleration;
        theTime = time;
        theX = x;
        theY = y;
        theXSpeed = xSpeed;
        theYSpeed = ySpeed;
        theAcceleration = acceleration;
        return changed;
    }

private:
    long theSessionId;
    int theCursorId;
    float theX;
    float theY;
    float theXSpeed = 0;
    float theYSpeed = 0;
    float theAcceleration = 0;
    TuioTime theTime;
};

// A tangible object of the 2Dobj profile. This client takes cursors only: no object is ever reported.
class TuioObject;

} // namespace TUIO
