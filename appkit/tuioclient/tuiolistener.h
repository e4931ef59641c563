#pragma once

#include "appkit/tuioclient/tuiocursor.h"
#include "appkit/tuioclient/tuiotime.h"

namespace TUIO {

// What a TUIO client tells its listeners, on its receive thread, at the end of each frame: the
// cursors that appeared, moved and went, then refresh. The cursor passed is valid only during the
// call.
class TuioListener
{
public:
    virtual ~TuioListener() = default;

    virtual void addTuioObject(TuioObject* object) = 0;
    virtual void updateTuioObject(TuioObject* object) = 0;
    virtual void removeTuioObject(TuioObject* object) = 0;
    virtual void addTuioCursor(TuioCursor* cursor) = 0;
    virtual void updateTuioCursor(TuioCursor* cursor) = 0;
    virtual void removeTuioCursor(TuioCursor* cursor) = 0;
    virtual void refresh(TuioTime frameTime) = 0;
};

} // namespace TUIO
