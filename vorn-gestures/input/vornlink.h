#pragma once

// The gestures app's link to the driver: two worker threads (receiving and posting), the library
// opened once, the configuration and digitiser callbacks, the connection state, the probes of the
// other suite programs, the debounced reload after settings changes, the driver's mouse
// emulation, gesture records sent back to the driver, the library checks and the shutdown.
//
// Process-wide state. Lock order: the link mutex before the touch-source mutex, never the reverse.

#include "vorn-gestures/recognition/gesturerecords.h"
#include "appkit/driver/driverhelpers.h"
#include "vornpointerevent.h"

#include <QObject>
#include <QRecursiveMutex>
#include <QString>

// Guards the connection state changes and the device table.
QRecursiveMutex& vornLinkMutex();

// Receives every HXEvent on the receiving thread.
class HXReceivingThreadWorker : public QObject
{
public:
    bool event(QEvent* event) override;
};

// Sends records to the driver on the posting thread.
class HXPostingThreadWorker : public QObject
{
    Q_OBJECT
public slots:
    void postEventToVORN(_PointerEvent pd);
    // Posts the gesture records that wait, until none is left.
    void postWaitingGestureRecords();
};

// Start: logs the library's version, starts the receiving and posting threads. Once.
void HXStartVORNThreads();
// The library's version is 6.0 or later (or cannot be read: a note, and true): the suite's version
// gate on HXApiGetApiVersion's text.
bool HXCheckVORNVersionCompatibility();
// Opens the library once, in the main thread, after registering the configuration callback.
void HXConnectToVORN();
bool HXIsConnectedToVORN();

// The app takes digitiser records itself (the driver's mouse emulation goes off), or no longer.
void HXRegisterPointerEvents();
void HXUnregisterPointerEvents();
// Keeps the driver's mouse emulation on (while the test app runs).
void HXSetForceMouseEmulation(bool force);
void HXUpdateMouseEmulation(bool force);
void HXApplyMouseEmulation(bool enable);
// The state last applied to the driver.
bool HXIsMouseEmulationOn();

bool HXIsTestAppRunning();
// The annotation app runs and the global setting "annotate_enabled" is a non-zero integer.
bool HXIsAnnotateActive();
// Probes the program registrations of the test and annotation apps.
void HXUpdateRunningPrograms();

// The library provides HXApiOpen and HXApiClose; all sixteen functions the app uses.
bool isVORNApiLoaded();
bool isVORNApiComplete();

// Sends the recogniser's report of a touch source to the driver as a gesture record, through the
// posting thread; nothing unless connected and the type is not 0. While the driver link is behind,
// an update merges into the unsent update of the same gesture (GestureRecordQueue).
void postGestureToVORN(int touchSourceIndex, int gestureType, int gestureState, const HXGestureData& data);
// The gesture records waiting for the posting thread.
std::size_t waitingGestureRecordCount();

// The callbacks given to the library: each wraps the record in an HXEvent for the receiving
// thread.
void HXConfigurationEventCallback(unsigned long context, _PointerEvent* record);
void HXPointerEventCallback(unsigned long context, _PointerEvent* record);

// Connection changes, reported by the library's configuration records.
void HXOnVORNConnectionOpened();
void HXOnVORNConnectionClosed();
// Every other configuration record: after 20 ms without another one, the caches are cleared and
// the devices and settings reloaded, once for the whole burst. Main thread (handed there from any
// other).
void vornHandleConfigurationEvent();

// Shutdown: hands mouse emulation back, closes the library, deletes the devices and stops both
// threads, waiting for them.
void HXDisconnectFromVORN();

// The thread that receives the driver's records, and its worker (a context for work that must run
// there); the devices live in it.
QThread* vornReceivingThread();
QObject* vornReceivingWorker();
