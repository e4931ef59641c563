#include "vorn-gestures/input/tuioinput.h"

#include "vorn-gestures/input/devicetable.h"
#include "vorn-gestures/input/touchsources.h"
#include "vorn-gestures/shell/shellpreferences.h"

#include <QtDebug>

TuioInput::TuioInput(QObject* parent)
    : QObject(parent)
{
}

TuioInput::~TuioInput()
{
    stop();
}

void TuioInput::start()
{
    ShellPreferences& shell = ShellPreferences::instance();
    if (!shell.getGesturePreference("receive touches from tuio", HXPrefTypeBool).toBool())
        return;
    const int display = qMax(0, shell.getGesturePreference("tuio display", HXPrefTypeInt).toInt());
    QRect rect;
    int screenIndex = -1;
    double physicalSize[2] = {-1, -1};
    displayPropertiesForMonitor(rect, screenIndex, physicalSize, display);
    initializeTouchSource(kTuioTouchSource, display, rect, physicalSize[0], physicalSize[1]);

    const QByteArray host = shell.getGesturePreference("tuio server host", HXPrefTypeString).toString().toLocal8Bit();
    // A running client must not keep the listener that goes.
    if (theClient && theListener)
        theClient->removeTuioListener(theListener.get());
    theListener = std::make_unique<TouchTUIOListener>(
        shell.getGesturePreference("resend tuio touches", HXPrefTypeBool).toBool(), host.constData(),
        shell.getGesturePreference("tuio server port", HXPrefTypeInt).toInt());

    if (theClient)
        theClient->addTuioListener(theListener.get());

    theTimer = std::make_unique<QTimer>();
    connect(theTimer.get(), &QTimer::timeout, this, &TuioInput::timerFire);
    startClient();
}

void TuioInput::startClient()
{
    ShellPreferences& shell = ShellPreferences::instance();
    if (!shell.getGesturePreference("receive touches from tuio", HXPrefTypeBool).toBool())
        return;
    if (!theClient) {
        const int port = shell.getGesturePreference("tuio client port", HXPrefTypeInt).toInt();
        qWarning() << "Using TUIO on port" << port << "to receive touches...";
        theClient = std::make_unique<TUIO::TuioClient>(port);
        if (theListener)
            theClient->addTuioListener(theListener.get());
        else
            qWarning() << "Error: need to add TUIO listener to client, but it doesn't exist";
    }
    if (!theClient->isConnected()) {
        theClient->connect();
        if (!theClient->isConnected())
            qWarning() << "Error: cannot receive TUIO touches:" << theClient->lastError().c_str();
    }
    if (theTimer && !theTimer->isActive())
        theTimer->start(kFrameIntervalMs);
}

void TuioInput::dropClient()
{
    if (theClient && theClient->isConnected())
        theClient->disconnect();
    theClient.reset();
    if (theTimer)
        theTimer->stop();
}

void TuioInput::stop()
{
    if (theClient && theClient->isConnected())
        theClient->disconnect();
    theClient.reset();
    if (theTimer)
        theTimer->stop();
    theListener.reset();
    theTimer.reset();
}

void TuioInput::timerFire()
{
    if (theListener)
        theListener->commitTuioFrame();
}
