/*
 * Starts openbox as a child process and polls until two checks pass, each over an X connection of
 * its own: the root window names a window manager, and a probe window gets mapped. start gives up
 * when the process ends or the time is over, with the reason in theError.
 */
#include "openboxserver.h"

#include "xroot.h"

#include <QElapsedTimer>
#include <QThread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {
constexpr int kStartTimeoutMs = 15000;
}

bool OpenboxServer::start()
{
    // Its own HOME and XDG folders, so no user configuration or autostart list takes part.
    const QByteArray home = theHome.path().toLocal8Bit();
    if (!theProcess.start(QStringLiteral("openbox"), {"--sm-disable"},
                          {{"DISPLAY", theDisplay}, {"HOME", home}, {"XDG_CONFIG_HOME", home + "/config"},
                           {"XDG_CONFIG_DIRS", home + "/none"}})) {
        theError = theProcess.error();
        return false;
    }
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < kStartTimeoutMs) {
        // The probe gets only the time that is left, so both checks share one limit: 5000 ms in,
        // it may take 10000 ms more.
        if (managesDisplay() && mapsWindows(kStartTimeoutMs - int(timer.elapsed())))
            return true;
        if (!theProcess.running()) {
            theError = QStringLiteral("openbox ended before it managed %1").arg(QString::fromLatin1(theDisplay));
            return false;
        }
        QThread::msleep(20);
    }
    theError = QStringLiteral("openbox did not manage %1 within %2 ms").arg(QString::fromLatin1(theDisplay)).arg(kStartTimeoutMs);
    stop();
    return false;
}

bool OpenboxServer::managesDisplay() const
{
    Display* display = XOpenDisplay(theDisplay.constData());
    if (!display)
        return false;
    // False makes the server create the atom if no client has named it yet, so the lookup has a
    // valid atom even before openbox is up.
    const bool found = rootProperty(display, XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False), XA_WINDOW, 0) != 0;
    XCloseDisplay(display);
    return found;
}

bool OpenboxServer::mapsWindows(int boundMs) const
{
    // Openbox names itself before its start-up is over, and a map request made meanwhile can be
    // lost: it is ready once a window of ours gets mapped. The request is repeated until then.
    Display* display = XOpenDisplay(theDisplay.constData());
    if (!display)
        return false;
    const Window probe = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
    // Selected before the first map request, since the server reports MapNotify only to clients
    // that asked for it.
    XSelectInput(display, probe, StructureNotifyMask);
    bool mapped = false;
    QElapsedTimer timer;
    timer.start();
    while (!mapped && timer.elapsed() < boundMs) {
        XMapWindow(display, probe);
        XSync(display, False);
        QElapsedTimer round;
        round.start();
        // Each request gets up to 500 ms before it is repeated. boundMs is tested only between
        // rounds, so a bound of 600 can end near 1000.
        while (!mapped && round.elapsed() < 500) {
            // XNextEvent blocks on an empty queue, so XPending is asked first to keep the time
            // limits working.
            while (!mapped && XPending(display) > 0) {
                XEvent event;
                XNextEvent(display, &event);
                mapped = event.type == MapNotify;
            }
            if (!mapped)
                QThread::msleep(10);
        }
    }
    XDestroyWindow(display, probe);
    XCloseDisplay(display);
    return mapped;
}
