#pragma once

// A private X server for a test: an Xvfb on a display it chooses itself (-displayfd), listening on
// its local socket only, ended by its process id when the object goes (or at stop()). From the
// first one on, an X error of this process is a warning, not its end (xerrorwarnings.h).

#include "childprocess.h"

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>

#include <sys/types.h>

class XvfbServer
{
public:
    explicit XvfbServer(const QSize& screen = QSize(1280, 1024));
    ~XvfbServer();

    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // Starts the server and waits until it names its display; false, with the reason in error(),
    // when Xvfb is missing or ended first.
    bool start();
    // Before start: the screen's pixels are kept in an XWD file in the folder (Xvfb_screen0), so a
    // test sees what the server shows, the software cursor included.
    void setFramebufferDirectory(const QString& folder) { theFramebufferFolder = folder; }
    // Before start: the server goes without the extension ("RANDR"), as some servers do.
    void disableExtension(const QByteArray& name) { theDisabledExtensions.append(name); }
    // Ends the server and waits for it.
    void stop();
    // Kills the server at once (SIGKILL): its clients' connections break, as when a session's
    // server crashes.
    void kill();

    // The display name for XOpenDisplay and DISPLAY (":N"); empty until started.
    QByteArray displayName() const { return theDisplay; }
    QSize screenSize() const { return theScreen; }
    QString error() const { return theError; }

private:
    bool startOnce();
    bool readDisplay(int descriptor);

    const QSize theScreen;
    ChildProcess theProcess;
    QByteArray theDisplay;
    QString theFramebufferFolder;
    QList<QByteArray> theDisabledExtensions;
    QString theError;
    bool theEndedEarly = false;
};
