#pragma once

// A private window manager for a test's Xvfb: openbox with no session manager and the test's own
// empty configuration, ready once it has claimed the screen (_NET_SUPPORTING_WM_CHECK on the root
// window). It does not composite, as a plain desktop without a compositor does not.

#include "childprocess.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

class OpenboxServer
{
public:
    explicit OpenboxServer(const QByteArray& display) : theDisplay(display) {}

    // Starts openbox and waits until it manages the display; false with the reason in error().
    bool start();
    void stop() { theProcess.stop(); }
    pid_t pid() const { return theProcess.pid(); }
    QString error() const { return theError; }

private:
    bool managesDisplay() const;
    bool mapsWindows(int boundMs) const;

    const QByteArray theDisplay;
    QTemporaryDir theHome;
    ChildProcess theProcess;
    QString theError;
};
