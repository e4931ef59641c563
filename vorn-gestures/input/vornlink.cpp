#include "vorn-gestures/input/vornlink.h"

#include "vorn-gestures/input/devicetable.h"
#include "vorn-gestures/input/gesturerecord.h"
#include "vorn-gestures/input/gesturerecordqueue.h"
#include "appkit/driver/driverhelpers.h"
#include "appkit/driver/hxevent.h"
#include "vorn-gestures/shell/shellcontroller.h"
#include "vorn-gestures/shell/shellpreferences.h"
#include "vorn-gestures/shell/shellprocess.h"
#include "vornapi.h"

#include <QCoreApplication>
#include <QMetaType>
#include <QThread>
#include <QTimer>
#include <QtDebug>

#include <atomic>

#include <dlfcn.h>

// Records cross to the posting thread as queued arguments.
Q_DECLARE_METATYPE(_PointerEvent)

using vorntuio::HXEvent;

namespace {
// How long a worker thread is given to end before a note says the shutdown waits on.
constexpr unsigned long kThreadStopWaitMs = 1000;
constexpr int kSettingsDebounceMs = 20;
constexpr unsigned long kConfigurationMask = _EventTypeConfiguration;
constexpr unsigned long kPointerMask = _EventTypeDigitiserEvent | _EventTypeUnload;

struct Link
{
    QRecursiveMutex mutex;
    QThread receivingThread;
    QThread postingThread;
    HXReceivingThreadWorker receivingWorker;
    HXPostingThreadWorker postingWorker;
    GestureRecordQueue gestureRecords; // waiting for the posting thread
    std::atomic<bool> connected{false};
    std::atomic<bool> apiOpened{false};
    std::atomic<bool> programRegistered{false};
    std::atomic<bool> pointerInterfaceActive{false};
    std::atomic<bool> pointerCallbackRegistered{false};
    std::atomic<bool> testAppRunning{false};
    std::atomic<bool> annotateAppRunning{false};
    std::atomic<bool> forceMouseEmulation{true};
    std::atomic<bool> mouseEmulationState{true};
    int connectedDeviceCount = 0; // main thread
    bool receivingThreadRaised = false; // receiving thread
    QTimer* settingsTimer = nullptr;    // main thread
};

// Never destroyed: its threads may still run when the process exits without a shutdown.
Link& link()
{
    static Link* state = new Link;
    return *state;
}

// The controller's quitting stops the threads it runs on; it is always run in the main thread.
void quitInMainThread()
{
    ShellProcess::instance().runInMainThread([] { ShellController::instance().quitCleanly(); });
}

bool isMainThread()
{
    QCoreApplication* application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

void postToReceivingWorker(unsigned long context, const _PointerEvent* record)
{
    QCoreApplication::postEvent(&link().receivingWorker, new HXEvent(context, *record));
}

// True when the name is free: a probe registers nothing and fails exactly when a client holds it.
bool isProgramFree(const QString& name)
{
    return HXApiRegisterProgram(name.toUtf8().constData(), 0, 1, 0) != 0;
}

void handleConfigurationRecord(const _PointerEvent& record)
{
    const int subKind = record._pe._configEvent.subKind;
    switch (subKind) {
    case _ConfigSignalProgram:
        ShellProcess::instance().runInMainThread([] { ShellController::instance().showSettingsWindow(); });
        break;
    case _ConfigDriverConnected: HXOnVORNConnectionOpened(); break;
    case _ConfigDriverDisconnected: HXOnVORNConnectionClosed(); break;
    case _ConfigUtilsUnload: quitInMainThread(); break;
    case _ConfigClientsChanged: HXUpdateRunningPrograms(); break;
    default:
        qDebug() << "VORN settings changed, type:" << subKind;
        vornHandleConfigurationEvent();
        break;
    }
}

void reloadAfterSettingsChange()
{
    Link& state = link();
    state.settingsTimer->deleteLater();
    state.settingsTimer = nullptr;
    ShellPreferences::instance().clearCaches();
    updateDeviceInformation();
    ShellController::instance().handleSettingsChanged();
    const int connected = connectedDeviceCount();
    if (connected != state.connectedDeviceCount) {
        state.connectedDeviceCount = connected;
        ShellController::instance().handleConnectedDevicesChanged();
    }
}

void stopWorkerThread(QThread& thread, const char* name)
{
    thread.quit();
    // Never terminated: a thread ended while it holds the link or touch-source mutex would hang
    // the app on its next lock.
    if (!thread.wait(kThreadStopWaitMs)) {
        qDebug("Note: VORN %s thread has not stopped after %lu ms during shutdown; waiting for it", name,
               kThreadStopWaitMs);
        thread.wait();
    }
}

const char* const kApiFunctions[] = {
    "HXApiSetSettingFromInt", "HXApiSetSetting",     "HXApiGetSettingAsInt",          "HXApiIsDeviceConnected",
    "HXApiGetMaxZ",           "HXApiGetSetting",     "HXApiGetRotate",                "HXApiMousePortInterfaceEnable",
    "HXApiGetRelativeDevice", "HXApiPostPointerEvent", "HXApiUnregisterEvent",        "HXApiRegisterProgram",
    "HXApiRegisterEvent",     "HXApiGetApiVersion",  "HXApiOpen",                     "HXApiClose",
};

bool resolves(const char* symbol)
{
    return dlsym(RTLD_DEFAULT, symbol) != nullptr;
}
}

QRecursiveMutex& vornLinkMutex()
{
    return link().mutex;
}

bool HXReceivingThreadWorker::event(QEvent* event)
{
    if (event->type() != HXEvent::eventType())
        return QObject::event(event);
    Link& state = link();
    if (!state.receivingThreadRaised) {
        state.receivingThreadRaised = true;
        QThread::currentThread()->setPriority(QThread::TimeCriticalPriority);
    }
    const _PointerEvent& record = static_cast<HXEvent*>(event)->record();
    if (record.type == _EventTypeUnload) {
        quitInMainThread();
    } else if (record.type == _EventTypeConfiguration) {
        handleConfigurationRecord(record);
    } else {
        QMutexLocker lock(&state.mutex);
        routeDigitiserEvent(record);
    }
    return true;
}

void HXPostingThreadWorker::postEventToVORN(_PointerEvent pd)
{
    HXApiPostPointerEvent(&pd);
}

void HXPostingThreadWorker::postWaitingGestureRecords()
{
    // One at a time, so that what comes meanwhile can still merge into what waits.
    GestureRecordQueue::Entry entry;
    while (link().gestureRecords.takeFirst(entry))
        postEventToVORN(makeGestureRecord(entry.device, entry.type, entry.state, entry.data));
}

void HXStartVORNThreads()
{
    char version[64] = {};
    HXApiGetApiVersion(version);
    qWarning() << "VORN API version:" << version;
    qRegisterMetaType<_PointerEvent>("_PointerEvent");
    Link& state = link();
    state.receivingWorker.moveToThread(&state.receivingThread);
    state.receivingThread.start(QThread::InheritPriority);
    state.postingWorker.moveToThread(&state.postingThread);
    state.postingThread.start(QThread::InheritPriority);
}

bool HXCheckVORNVersionCompatibility()
{
    char version[64] = {};
    HXApiGetApiVersion(version);
    return HXCheckVORNVersionCompatibility(QString::fromLatin1(version));
}

void HXConnectToVORN()
{
    Link& state = link();
    if (state.connected.load() || state.apiOpened.load())
        return;
    ShellProcess::instance().runInMainThread([] {
        // The flag is never cleared: the library reconnects by itself.
        if (link().apiOpened.exchange(true))
            return;
        HXApiRegisterEvent(0, 0, kConfigurationMask, &HXConfigurationEventCallback);
        HXApiOpen();
    });
}

bool HXIsConnectedToVORN()
{
    return link().connected.load();
}

void HXConfigurationEventCallback(unsigned long context, _PointerEvent* record)
{
    postToReceivingWorker(context, record);
}

void HXPointerEventCallback(unsigned long context, _PointerEvent* record)
{
    postToReceivingWorker(context, record);
}

void HXOnVORNConnectionOpened()
{
    Link& state = link();
    qDebug("Connected to VORN");
    QMutexLocker lock(&state.mutex);
    state.connected.store(true);
    if (!state.programRegistered.exchange(true)) {
        const QByteArray name = HXPerUserProgramName("vorn-gestures").toUtf8();
        if (!HXApiRegisterProgram(name.constData(), 1, 1, 1)) {
            qDebug("Already another VORN Gestures instance running.\nWill open the Settings window in the original "
                   "instance and exit.");
            quitInMainThread();
            return;
        }
    }
    HXUpdateRunningPrograms();
    updateDeviceInformation();
    ShellProcess::instance().runInMainThread([] {
        ShellController::instance().onVORNConnectionOpened();
        HXUpdateMouseEmulation(true);
    });
}

void HXOnVORNConnectionClosed()
{
    Link& state = link();
    if (!state.connected.exchange(false)) {
        qDebug("(Received event that VORN connection has closed, but connection is not open)");
        return;
    }
    qDebug("Connection to VORN has closed");
    ShellProcess::instance().runInMainThread([] { ShellController::instance().onVORNConnectionClosed(); });
}

void HXUpdateRunningPrograms()
{
    Link& state = link();
    bool changed = false;
    if (isProgramFree(QStringLiteral("vorn-test"))) {
        const bool running = !isProgramFree(HXPerUserProgramName("vorn-test"));
        if (running != state.testAppRunning.load()) {
            qDebug(running ? "Detected VORN Test is running" : "Detected VORN Test is no longer running");
            state.testAppRunning.store(running);
            changed = true;
        }
    } else if (!state.testAppRunning.load()) {
        qDebug("Detected VORN Test is running");
        state.testAppRunning.store(true);
        changed = true;
    }
    const bool annotate = !isProgramFree(HXPerUserProgramName("vorn-annotate"));
    if (annotate != state.annotateAppRunning.load()) {
        qDebug(annotate ? "Detected VORN Annotate is running" : "Detected VORN Annotate is no longer running");
        state.annotateAppRunning.store(annotate);
        changed = true;
    }
    if (changed)
        ShellController::instance().updateAllTouchInputOutputInterfaces();
}

void vornHandleConfigurationEvent()
{
    if (!isMainThread()) {
        ShellProcess::instance().runInMainThread(&vornHandleConfigurationEvent);
        return;
    }
    Link& state = link();
    if (state.settingsTimer)
        return; // joins the pending reload
    state.settingsTimer = new QTimer;
    state.settingsTimer->setSingleShot(true);
    QObject::connect(state.settingsTimer, &QTimer::timeout, &reloadAfterSettingsChange);
    state.settingsTimer->start(kSettingsDebounceMs);
}

void HXRegisterPointerEvents()
{
    Link& state = link();
    state.pointerInterfaceActive.store(true);
    HXUpdateMouseEmulation(false);
    if (!state.pointerCallbackRegistered.exchange(true))
        HXApiRegisterEvent(0, 0, kPointerMask, &HXPointerEventCallback);
}

void HXUnregisterPointerEvents()
{
    Link& state = link();
    state.pointerInterfaceActive.store(false);
    HXUpdateMouseEmulation(false);
    if (state.pointerCallbackRegistered.exchange(false))
        HXApiUnregisterEvent(&HXPointerEventCallback);
}

void HXSetForceMouseEmulation(bool force)
{
    link().forceMouseEmulation.store(force);
    HXUpdateMouseEmulation(false);
}

void HXUpdateMouseEmulation(bool force)
{
    Link& state = link();
    const bool wanted = ShellPreferences::instance().isAPIOnly() || !state.pointerInterfaceActive.load()
                     || state.forceMouseEmulation.load();
    if (force) {
        qDebug("Forcing an update to state of mouse emulation...");
        HXApplyMouseEmulation(wanted);
        return;
    }
    if (wanted == state.mouseEmulationState.load())
        return;
    qDebug("Updating state of mouse emulation...");
    HXApplyMouseEmulation(wanted);
}

void HXApplyMouseEmulation(bool enable)
{
    Link& state = link();
    if (!state.connected.load()) {
        qDebug("Cannot enable/disable mouse emulation due to not being connected to the VORN");
        return;
    }
    qDebug(enable ? "Enabling mouse emulation" : "Disabling mouse emulation");
    if (HXApiGetRelativeDevice(0) == 0) {
        qWarning("Error: cannot disable mouse emulation due to no device being found");
        return;
    }
    for (int index = 0;; ++index) {
        const unsigned char handle = HXApiGetRelativeDevice(index);
        if (handle == 0)
            break;
        if (!HXApiMousePortInterfaceEnable(handle, enable ? 1 : 0))
            qWarning() << "Error: cannot disable mouse emulation for device:" << handle;
    }
    state.mouseEmulationState.store(enable);
}

bool HXIsMouseEmulationOn()
{
    return link().mouseEmulationState.load();
}

bool HXIsTestAppRunning()
{
    return link().testAppRunning.load();
}

bool HXIsAnnotateActive()
{
    if (!link().annotateAppRunning.load())
        return false;
    int enabled = 0;
    if (!vornGetSettingAsInt(0, "annotate_enabled", &enabled))
        return false;
    return enabled != 0;
}

bool isVORNApiLoaded()
{
    return resolves("HXApiOpen") && resolves("HXApiClose");
}

bool isVORNApiComplete()
{
    for (const char* function : kApiFunctions) {
        if (!resolves(function))
            return false;
    }
    return true;
}

void postGestureToVORN(int touchSourceIndex, int gestureType, int gestureState, const HXGestureData& data)
{
    if (!link().connected.load() || gestureType == 0)
        return;
    const GestureRecordQueue::Entry entry{deviceHandleForTouchSource(touchSourceIndex, false), gestureType,
                                          gestureState, data};
    if (link().gestureRecords.push(entry))
        QMetaObject::invokeMethod(&link().postingWorker, "postWaitingGestureRecords", Qt::QueuedConnection);
}

std::size_t waitingGestureRecordCount()
{
    return link().gestureRecords.size();
}

void HXDisconnectFromVORN()
{
    Link& state = link();
    {
        QMutexLocker lock(&state.mutex);
        if (state.connected.load()) {
            state.pointerInterfaceActive.store(false);
            HXUpdateMouseEmulation(false); // hands mouse emulation back to the driver
            if (state.pointerCallbackRegistered.exchange(false))
                HXApiUnregisterEvent(&HXPointerEventCallback);
            state.connected.store(false);
        }
        if (state.apiOpened.load()) {
            HXApiUnregisterEvent(&HXConfigurationEventCallback);
            HXApiClose();
        }
    }
    // Without the link mutex: the receiving thread may be waiting for it to route a record, and
    // the devices are deleted in that thread.
    deleteAllDevices();
    stopWorkerThread(state.receivingThread, "receiving");
    stopWorkerThread(state.postingThread, "posting");
}

QThread* vornReceivingThread()
{
    return &link().receivingThread;
}

QObject* vornReceivingWorker()
{
    return &link().receivingWorker;
}
