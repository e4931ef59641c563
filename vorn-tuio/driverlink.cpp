#include "vorn-tuio/driverlink.h"

#include "appkit/driver/driverhelpers.h"
#include "appkit/driver/hxevent.h"
#include "vorn-tuio/mouseemulation.h"
#include "vorn-tuio/touchrouting.h"
#include "vorn-tuio/tuioboxes.h"
#include "vorn-tuio/tuiocore.h"
#include "vorn-tuio/tuiosystem.h"

#include "vornapi.h"

#include <QCoreApplication>
#include <QDebug>

namespace vorntuio {

namespace {
const unsigned long kDriverEvents = _EventTypeDigitiserEvent | _EventTypeUnload;

void postToWorker(unsigned long context, const _PointerEvent* record)
{
    TuioCore* core = TuioCore::instance();
    if (!core || !record)
        return;
    QCoreApplication::postEvent(&core->driverLink().worker(), new HXEvent(context, *record));
}
}

HXThreadWorker::HXThreadWorker(DriverLink& link)
    : theLink(link)
{
}

bool HXThreadWorker::event(QEvent* event)
{
    if (event->type() != HXEvent::eventType())
        return QObject::event(event);
    theLink.handleDriverEvent(static_cast<HXEvent*>(event)->record());
    return true;
}

void HXThreadWorker::connectToVORNInVORNThread()
{
    theLink.openConnection();
}

DriverLink::DriverLink(TuioCore& core)
    : theCore(core)
    , theMutex(core.workerMutex())
    , theWorker(*this)
{
    theThread.setObjectName(QStringLiteral("VORN thread"));
}

DriverLink::~DriverLink()
{
    theThread.quit();
    theThread.wait();
}

void DriverLink::setController(QObject* controller)
{
    theController = controller;
}

void DriverLink::setQuitTarget(QObject* target)
{
    theQuitTarget = target;
}

void DriverLink::configurationCallback(unsigned long context, _PointerEvent* record)
{
    postToWorker(context, record);
}

void DriverLink::digitiserCallback(unsigned long context, _PointerEvent* record)
{
    postToWorker(context, record);
}

void DriverLink::invokeController(const char* slot)
{
    if (theController)
        QMetaObject::invokeMethod(theController, slot, Qt::QueuedConnection);
}

void DriverLink::quitApplication()
{
    QObject* target = theQuitTarget ? theQuitTarget.data() : QCoreApplication::instance();
    QMetaObject::invokeMethod(target, "quit", Qt::QueuedConnection);
}

bool DriverLink::startDriverThread()
{
    QString version;
    HXGetVORNApiVersion(version);
    if (!HXCheckVORNVersionCompatibility(version)) {
        runIncompatibleDriverBox();
        return false;
    }
    QMutexLocker lock(&theMutex);
    theWorker.moveToThread(&theThread);
    theThread.start(QThread::InheritPriority);
    return true;
}

void DriverLink::connectToVORN()
{
    if (theConnected || theConnecting)
        return;
    invokeController("connectToVORNInMainThread");
}

void DriverLink::openConnection()
{
    theConnecting.exchange(true);
    HXApiRegisterEvent(0, 0, _EventTypeConfiguration, &DriverLink::configurationCallback);
    HXApiOpen();
}

void DriverLink::handleDriverEvent(const _PointerEvent& record)
{
    switch (record.type) {
    case _EventTypeConfiguration:
        switch (record._pe._configEvent.subKind) {
        case _ConfigSignalProgram:
            qDebug() << "Bing!";
            invokeController("showSettingsWindow");
            break;
        case _ConfigDriverConnected:
            onDriverConnected();
            break;
        case _ConfigDriverDisconnected:
            onDriverDisconnected();
            break;
        default:
            theCore.routing().loadSettings();
            break;
        }
        break;
    case _EventTypeUnload:
        quitApplication();
        break;
    case _EventTypeDigitiserEvent: {
        QMutexLocker lock(&theMutex);
        if (!theCore.mouseEmulation().allReasonsActive())
            break;
        if (!theTouchLogged) {
            theTouchLogged = true;
            qDebug() << "VORN TUIO received touch event";
        }
        theCore.routing().translateTouch(record);
        break;
    }
    default:
        break;
    }
}

void DriverLink::onDriverConnected()
{
    qDebug() << "Connected to VORN";
    QMutexLocker lock(&theMutex);
    theConnected.exchange(true);
    if (!theProgramRegistered) {
        theProgramRegistered = true;
        const QByteArray name = HXPerUserProgramName("vorn-tuio").toUtf8();
        if (!HXApiRegisterProgram(name.constData(), 1, 1, 1)) {
            qDebug() << "Already another VORN TUIO instance running.\nWill open the Settings window in the original "
                        "instance and exit.";
            quitApplication();
            return;
        }
    }
    // Marked only once the driver took it: a registration that failed is tried again at the
    // next connection.
    if (!theDigitiserRegistered)
        theDigitiserRegistered = HXApiRegisterEvent(0, 0, kDriverEvents, &DriverLink::digitiserCallback) != 0;
    theCore.routing().loadSettings();
    invokeController("onVORNConnectionOpened");
}

void DriverLink::onDriverDisconnected()
{
    qDebug() << "Connection to VORN has closed";
    theConnected.exchange(false);
    invokeController("onVORNConnectionClosed");
}

void DriverLink::disconnectFromDriver(bool restoreMouse)
{
    {
        QMutexLocker lock(&theMutex);
        theCore.routing().releaseAllContacts();
        if (theConnected) {
            HXApiUnregisterEvent(&DriverLink::digitiserCallback);
            if (restoreMouse && !isGesturesAppRunning())
                theCore.mouseEmulation().setMouseEmulation(true);
        }
        HXApiUnregisterEvent(&DriverLink::configurationCallback);
        if (theConnecting)
            HXApiClose();
    }
    // Waited for without the mutex: the thread may be about to take it for a last record.
    theThread.quit();
    if (!theThread.wait(kThreadStopNoteMs)) {
        qDebug() << "Note: forcefully terminating VORN thread";
        // Killed while it held the worker mutex, it would hang the rest of the shutdown: it is
        // waited for instead.
        theThread.wait();
    }
}

bool HXGetVORNApiVersion(QString& out)
{
    char buffer[1024] = {};
    HXApiGetApiVersion(buffer);
    buffer[sizeof buffer - 1] = '\0';
    out = QString::fromLatin1(buffer);
    return true;
}

} // namespace vorntuio
