#include "vorn/usb/vorn_libusb.h"

#include "vorn/settings.h"
#include "vorn/usb/noreenter.h"
#include "vorn/usb/usbbackend.h"
#include "vorn/usb/usbkeys.h"
#include "vorn/usb/usbreader.h"

#include "evk/evkcommon/evkargs.h"
#include "evk/evkcommon/evklog.h"
#include "evk/evkcommon/tsanannotations.h"

#include <QMutexLocker>

#include <algorithm>

QRecursiveMutex VORN_libusb::theMutexEnumActive;
QRecursiveMutex VORN_libusb::theMutex;
QMutex VORN_libusb::theHandlesMutex;
QMutex VORN_libusb::theLibusbEventsMutex;
bool VORN_libusb::theAttached = false;
std::atomic<bool> VORN_libusb::theTerminated{false};
std::atomic<bool> VORN_libusb::theMaxReadErrorsExceeded{false};
std::vector<QString> VORN_libusb::theConnectedUSBDevices;
std::set<std::pair<int, int>> VORN_libusb::theSupportedVidPid;
std::set<std::pair<int, int>> VORN_libusb::theOSXObservedDevices;
std::atomic<int> VORN_libusb::EventThread::theTriggerEnumerateInSecs{0};
std::atomic<int> VORN_libusb::theEventTimeoutMs{1000};
std::atomic<int> VORN_libusb::theReaderStartPauseMs{200};
std::atomic<int> VORN_libusb::theEnumStallMs{6000};
std::atomic<int> VORN_libusb::theStallMarkerSleepMs{600000};
std::atomic<int> VORN_libusb::theOnceSpacingMs{60000};
const char* const VORN_libusb::kStallMarker = "/vorntestusbenumstall";
QMutex VORN_libusb::theNewReadersMutex;
QWaitCondition VORN_libusb::theNewReadersWait;
bool VORN_libusb::theHandOffPending = false;
QMutex VORN_libusb::theDeviceListMutex;
std::map<libusb_device_handle*, int> VORN_libusb::referenced;
std::vector<libusb_device_handle*> VORN_libusb::dereferenced;

int NoReenter::theCount = 0;
QMutex NoReenter::theMutex;

bool gHidmode = false;
int gUSBEnumTimeSecs = 10;
QString gNotificationPrefix = QStringLiteral("VORN device");

namespace {
UsbBackend* theBackend = nullptr;

QString GlobalSetting(EVKSql& sql, const char* name)
{
    return Settings::GetControllerSetting(sql, QStringLiteral("0"), QLatin1String(name));
}
}

VORN_libusb::VORN_libusb(std::unique_ptr<TransportOutput> output)
    : USBDataSource(std::move(output))
    , watchdog(*this, {[] {
                           const auto* transport = qobject_cast<VORN_libusb*>(USBDataSource::theInstance);
                           return transport && transport->IsEnumStalled();
                       },
                       &VORN_libusb::MaxReadErrorsExceeded})
    , eventThread(this)
{
    EVKLog(EVKLog::Trc) << "VORN_libusb::VORN_libusb()";
    theBackend = &UsbBackend::instance();
    // A machine without USB (or without access to it) has a transport that finds nothing.
    const int init = theBackend->init();
    libusbReady = init == LIBUSB_SUCCESS;
    if (!libusbReady)
        EVKLog(EVKLog::Always) << "USB error: (libusb_init) " << UsbBackend::errorText(init) << "; no USB devices will be found";
    theAttached = true;
    theTerminated = false;
    theMaxReadErrorsExceeded = false;

    qRegisterMetaType<RDRLIST>("RDRLIST");
    qRegisterMetaType<RDRLIST>();
    connect(this, &VORN_libusb::sigNewReaders, this, &VORN_libusb::OnNewReaders);

    ParseControllerMatching();
    if (libusbReady && GlobalSetting(*this, "disable_initial_claim_device").toInt() == 0)
        OSSpecificClaimDevice(0, 0);
    gHidmode = GlobalSetting(*this, "private.hidmode").toInt() != 0;
    gUSBEnumTimeSecs = GlobalSetting(*this, "usb.enum_time_secs").toInt();
    if (gUSBEnumTimeSecs == 0)
        gUSBEnumTimeSecs = 10;
    gNotificationPrefix = GlobalSetting(*this, "notification.prefix");
    if (gNotificationPrefix.isEmpty())
        gNotificationPrefix = QStringLiteral("VORN device");

    if (!gHidmode && libusbReady) {
        eventThread.start(QThread::TimeCriticalPriority);
        if (!theBackend->hasHotplug())
            EVKLog(EVKLog::Dbg) << "LIBUSB does not support hot plug";
    }
}

VORN_libusb::~VORN_libusb()
{
    Terminate();
    // The event thread has ended: this thread handles what is left of the transfers.
    VORN_libusb_Reader::CancelAllTransfers();
    for (int round = 0; round < 100 && VORN_libusb_Reader::ActiveTransferCount() > 0; ++round) {
        timeval wait{0, 20000};
        theBackend->handleEventsTimeout(&wait);
    }
    const bool drained = VORN_libusb_Reader::ActiveTransferCount() == 0;
    QMutexLocker lock(&theMutex);
    // A reader whose transfers did not end is left alone: its transfers still point at it.
    if (drained) {
        for (VORN_libusb_Reader* reader : liveReaders)
            delete reader;
        liveReaders.clear();
    }
    openLocations.clear();
    lock.unlock();
    {
        QMutexLocker handles(&theHandlesMutex);
        for (const auto& entry : referenced)
            dereferenced.push_back(entry.first);
        referenced.clear();
    }
    HousekeepHandles();
    if (libusbReady && drained)
        theBackend->exit();
    theBackend = nullptr;
}

UsbBackend& VORN_libusb::Backend()
{
    return theBackend ? *theBackend : UsbBackend::instance();
}

void VORN_libusb::ParseControllerMatching()
{
    DatabaseRequest(QStringLiteral("select value as controller_matching,id_vorn_controller from vorn_setting "
                                   "where name = 'controller_matching'"),
                    eNoTransaction);
    std::vector<QString> values, controllers;
    EVKArgs::NamedArg(SQLResult(), QStringLiteral("controller_matching"), values);
    EVKArgs::NamedArg(SQLResult(), QStringLiteral("id_vorn_controller"), controllers);
    UsbKeys::Table table;
    for (size_t row = 0; row < values.size() && row < controllers.size(); ++row) {
        if (values[row].isEmpty())
            continue;
        if (!UsbKeys::AddControllerMatching(table, values[row], controllers[row]))
            EVKLog(EVKLog::Always) << "Format error in controller_matching string" << values[row];
    }
    matchKeys = table.matchKeys;
    theSupportedVidPid = table.supported;
}

void VORN_libusb::TriggerEnumeration(int n)
{
    if (n < 0)
        return;
    EventThread::theTriggerEnumerateInSecs = n == 0 ? 1 : n;
}

bool VORN_libusb::USBAttach(bool attach)
{
    EVKLog(EVKLog::Trc) << "VORN_libusb::USBAttach " << (attach ? "true" : "false");
    QMutexLocker lock(&theMutexEnumActive);
    theAttached = attach;
    if (!attach)
        VORN_libusb_Reader::CancelAllTransfers();
    return true;
}

void VORN_libusb::USBAttach()
{
    USBAttach(true);
}

bool VORN_libusb::IsEnumStalled() const
{
    QMutexLocker lock(&enumStartMutex);
    const QDateTime start = enumStartTime;
    lock.unlock();
    NoReenter guard;
    if (guard.Count() < 2)
        return false;
    return start.isValid() && start.msecsTo(QDateTime::currentDateTime()) >= EnumStallMs();
}

bool VORN_libusb::MaxReadErrorsExceeded()
{
    return theMaxReadErrorsExceeded.exchange(false);
}

void VORN_libusb::Terminate()
{
    USBDataSource::Terminate();
    theTerminated = true;
    watchdog.Stop();
    // A pass waiting for its readers to be taken over, or sleeping for the stall marker, wakes.
    {
        QMutexLocker lock(&theNewReadersMutex);
        theNewReadersWait.wakeAll();
    }
    // Also when it has just ended by itself: what it did is then seen here.
    if (QThread::currentThread() != &eventThread) {
        eventThread.wait();
        EVK_HAPPENS_AFTER(&eventThread);
    }
}

void VORN_libusb::ArmHotPlug()
{
}

int VORN_libusb::_hotplug_callback(libusb_context* context, libusb_device* device, libusb_hotplug_event event,
                                   void* transport)
{
    return static_cast<VORN_libusb*>(transport)->hotplug_callback(context, device, event);
}

int VORN_libusb::hotplug_callback(libusb_context*, libusb_device*, libusb_hotplug_event)
{
    EVKLog(EVKLog::Trc) << "VORN_libusb::hotplug_callback";
    emit sigImmediateEnumeration();
    return 0;
}

std::vector<QString> VORN_libusb::ConnectedUSBDevices()
{
    QMutexLocker lock(&theDeviceListMutex);
    std::vector<QString> devices = theConnectedUSBDevices;
    std::sort(devices.begin(), devices.end());
    return devices;
}

bool VORN_libusb::InterfaceSuppported(int number, const QStringList& list)
{
    return UsbKeys::InList(number, list);
}

bool VORN_libusb::EndpointSuppported(int number, const QStringList& list)
{
    return UsbKeys::InList(number, list);
}
