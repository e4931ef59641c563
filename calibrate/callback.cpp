#include "calibrate/callback.h"

#include "appkit/utilsbase/utilsdevices.h"

#include "vornapi.h"
#include "vornapiinternal.h"

#include <QDialog>

namespace calibrate {

Callback* Callback::theInstance = nullptr;
int Callback::theSampleMs = 750;
QMutex Callback::theMutex;
unsigned char Callback::theDeviceHandle = 0;
std::set<unsigned char> Callback::theIgnoredDevices;
bool Callback::theTouching = false;
Callback::Coordinates Callback::theCoordinates;
int Callback::theUseCalibrated = 0;

namespace {
const int kDefaultTimeoutSeconds = 10;

// calibration_timeout in seconds: empty gives the default, a text that is not a number 0 (none).
int TimeoutSeconds()
{
    const QString text = HXApiGetSetting(0, QStringLiteral("calibration_timeout"));
    if (text.isEmpty())
        return kDefaultTimeoutSeconds;
    bool number = false;
    const int seconds = text.toInt(&number);
    return number ? seconds : 0;
}
}

Callback::Callback()
{
    HXApiRegisterEvent(0, 0, kEventTypes, &Callback::CBFuncCalibrate);
    const std::set<unsigned char> ignored = DevicesToIgnore();
    {
        QMutexLocker lock(&theMutex);
        theInstance = this;
        theIgnoredDevices = ignored;
        theTouching = false;
        theCoordinates = Coordinates();
        // One run has one callback object: its samples start raw.
        theUseCalibrated = 0;
    }
    theSampleTimer.setSingleShot(true);
    theSampleTimer.setInterval(theSampleMs);
    connect(&theSampleTimer, &QTimer::timeout, this, &Callback::OnTimer);
    connect(this, &Callback::StartTimer, this, &Callback::OnStartTimer);
    connect(this, &Callback::StopTimer, this, &Callback::OnStopTimer);
}

Callback::~Callback()
{
    HXApiUnregisterEvent(&Callback::CBFuncCalibrate);
    QMutexLocker lock(&theMutex);
    if (theInstance == this)
        theInstance = nullptr;
}

// With routing on, only virtual devices are listened to: the others' touches go elsewhere.
std::set<unsigned char> Callback::DevicesToIgnore()
{
    std::set<unsigned char> ignored;
    if (HXApiGetSetting(0, QStringLiteral("toip.routing")).isEmpty())
        return ignored;
    for (unsigned char handle : DeviceHandles()) {
        int isVirtual = 0;
        HXApiGetSettingAsInt(handle, "virtual_device", &isVirtual);
        if (isVirtual == 0)
            ignored.insert(handle);
    }
    return ignored;
}

void Callback::Setup(QDialog* dialog, unsigned char device)
{
    const int seconds = TimeoutSeconds();
    QMutexLocker lock(&theMutex);
    theDeviceHandle = device;
    if (!theInstance)
        return;
    MyTimer& timeout = theInstance->theTimeout;
    // The previous dialog's re-arming link goes; its time-out link went with the dialog.
    disconnect(&timeout, &MyTimer::sigReset, &timeout, nullptr);
    if (seconds <= 0)
        return;
    timeout.setSingleShot(false);
    timeout.start(seconds * 1000);
    connect(&timeout, SIGNAL(timeout()), dialog, SLOT(OnTimeout()));
    connect(&timeout, &MyTimer::sigReset, &timeout, QOverload<>::of(&QTimer::start));
}

void Callback::UseCalibrated()
{
    QMutexLocker lock(&theMutex);
    theUseCalibrated = 1;
}

QPoint Callback::LastCalibrated()
{
    QMutexLocker lock(&theMutex);
    return QPoint(theCoordinates.calX, theCoordinates.calY);
}

void Callback::CBFuncCalibrate(unsigned long, _PointerEvent* record)
{
    if (!record)
        return;
    // Held while emitting, so the destructor cannot run between the check and the signals.
    QMutexLocker lock(&theMutex);
    if (!theInstance)
        return;
    const unsigned char device = record->hDevice;
    if ((theDeviceHandle != 0 && theDeviceHandle != device) || theIgnoredDevices.count(device))
        return;
    theInstance->Dispatch(*record);
}

// Under theMutex; every emission is queued to the GUI thread, in this order.
void Callback::Dispatch(const _PointerEvent& record)
{
    const int device = record.hDevice;
    emit theTimeout.sigReset();
    switch (record.type) {
    case _EventTypePhysicalEvent: {
        const bool touching = record._pe._physicalEvent.to != 0;
        if (touching) {
            emit Touchdown(device);
            emit StartTimer();
        } else {
            emit Liftoff(device);
            emit StopTimer();
        }
        theTouching = touching;
        break;
    }
    case _EventTypeXYNoMask:
        theCoordinates = {record._pe._xyEvent.rx, record._pe._xyEvent.ry, record._pe._xyEvent.cx, record._pe._xyEvent.cy};
        break;
    case _EventTypeDigitiserEvent:
        // theTouching stays set: every further record without the tip lifts again, until a
        // physical-touch record clears it.
        if (!(record._pe._digitiserEvent.contactStatus & _DigitiserTip) && theTouching) {
            emit Liftoff(device);
            emit StopTimer();
        }
        break;
    default:
        break;
    }
}

void Callback::OnTimer()
{
    int x = 0;
    int y = 0;
    {
        QMutexLocker lock(&theMutex);
        x = theUseCalibrated ? theCoordinates.calX : theCoordinates.x;
        y = theUseCalibrated ? theCoordinates.calY : theCoordinates.y;
    }
    emit SampleComplete(x, y);
}

void Callback::OnStartTimer()
{
    theSampleTimer.start(theSampleMs);
}

void Callback::OnStopTimer()
{
    theSampleTimer.stop();
}

} // namespace calibrate
