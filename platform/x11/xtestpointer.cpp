#include "platform/x11/xtestpointer.h"

#include "platform/x11/xtestconnection.h"

#include <QLoggingCategory>
#include <QPoint>

namespace {
Q_LOGGING_CATEGORY(lcXTestPointer, "vorn.platform.xtestpointer", QtWarningMsg)

// X's numbers of the left, right and other (middle) buttons.
const int kXButtons[] = {1, 3, 2};
}

XTestPointer::XTestPointer(const QByteArray& display)
    : theDisplayName(display)
{
}

XTestPointer::~XTestPointer()
{
    QMutexLocker lock(&theMutex);
    if (theConnection && theConnection->alive()) {
        for (int button : theHeld)
            theConnection->button(button, false);
    }
}

XTestPointer& XTestPointer::processPointer()
{
    static XTestPointer pointer;
    return pointer;
}

XTestConnection* XTestPointer::connection()
{
    // A server that went away is looked for again at the next event, so a restarted session
    // gets its pointer back; what the old one held went with it.
    if (theConnection && !theConnection->alive()) {
        theConnection.reset();
        theHeld.clear();
    }
    if (!theConnection) {
        QString reason;
        theConnection = XTestConnection::open(theDisplayName, &reason);
        if (!theConnection && !theFailureLogged) {
            theFailureLogged = true;
            qCWarning(lcXTestPointer, "Mouse events reach no pointer: %s", qPrintable(reason));
        }
        if (theConnection)
            theFailureLogged = false;
    }
    return theConnection.get();
}

bool XTestPointer::postMouseEvent(const HidMouseEvent& event)
{
    const bool press = MacEventType::isPress(event.type);
    const bool release = MacEventType::isRelease(event.type);
    if (!press && !release && !MacEventType::isMove(event.type))
        return false;
    QMutexLocker lock(&theMutex);
    XTestConnection* x = connection();
    if (!x)
        return false;
    const bool moves = MacEventType::isMove(event.type) || event.setsPosition;
    if (moves && !x->motion(QPoint(event.x, event.y)))
        return false;
    if (!press && !release)
        return true;
    const int button = kXButtons[MacEventType::buttonOf(event.type)];
    if (!x->button(button, press))
        return false;
    if (press)
        theHeld.insert(button);
    else
        theHeld.erase(button);
    return true;
}
