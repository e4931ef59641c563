#include "vorn-tuio/releasedthread.h"

namespace vorntuio {

bool ReleasedThread::release(int waitMs)
{
    if (wait(waitMs)) {
        delete this;
        return true;
    }
    // Whichever comes first, its end or this check after the connection, deletes it, once.
    connect(this, &QThread::finished, this, [this] { deleteOnce(); }, Qt::DirectConnection);
    if (isFinished())
        deleteOnce();
    return false;
}

void ReleasedThread::deleteOnce()
{
    if (!theDeleting.exchange(true))
        deleteLater();
}

} // namespace vorntuio
