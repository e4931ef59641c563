#include "platform/quartzeventtap.h"

#include <QList>
#include <QMetaObject>
#include <QMutex>

namespace {
QMutex gTapsLock;
QList<QuartzEventTap*> gTaps;
}

QuartzEventTap::QuartzEventTap(quint64 typeMask, Callback callback, QObject* parent)
    : QObject(parent)
    , theMask(typeMask)
    , theCallback(std::move(callback))
{
    QMutexLocker lock(&gTapsLock);
    gTaps.append(this);
}

QuartzEventTap::~QuartzEventTap()
{
    QMutexLocker lock(&gTapsLock);
    gTaps.removeAll(this);
}

void QuartzEventTap::setEnabled(bool enabled)
{
    theEnabled.store(enabled);
}

bool QuartzEventTap::isEnabled() const
{
    return theEnabled.load();
}

void QuartzEventTap::dispatchPosted(const QuartzEvent& event, const QPointF& landing)
{
    QuartzEvent landed = event;
    landed.location = landing;
    QMutexLocker lock(&gTapsLock);
    for (QuartzEventTap* tap : qAsConst(gTaps)) {
        if (tap->isEnabled() && (tap->theMask & maskBit(event.type)))
            tap->deliver(landed);
    }
}

void QuartzEventTap::deliver(const QuartzEvent& event)
{
    // Queued with the tap as context: a tap destroyed before its turn gets nothing.
    QMetaObject::invokeMethod(
        this, [this, event] { theCallback(event); }, Qt::QueuedConnection);
}
