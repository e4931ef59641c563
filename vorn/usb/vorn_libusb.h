#pragma once

// The USB transport and the daemon's data source: it turns the controller_matching settings into
// the table of supported devices, runs libusb's event handling and the enumeration passes on a
// thread of its own, opens and claims every supported device (one reader per input endpoint),
// and answers the API's feature-report and macro requests. Readers post their packets to it as
// DataEvents; the USBDataSource side decodes them on the primary thread. The devices it finds
// and loses, its status lines and the report descriptors it reads go to its output
// (TransportOutput), which the daemon points at its registry of connections.
//
// Lock order: theLibusbEventsMutex (held around housekeeping and a pass; the event thread only
// tries it), theMutexEnumActive, then theMutex, theHandlesMutex, theNewReadersMutex.
//
// libusb is reached through UsbBackend::instance(), fixed when the transport is made.

#include "vorn/usb/usbdatasource.h"
#include "vorn/watchdogthread.h"

#include <QDateTime>
#include <QList>
#include <QMutex>
#include <QRecursiveMutex>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include <libusb-1.0/libusb.h>

class UsbBackend;
class UsbPassDevice;
class VORN_libusb_Reader;

typedef QList<VORN_libusb_Reader*> RDRLIST;

// The global settings read when the transport is made: private.hidmode non-zero (no event
// thread), usb.enum_time_secs (0 read as 10) and notification.prefix ("VORN device").
extern bool gHidmode;
extern int gUSBEnumTimeSecs;
extern QString gNotificationPrefix;

class VORN_libusb : public USBDataSource
{
    Q_OBJECT
public:
    explicit VORN_libusb(std::unique_ptr<TransportOutput> output);
    // Terminates, then ends what is left: transfers, readers, handles and the libusb context.
    ~VORN_libusb() override;

    // Stops the watchdog and the event thread and waits for both; any thread, more than once.
    void Terminate() override;

    // A pass after n event-loop iterations (0 counts as 1); negative: nothing.
    static void TriggerEnumeration(int n);
    // Detaching cancels every transfer and makes passes do nothing until attached again.
    static bool USBAttach(bool attach);
    // A pass has been running for EnumStallMs() or longer.
    bool IsEnumStalled() const;
    // The read-error flag, cleared by reading it. Nothing raises it yet.
    static bool MaxReadErrorsExceeded();

    // No hot-plug registration is made: devices are found by the enumeration schedule.
    static void ArmHotPlug();
    static int LIBUSB_CALL _hotplug_callback(libusb_context* context, libusb_device* device,
                                             libusb_hotplug_event event, void* transport);
    int hotplug_callback(libusb_context* context, libusb_device* device, libusb_hotplug_event event);

    // Replaces theConnectedUSBDevices and theOSXObservedDevices with the system's USB devices, in
    // one step under theDeviceListMutex.
    static void EnumerateAttached();
    // Resets every system device with these ids (vid 0: every supported one) between a detach
    // and an attach of the transport, then asks for a pass.
    static void OSSpecificClaimDevice(unsigned short vid, unsigned short pid);

    // A control transfer on endpoint 0 that waits for its end: the bytes transferred, or a
    // negative libusb error. IN requests fill data with wLength bytes (zero where none came).
    static int my_libusb_control_transfer(libusb_device_handle* handle, uint8_t bmRequestType, uint8_t bRequest,
                                          uint16_t wValue, uint16_t wIndex, unsigned char* data, uint16_t wLength,
                                          unsigned int timeoutMs);
    static void LIBUSB_CALL my_libusb_control_transfer_callback(libusb_transfer* transfer);
    // Runs the controller's text macro "usb.macro.<name>", if it has one; reports nothing.
    static void DoUSBMacro(libusb_device_handle* handle, const QString& controllerId, const QString& macroName);

    // The handle registry: a handle stays open while referenced; the last (or a forced) release
    // queues it for HousekeepHandles, which closes it.
    static void ReferenceHandle(libusb_device_handle* handle, int line);
    static void DereferenceHandle(libusb_device_handle* handle, int line, bool force);
    static void HousekeepHandles();
    static bool ValidateHandle(libusb_device_handle* handle);

    static bool InterfaceSuppported(int number, const QStringList& list);
    static bool EndpointSuppported(int number, const QStringList& list);

    static UsbBackend& Backend();

    // The system's USB devices of the last pass ("VID:0x<vid> PID:0x<pid>"), sorted.
    static std::vector<QString> ConnectedUSBDevices();

    // Intervals the transport waits, in milliseconds; tests shorten them, any thread, any time.
    // One round of libusb event handling (1 s).
    static int EventTimeoutMs() { return theEventTimeoutMs.load(std::memory_order_relaxed); }
    static void SetEventTimeoutMs(int ms) { theEventTimeoutMs.store(ms, std::memory_order_relaxed); }
    // After starting each reader (200 ms).
    static int ReaderStartPauseMs() { return theReaderStartPauseMs.load(std::memory_order_relaxed); }
    static void SetReaderStartPauseMs(int ms) { theReaderStartPauseMs.store(ms, std::memory_order_relaxed); }
    // A pass this old counts as stalled (more than 5 whole seconds).
    static int EnumStallMs() { return theEnumStallMs.load(std::memory_order_relaxed); }
    static void SetEnumStallMs(int ms) { theEnumStallMs.store(ms, std::memory_order_relaxed); }
    // The sleep the stall marker file asks for (10 min).
    static int StallMarkerSleepMs() { return theStallMarkerSleepMs.load(std::memory_order_relaxed); }
    static void SetStallMarkerSleepMs(int ms) { theStallMarkerSleepMs.store(ms, std::memory_order_relaxed); }
    // A text macro's "once" holds it back this long (60 s).
    static int OnceSpacingMs() { return theOnceSpacingMs.load(std::memory_order_relaxed); }
    static void SetOnceSpacingMs(int ms) { theOnceSpacingMs.store(ms, std::memory_order_relaxed); }
    // The marker file that makes the next pass stall (a test aid of the installation).
    static const char* const kStallMarker;

signals:
    void sigImmediateEnumeration();
    void sigNewReaders(RDRLIST readers);

public slots:
    void OnReadFinished();
    // One pass; on the event thread, with theLibusbEventsMutex held.
    void OnEnumerateConnected();
    void OnNewReaders(const RDRLIST& readers);
    void USBAttach();

protected:
    void _HIDGetFeature(void* handle, int interfaceNumber, QByteArray& data, int length) override;
    void _HIDSetFeature(void* handle, int interfaceNumber, const QByteArray& data, int length) override;
    void _SendLegacyMacroSynchronous(void* handle, const QString& macro, QByteArray& response) override;

private:
    class EventThread : public QThread
    {
    public:
        explicit EventThread(VORN_libusb* transport)
            : transport(transport)
        {
        }
        static std::atomic<int> theTriggerEnumerateInSecs;

    protected:
        void run() override;

    private:
        // Housekeeping and one pass, with any error logged: a failed pass leaves the thread
        // running for the next one.
        void GuardedPass(bool housekeep);
        VORN_libusb* transport;
    };

    void ParseControllerMatching();
    // The steps of a pass (usbenumeration.cpp, usbinterfacesetup.cpp).
    void CompareWithSystem(libusb_device** list, ssize_t count);
    void EnumerateDevice(libusb_device* device, int& ordinal, std::map<QString, libusb_device_handle*>& previous,
                         RDRLIST& newReaders);
    // The steps of one device; each false ends the device's turn in this pass.
    bool MatchSupported(UsbPassDevice& pass);
    bool TakeNewLocation(UsbPassDevice& pass, std::map<QString, libusb_device_handle*>& previous);
    bool OpenDevice(UsbPassDevice& pass, int& ordinal);
    bool ProbeDevice(UsbPassDevice& pass);
    bool SelectConfiguration(UsbPassDevice& pass);
    void ClearRemoteWakeup(UsbPassDevice& pass);
    bool ReadStrings(UsbPassDevice& pass);
    void SetUpInterfaces(UsbPassDevice& pass, RDRLIST& newReaders);
    // False: give the device up.
    bool SetUpInterface(UsbPassDevice& pass, int interfaceIndex, RDRLIST& newReaders);
    void CreateReaders(UsbPassDevice& pass, int interfaceIndex, const libusb_interface_descriptor& alternate,
                       const QString& bindKey, const QString& bindPrefix, RDRLIST& newReaders);
    void ConfigureDeviceMode(UsbPassDevice& pass, int interfaceIndex, HIDParser2 parser);
    // The multi-input device-mode feature report of the layout (a layout shorter than three
    // bytes is given the usual one first), and its Set_Report.
    static QByteArray DeviceModeReport(HIDParser2::hidmetrics& metrics);
    static int SendDeviceMode(libusb_device_handle* handle, int interfaceIndex, HIDParser2::hidmetrics& metrics);
    // The Get_Report of the layout's maximum-contacts feature report, when it has one and the
    // request is not disabled; a failure is logged only.
    static void RequestMaxContacts(libusb_device_handle* handle, const HIDParser2& parser, int interfaceIndex,
                                   bool disabled);
    static void GiveUp(UsbPassDevice& pass);
    void CancelVanished(const std::map<QString, libusb_device_handle*>& previous);
    void HandOver(RDRLIST& newReaders);
    // Start-up requests of a new reader on the primary thread (usbreaderslots.cpp).
    void ConfigureStartedReader(VORN_libusb_Reader& reader);
    // On termination: readers that were never started leave their handles and locations.
    void DiscardReaders(const RDRLIST& readers);

    // The locks, in the order above.
    static QRecursiveMutex theMutexEnumActive;
    static QRecursiveMutex theMutex;
    static QMutex theHandlesMutex;
    static QMutex theLibusbEventsMutex;

    // The transport's state: attached (USBAttach), terminated (Terminate), the read-error flag
    // (MaxReadErrorsExceeded).
    static bool theAttached;
    static std::atomic<bool> theTerminated;
    static std::atomic<bool> theMaxReadErrorsExceeded;

    // See EventTimeoutMs and the accessors after it. Atomic: the event thread, the watchdog, API
    // requests and the primary thread read them while a test may be setting them.
    static std::atomic<int> theEventTimeoutMs;
    static std::atomic<int> theReaderStartPauseMs;
    static std::atomic<int> theEnumStallMs;
    static std::atomic<int> theStallMarkerSleepMs;
    static std::atomic<int> theOnceSpacingMs;

    // The devices: the system's, rebuilt by each pass (theDeviceListMutex; ConnectedUSBDevices
    // hands out a copy), the supported ids of controller_matching, and the ids the system listed
    // that libusb has not seen yet.
    static std::vector<QString> theConnectedUSBDevices;
    static std::set<std::pair<int, int>> theSupportedVidPid;
    static std::set<std::pair<int, int>> theOSXObservedDevices;
    std::map<QString, QString> matchKeys;
    // Location to (bind prefix, handle) for every location with readers; theMutex.
    std::map<QString, std::pair<QString, libusb_device_handle*>> openLocations;

    // The hand-over of a pass's readers to the primary thread.
    static QMutex theNewReadersMutex;
    static QWaitCondition theNewReadersWait;
    static bool theHandOffPending;
    // Guards theConnectedUSBDevices, which a pass rebuilds while the API may read it.
    static QMutex theDeviceListMutex;
    // The handle registry: reference counts, and handles waiting to be closed; theHandlesMutex.
    static std::map<libusb_device_handle*, int> referenced;
    static std::vector<libusb_device_handle*> dereferenced;

    WatchdogThread watchdog;
    QDateTime enumStartTime;
    mutable QMutex enumStartMutex;
    EventThread eventThread;
    bool libusbReady = false;
    bool reportedNoDevices = false; // event thread

    // Readers started and not yet finished; primary thread.
    std::set<VORN_libusb_Reader*> liveReaders;
};
