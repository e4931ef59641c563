#pragma once

// Helpers of the calibration tool's tests: the real daemon with devices laid before its start and
// this process's library connected to it, desktops of the test's choosing, driver records fed
// into the tool's callback from a thread of their own (as the library's event thread does), and
// scripts that act in each modal dialog the tool shows, from inside that dialog's event loop.

#include "calibrate/callback.h"

#include "daemonprocess.h"
#include "platform/displaylist.h"
#include "vornpointerevent.h"

#include <QDialog>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QStringList>
#include <QTimer>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace calibratetest {

// The devices every daemon of these tests has: virtual ones (always connected), and a screen of
// the USB controller type that is never plugged in.
enum : unsigned char { kFirst = 2, kSecond = 3, kThird = 5, kUnplugged = 44 };

// The rows of the devices above (plus the virtual ones given) in the daemon's database, before it
// starts; statements run after them.
void LayDevices(DaemonProcess& daemon, const QList<int>& moreVirtual = {}, const QStringList& statements = {});

// The daemon with the devices laid, and this process's library connected to it; null on failure.
std::unique_ptr<DaemonProcess> StartDaemon(const QList<int>& moreVirtual = {}, const QStringList& statements = {});

// Screens of these sizes side by side from the origin, the available area the same.
QList<DisplayInfo> Screens(const QList<QSize>& sizes);

// Settings through this process's library: device values are the device's own; handle 0 global.
void Set(unsigned char handle, const QString& name, const QString& value);
void Remove(unsigned char handle, const QString& name);
QString Get(unsigned char handle, const QString& name);
// Whether the device (or the global scope) has the setting at all.
bool Has(unsigned char handle, const QString& name);
// calx<i>/caly<i> for i below count, as points.
QList<QPoint> CalibrationPoints(unsigned char handle, int count);

// Records as the driver delivers them.
_PointerEvent Physical(unsigned char device, bool touching);
_PointerEvent Position(unsigned char device, QPoint raw, QPoint calibrated = QPoint());
_PointerEvent Digitiser(unsigned char device, bool tip);

// Hands records to Callback::CBFuncCalibrate on a thread of its own, one after another in order.
class RecordFeeder
{
public:
    RecordFeeder();
    ~RecordFeeder();
    void feed(const _PointerEvent& record);

private:
    void run();

    std::mutex theMutex;
    std::condition_variable theCondition;
    std::deque<_PointerEvent> theQueue;
    bool theStopping = false;
    std::thread theThread;
};

// The callback's signals as the GUI thread receives them; made after a dialog connected, it sees
// each one after the dialog did.
class CallbackSignals : public QObject
{
public:
    explicit CallbackSignals(calibrate::Callback* callback = calibrate::Callback::theInstance);

    QList<int> touchdowns;
    QList<int> liftoffs;
    QList<QPoint> samples;
    int resets = 0;
};

// A touch of the device at a position held until it is a sample, then lifted: true once the lift
// has reached the GUI thread. A tap lifts at once, with no sample.
bool HoldTouch(RecordFeeder& feeder, unsigned char device, QPoint raw, QPoint calibrated = QPoint());
bool Tap(RecordFeeder& feeder, unsigned char device, QPoint raw, QPoint calibrated = QPoint());
// Waits until the test holds.
bool WaitFor(const std::function<bool()>& test, int timeoutMs = 10000);

// Runs one action in each modal dialog that shows, in the order given, from inside the dialog's
// event loop. A dialog without an action left is only recorded; an action that returns false
// fails the script and rejects its dialog, so that the run ends.
class DialogScript : public QObject
{
public:
    using Action = std::function<bool(QDialog&)>;

    DialogScript();
    DialogScript& then(const Action& action);

    // The object names of the dialogs shown, in order.
    QStringList shown;
    bool failed = false;

private:
    void poll();

    QList<Action> theActions;
    QTimer thePoll;
    QPointer<QDialog> theLast;
    bool theBusy = false;
};

// Common actions. TouchTargets holds a touch of the device at each raw position in turn, each
// as the dialog shows its next cross, and notes the centres of the crosses touched.
DialogScript::Action TouchTargets(RecordFeeder& feeder, unsigned char device, const QList<QPoint>& raws,
                                  QList<QPoint>* centres = nullptr);
bool PressEscape(QDialog& dialog);
bool ClickButton(QDialog& dialog, const char* name);

// The centre of a dialog's child widget in the coordinates of its parent.
QPoint CentreOf(QDialog& dialog, const char* name);

} // namespace calibratetest
