#include "platform/hideventposter.h"
#include "platform/platformservice.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcHidEvents, "vorn.platform.hidevents", QtWarningMsg)

const char* nameOf(int type)
{
    switch (type) {
    case HidMouseEvent::LeftMouseDown: return "left mouse down";
    case HidMouseEvent::LeftMouseUp: return "left mouse up";
    case HidMouseEvent::MouseMoved: return "mouse moved";
    case HidMouseEvent::LeftMouseDragged: return "left mouse dragged";
    default: return "unknown";
    }
}
}

bool HidEventPoster::open()
{
    return true;
}

bool HidEventPoster::postMouseEvent(const HidMouseEvent& event)
{
    qCDebug(lcHidEvents, "%s at %d,%d", nameOf(event.type), int(event.x), int(event.y));
    record(event);
    return true;
}

void HidEventPoster::record(const HidMouseEvent& event)
{
    QMutexLocker lock(&theMutex);
    if (theEvents.size() < size_t(kRecordLimit)) {
        theEvents.push_back(event);
        return;
    }
    theEvents[theNext] = event;
    theNext = (theNext + 1) % theEvents.size();
}

QList<HidMouseEvent> HidEventPoster::posted() const
{
    QMutexLocker lock(&theMutex);
    QList<HidMouseEvent> events;
    events.reserve(int(theEvents.size()));
    for (size_t i = 0; i < theEvents.size(); ++i)
        events.append(theEvents[(theNext + i) % theEvents.size()]);
    return events;
}

void HidEventPoster::clearPosted()
{
    QMutexLocker lock(&theMutex);
    theEvents.clear();
    theNext = 0;
}

HidEventPoster& HidEventPoster::instance()
{
    return PlatformService<HidEventPoster>::get();
}

void HidEventPoster::setInstance(HidEventPoster* fake)
{
    PlatformService<HidEventPoster>::set(fake);
}
