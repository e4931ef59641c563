#include "vorn-gestures/input/touchtuiolistener.h"

#include "vorn-gestures/input/touchsources.h"

QRecursiveMutex& tuioMutex()
{
    static QRecursiveMutex mutex;
    return mutex;
}

TouchTUIOListener::TouchTUIOListener(bool resend, const char* host, int port)
{
    if (resend)
        theSender = std::make_unique<vorngestures::TUIOServer>(QString::fromLocal8Bit(host), port);
}

TouchTUIOListener::~TouchTUIOListener()
{
    QMutexLocker lock(&tuioMutex());
    theSender.reset();
}

void TouchTUIOListener::report(TUIO::TuioCursor* cursor, int state)
{
    HXStylus contact;
    contact.kind = HXStylusKindFinger;
    contact.state = state;
    contact.position = {double(cursor->getX()), double(cursor->getY())};
    contact.screenPosition = kNullVector; // placed by the touch source
    contact.pressure = -1.0;
    contact.deviceFlag = false;
    updateTouchSource(cursor->getCursorID(), kTuioTouchSource, 0, contact);
}

void TouchTUIOListener::addTuioCursor(TUIO::TuioCursor* cursor)
{
    report(cursor, HXStylusDown);
    if (!theSender)
        return;
    QMutexLocker lock(&tuioMutex());
    theSender->addCursor(cursor->getCursorID(), cursor->getX(), cursor->getY());
}

void TouchTUIOListener::updateTuioCursor(TUIO::TuioCursor* cursor)
{
    report(cursor, HXStylusMoved);
    if (!theSender)
        return;
    QMutexLocker lock(&tuioMutex());
    theSender->updateCursor(cursor->getCursorID(), cursor->getX(), cursor->getY());
}

void TouchTUIOListener::removeTuioCursor(TUIO::TuioCursor* cursor)
{
    report(cursor, HXStylusUp);
    if (!theSender)
        return;
    QMutexLocker lock(&tuioMutex());
    theSender->removeCursor(cursor->getCursorID());
}

void TouchTUIOListener::commitTuioFrame()
{
    QMutexLocker lock(&tuioMutex());
    if (theSender)
        theSender->commitFrame();
}
