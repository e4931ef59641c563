#include "platform/x11/xconnection.h"

#include <QHash>
#include <QMutexLocker>
#include <QRecursiveMutex>

#include <X11/Xlib.h>

int recordRequestError(Display* display, int code);

namespace {
// Xlib's handlers are one for the whole process. Ours act for our connections and leave every
// other one (the GUI's) to the handler that was there before. A handler installed after ours
// would take over; Qt installs its own at start-up, before any service connects.
// Recursive: closing a connection under it can report the connection broken on the same thread.
QRecursiveMutex gConnectionsLock;
QHash<Display*, XConnection*> gConnections;
XIOErrorHandler gPreviousHandler = nullptr;
XErrorHandler gPreviousErrorHandler = nullptr;

int connectionBroken(Display* display)
{
    {
        QMutexLocker lock(&gConnectionsLock);
        // Xlib goes on to the connection's exit handler, which marks it lost.
        if (gConnections.contains(display))
            return 0;
    }
    return gPreviousHandler ? gPreviousHandler(display) : 0;
}

int requestFailed(Display* display, XErrorEvent* error)
{
    if (recordRequestError(display, error->error_code))
        return 0;
    return gPreviousErrorHandler ? gPreviousErrorHandler(display, error) : 0;
}
}

// True when the display is one of ours: the error is kept there.
int recordRequestError(Display* display, int code)
{
    QMutexLocker lock(&gConnectionsLock);
    XConnection* connection = gConnections.value(display);
    if (!connection)
        return 0;
    connection->theError.store(code);
    return 1;
}

std::unique_ptr<XConnection> XConnection::open(const QByteArray& display, QString* reason)
{
    const QByteArray name = display.isEmpty() ? qgetenv("DISPLAY") : display;
    if (name.isEmpty()) {
        *reason = QStringLiteral("no X display is named (DISPLAY is empty)");
        return nullptr;
    }
    Display* connection = XOpenDisplay(name.constData());
    if (!connection) {
        *reason = QStringLiteral("cannot connect to the X server %1").arg(QString::fromLocal8Bit(name));
        return nullptr;
    }
    return std::unique_ptr<XConnection>(new XConnection(connection, name));
}

XConnection::XConnection(Display* display, const QByteArray& name)
    : theDisplay(display)
    , theName(name)
{
    {
        QMutexLocker lock(&gConnectionsLock);
        static const bool installed = [] {
            gPreviousHandler = XSetIOErrorHandler(connectionBroken);
            gPreviousErrorHandler = XSetErrorHandler(requestFailed);
            return true;
        }();
        Q_UNUSED(installed);
        gConnections.insert(theDisplay, this);
    }
    XSetIOErrorExitHandler(theDisplay, &XConnection::lost, this);
}

XConnection::~XConnection()
{
    // Closed under the lock: a new connection may get the same address at once.
    QMutexLocker lock(&gConnectionsLock);
    XCloseDisplay(theDisplay);
    gConnections.remove(theDisplay);
}

void XConnection::lost(Display*, void* connection)
{
    static_cast<XConnection*>(connection)->theLost.store(true);
}

bool XConnection::sync()
{
    if (theLost.load())
        return false;
    XSync(theDisplay, False);
    return !theLost.load();
}

bool XConnection::checkedSync(int* error)
{
    theError.store(0);
    const bool answered = sync();
    const int code = theError.exchange(0);
    if (error)
        *error = code;
    return answered && code == 0;
}
