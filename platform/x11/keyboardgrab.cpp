#include "platform/x11/keyboardgrab.h"

#include "platform/x11/xconnection.h"

#include <X11/Xlib.h>

namespace {
QString refusal(int status)
{
    switch (status) {
    case AlreadyGrabbed: return QStringLiteral("another program holds the keyboard");
    case GrabFrozen: return QStringLiteral("the keyboard is frozen by another program's grab");
    case GrabNotViewable: return QStringLiteral("the root window is not viewable");
    default: return QStringLiteral("the X server refused the keyboard (status %1)").arg(status);
    }
}
}

KeyboardGrab::KeyboardGrab(const QByteArray& display)
    : theDisplayName(display)
{
}

KeyboardGrab::~KeyboardGrab()
{
    release();
}

bool KeyboardGrab::grab(QString* reason)
{
    QMutexLocker lock(&theMutex);
    if (theConnection && theConnection->alive())
        return true;
    theConnection.reset();
    std::unique_ptr<XConnection> connection = XConnection::open(theDisplayName, reason);
    if (!connection)
        return false;
    Display* display = connection->display();
    const int status = XGrabKeyboard(display, DefaultRootWindow(display), False, GrabModeAsync, GrabModeAsync,
                                     CurrentTime);
    if (status != GrabSuccess) {
        *reason = refusal(status);
        return false;
    }
    theConnection = std::move(connection);
    return true;
}

void KeyboardGrab::release()
{
    QMutexLocker lock(&theMutex);
    if (!theConnection)
        return;
    if (theConnection->alive()) {
        XUngrabKeyboard(theConnection->display(), CurrentTime);
        theConnection->sync();
    }
    // Closed too: the keys it took while grabbed wait unread on it.
    theConnection.reset();
}

bool KeyboardGrab::isGrabbed() const
{
    QMutexLocker lock(&theMutex);
    return theConnection && theConnection->alive();
}
