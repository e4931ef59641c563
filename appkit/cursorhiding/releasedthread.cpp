#include "appkit/cursorhiding/releasedthread.h"

#include "evk/evkcommon/tsanannotations.h"

namespace vorntuio {

ReleasedThread::ReleasedThread(QObject* parent) : QThread(parent)
{
    connect(
        this, &QThread::finished, this,
        [this] {
            // What the thread did is seen by whoever deletes it: the sanitizer cannot see Qt's
            // own ordering of a thread's end.
            EVK_HAPPENS_BEFORE(this);
            theEnded = true;
            if (theReleased)
                deleteOnce();
        },
        Qt::DirectConnection);
}

bool ReleasedThread::release(int waitMs)
{
    if (wait(waitMs)) {
        EVK_HAPPENS_AFTER(this);
        delete this;
        return true;
    }
    // Its end and this release each look at the other's flag after setting their own, so one of
    // them at least deletes it, and deleteOnce lets only one.
    theReleased = true;
    if (theEnded)
        deleteOnce();
    return false;
}

void ReleasedThread::deleteOnce()
{
    if (theDeleting.exchange(true))
        return;
    // Deleted by the event loop of the thread that owns the object, after the thread's end.
    QMetaObject::invokeMethod(
        this,
        [this] {
            EVK_HAPPENS_AFTER(this);
            delete this;
        },
        Qt::QueuedConnection);
}

} // namespace vorntuio
