#include "openboxserver.h"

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
        if (managesDisplay())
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
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool found = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                          &format, &count, &after, &data) == Success &&
                       type == XA_WINDOW && count == 1;
    if (data)
        XFree(data);
    XCloseDisplay(display);
    return found;
}
