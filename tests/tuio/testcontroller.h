#pragma once

// Stands in for the TUIO app's main widget where a test drives the core alone: records the slots
// the driver link invokes, opens the connection when asked, and takes the app's quit.

#include "vorn-tuio/driverlink.h"
#include "vorn-tuio/tuiocore.h"

#include <QObject>
#include <QStringList>

class TestController : public QObject
{
    Q_OBJECT
public:
    explicit TestController(vorntuio::TuioCore& core)
        : theCore(core)
    {
        core.driverLink().setController(this);
        core.driverLink().setQuitTarget(this);
    }

    QStringList calls;

public slots:
    void quit() { calls << "quit"; }
    void connectToVORNInMainThread()
    {
        calls << "connectToVORNInMainThread";
        theCore.driverLink().openConnection();
    }
    void onVORNConnectionOpened() { calls << "onVORNConnectionOpened"; }
    void onVORNConnectionClosed() { calls << "onVORNConnectionClosed"; }
    void showSettingsWindow() { calls << "showSettingsWindow"; }

private:
    vorntuio::TuioCore& theCore;
};
