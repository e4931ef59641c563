#pragma once

// The calibration tool's link to the driver's event stream: one object registers for the
// physical-touch, position and digitiser records, filters them by device, keeps the last
// coordinates, turns a touch held long enough into a sample and tells the dialog of the moment
// through queued signals. It also owns the dialog time-out, which every accepted record re-arms.

#include "vornpointerevent.h"

#include <QMutex>
#include <QObject>
#include <QPoint>
#include <QTimer>

#include <set>

class QDialog;

namespace calibrate {

// The dialog time-out: a timer that a record of the driver's event thread restarts through a
// queued signal.
class MyTimer : public QTimer
{
    Q_OBJECT
public:
    using QTimer::QTimer;
signals:
    void sigReset();
};

class Callback : public QObject
{
    Q_OBJECT
public:
    // The records of these types reach the dialogs.
    static constexpr unsigned long kEventTypes = _EventTypePhysicalEvent | _EventTypeDigitiserEvent | _EventTypeXYNoMask;

    // Registers with the driver for every device; with touch routing over the network on
    // (toip.routing), only the records of virtual devices are listened to.
    Callback();
    // Unregisters; no signal is emitted once it has returned.
    ~Callback() override;

    // Called by each dialog's constructor: only records of device (0: every device) count, and
    // the dialog's OnTimeout() slot runs after calibration_timeout seconds (empty: 10; 0 or not a
    // number: never) without an accepted record.
    static void Setup(QDialog* dialog, unsigned char device);
    // From now on samples carry calibrated coordinates (0..65535 on the device's monitor), not raw.
    static void UseCalibrated();
    // The function registered with the driver; runs on the library's event thread.
    static void CBFuncCalibrate(unsigned long context, _PointerEvent* record);

    // The dialog time-out of the live instance.
    MyTimer& Timeout() { return theTimeout; }
    // The last position record's calibrated coordinates (0..65535 on the device's monitor).
    static QPoint LastCalibrated();

    static Callback* theInstance;
    // How long a touch is held before it counts as a sample (750 ms; tests shorten it).
    static int theSampleMs;

signals:
    void Liftoff(int device);
    void Touchdown(int device);
    void SampleComplete(int x, int y);
    void StartTimer();
    void StopTimer();

private slots:
    void OnTimer();
    void OnStartTimer();
    void OnStopTimer();

private:
    // The four coordinates of one position record: written and read as one unit.
    struct Coordinates
    {
        qint32 x = 0;
        qint32 y = 0;
        qint32 calX = 0;
        qint32 calY = 0;
    };

    void Dispatch(const _PointerEvent& record);
    static std::set<unsigned char> DevicesToIgnore();

    // Guards everything below and theInstance: the event thread reads the filter and writes the
    // coordinates, the GUI thread sets the filter and reads the coordinates.
    static QMutex theMutex;
    static unsigned char theDeviceHandle;
    static std::set<unsigned char> theIgnoredDevices;
    static bool theTouching;
    static Coordinates theCoordinates;
    static int theUseCalibrated;

    QTimer theSampleTimer;
    MyTimer theTimeout;
};

} // namespace calibrate
