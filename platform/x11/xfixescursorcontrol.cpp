/*
 * Keeps a count of cursor hides and sends the X server one XFixes request for each step, moving
 * the count only after the server has accepted it. The counting methods take theMutex and go
 * through setHidden, which gets its connection from connection(), opened at first use. These
 * private helpers take no lock themselves, so their caller must hold theMutex.
 */
#include "platform/x11/xfixescursorcontrol.h"

#include "platform/x11/xconnection.h"

#include <QLoggingCategory>

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace {
Q_LOGGING_CATEGORY(lcCursor, "vorn.platform.cursorcontrol", QtWarningMsg)
}

XFixesCursorControl::XFixesCursorControl(const QByteArray& display)
    : theDisplayName(display)
{
}

XFixesCursorControl::~XFixesCursorControl()
{
    forceShow();
}

void XFixesCursorControl::forgetLostConnection()
{
    if (!theConnection || theConnection->alive())
        return;
    qCWarning(lcCursor, "The X server went away: the cursor count starts afresh");
    // The loss has just been logged, so failed attempts to reconnect stay quiet until one
    // succeeds.
    theFailureLogged = true;
    theConnection.reset();
    theHides = 0; // the server's count went with it
}

XConnection* XFixesCursorControl::connection()
{
    forgetLostConnection();
    if (theConnection)
        return theConnection.get();
    QString reason;
    std::unique_ptr<XConnection> connection = XConnection::open(theDisplayName, &reason);
    int event = 0, error = 0, major = 4, minor = 0;
    // Hiding the cursor needs XFixes 4; an older server counts as no connection at all.
    if (connection
        && !(XFixesQueryExtension(connection->display(), &event, &error)
             && XFixesQueryVersion(connection->display(), &major, &minor) && major >= 4)) {
        reason = QStringLiteral("the X server %1 has no XFixes 4").arg(QString::fromLocal8Bit(connection->name()));
        connection.reset();
    }
    if (!connection && !theFailureLogged)
        qCWarning(lcCursor, "The cursor cannot be hidden: %s", qPrintable(reason));
    theFailureLogged = !connection;
    theConnection = std::move(connection);
    return theConnection.get();
}

bool XFixesCursorControl::setHidden(bool hidden)
{
    XConnection* x = connection();
    if (!x)
        return false;
    Display* display = x->display();
    if (hidden)
        XFixesHideCursor(display, DefaultRootWindow(display));
    else
        XFixesShowCursor(display, DefaultRootWindow(display));
    int error = 0;
    // The round trip brings a refusal back before the caller touches theHides.
    if (!x->checkedSync(&error)) {
        if (x->alive())
            qCWarning(lcCursor, "The X server refused to %s the cursor (error %d)", hidden ? "hide" : "show", error);
        // When the server went away during the request, this sets theHides to 0 at once. The false
        // below then keeps showOnDisplay from counting down to -1.
        forgetLostConnection();
        return false;
    }
    return true;
}

bool XFixesCursorControl::isVisible() const
{
    QMutexLocker lock(&theMutex);
    return theHides == 0;
}

void XFixesCursorControl::hideOnDisplay(quint32 displayId)
{
    QMutexLocker lock(&theMutex);
    qCDebug(lcCursor) << "cursor hidden on display" << displayId;
    // X counts the hides of each client as well: one request per counted hide keeps the two in
    // step, so a show never exceeds what was hidden (which X would refuse).
    if (setHidden(true))
        ++theHides;
}

void XFixesCursorControl::showOnDisplay(quint32 displayId)
{
    QMutexLocker lock(&theMutex);
    qCDebug(lcCursor) << "cursor shown on display" << displayId;
    if (theHides > 0 && setHidden(false))
        --theHides;
}

void XFixesCursorControl::forceShow()
{
    QMutexLocker lock(&theMutex);
    // Three counted hides take three shows. A failed show ends the loop, which would otherwise
    // never finish.
    while (theHides > 0 && setHidden(false))
        --theHides;
    theHides = 0;
}

int XFixesCursorControl::setSetsCursorInBackground(bool)
{
    // X hides the cursor for whichever window is in front.
    return 0;
}
