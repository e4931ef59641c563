/*
 * Lays devices into a daemon's database, feeds pointer records to the calibration callback and
 * acts in the tool's modal dialogs from inside their event loops. A record queued by the test is
 * handed over on the feeder's thread, and the callback's signals come back to the GUI thread,
 * where the touch helpers turn the event loop until they arrive. Callback::theInstance must
 * therefore be set before a touch is held or tapped, or the wait runs out. DialogScript finds
 * dialogs by polling, so it has to exist before the blocking call that opens them.
 */
#include "calibratefixture.h"

#include "utilstest.h"

#include "vornapi.h"
#include "vornapiinternal.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPushButton>
#include <QtTest>

#include <cstring>

namespace calibratetest {

// The caller's statements go last, so that they can refer to the connections added before them, as
// a setting row for a device in moreVirtual does.
void LayDevices(DaemonProcess& daemon, const QList<int>& moreVirtual, const QStringList& statements)
{
    utilstest::AddVirtualDevices(daemon, QList<int>{kFirst, kSecond, kThird} + moreVirtual);
    sqlOnFile(daemon.databaseFile(),
              QStringList{QStringLiteral("insert into vorn_connection (id, id_vorn_controller, connection_key) values "
                                         "(%1, 1, 'eef:0001..bus:0001-port:0009.')")
                              .arg(kUnplugged)}
                  + statements);
}

std::unique_ptr<DaemonProcess> StartDaemon(const QList<int>& moreVirtual, const QStringList& statements)
{
    return utilstest::StartDaemon([&](DaemonProcess& daemon) { LayDevices(daemon, moreVirtual, statements); });
}

QList<DisplayInfo> Screens(const QList<QSize>& sizes)
{
    QList<DisplayInfo> screens;
    int left = 0;
    for (const QSize& size : sizes) {
        DisplayInfo screen;
        // The size is read before the append: for widths 1920 and 1280 the screens get ids 1 and 2
        // and left edges 0 and 1920, and the first is primary.
        screen.id = quint32(screens.size() + 1);
        screen.name = QStringLiteral("Screen %1").arg(screens.size() + 1);
        screen.geometry = QRect(QPoint(left, 0), size);
        screen.availableGeometry = screen.geometry;
        screen.primary = screens.isEmpty();
        screens.append(screen);
        left += size.width();
    }
    return screens;
}

void Set(unsigned char handle, const QString& name, const QString& value)
{
    HXApiSetSetting(handle, name, value, handle != 0 ? 1 : 0);
}

void Remove(unsigned char handle, const QString& name)
{
    HXApiRemove(handle, name.toUtf8().constData());
}

QString Get(unsigned char handle, const QString& name)
{
    return HXApiGetSetting(handle, name);
}

bool Has(unsigned char handle, const QString& name)
{
    int size = 0;
    return HXApiGetSettingSize(handle, name.toUtf8().constData(), &size) != 0;
}

QList<QPoint> CalibrationPoints(unsigned char handle, int count)
{
    // A value that is missing or no number reads as 0, since toInt() gives 0 on failure.
    QList<QPoint> points;
    for (int i = 0; i < count; ++i)
        points << QPoint(Get(handle, QStringLiteral("calx%1").arg(i)).toInt(), Get(handle, QStringLiteral("caly%1").arg(i)).toInt());
    return points;
}

namespace {
_PointerEvent Record(unsigned char device, quint64 type)
{
    _PointerEvent record;
    std::memset(&record, 0, sizeof record);
    record.hDevice = device;
    record.type = type;
    return record;
}
}

_PointerEvent Physical(unsigned char device, bool touching)
{
    _PointerEvent record = Record(device, _EventTypePhysicalEvent);
    record._pe._physicalEvent.to = touching ? 1 : 0;
    return record;
}

_PointerEvent Position(unsigned char device, QPoint raw, QPoint calibrated)
{
    _PointerEvent record = Record(device, _EventTypeXYNoMask);
    record._pe._xyEvent.rx = raw.x();
    record._pe._xyEvent.ry = raw.y();
    record._pe._xyEvent.cx = calibrated.x();
    record._pe._xyEvent.cy = calibrated.y();
    return record;
}

_PointerEvent Digitiser(unsigned char device, bool tip)
{
    _PointerEvent record = Record(device, _EventTypeDigitiserEvent);
    record._pe._digitiserEvent.contactStatus = tip ? _DigitiserTip : 0;
    record._pe._digitiserEvent.digitiserType = _DigitiserTypeTouch;
    return record;
}

// The thread starts in the initialiser. theThread is declared last in the class, so the mutex,
// condition, queue and flag that run() uses already exist by then.
RecordFeeder::RecordFeeder()
    : theThread(&RecordFeeder::run, this)
{
}

RecordFeeder::~RecordFeeder()
{
    {
        // Set under the mutex: otherwise run() could test the flag, miss both the change and the
        // notification, and sleep on while join() waits for it.
        std::lock_guard<std::mutex> lock(theMutex);
        theStopping = true;
    }
    theCondition.notify_all();
    theThread.join();
}

void RecordFeeder::feed(const _PointerEvent& record)
{
    {
        std::lock_guard<std::mutex> lock(theMutex);
        theQueue.push_back(record);
    }
    theCondition.notify_all();
}

void RecordFeeder::run()
{
    std::unique_lock<std::mutex> lock(theMutex);
    for (;;) {
        theCondition.wait(lock, [this] { return theStopping || !theQueue.empty(); });
        // An empty queue here means that the stop flag ended the wait. Records queued before the
        // stop are thus still delivered.
        if (theQueue.empty())
            return;
        _PointerEvent record = theQueue.front();
        theQueue.pop_front();
        // The callback runs on a copy with the mutex free, so feed() does not block while a record
        // is being handled.
        lock.unlock();
        calibrate::Callback::CBFuncCalibrate(0, &record);
        lock.lock();
    }
}

CallbackSignals::CallbackSignals(calibrate::Callback* callback)
{
    if (!callback)
        return;
    using calibrate::Callback;
    // With this object as context, a signal emitted on the feeder's thread is queued to the GUI
    // thread, so the lists need no lock.
    connect(callback, &Callback::Touchdown, this, [this](int device) { touchdowns << device; });
    connect(callback, &Callback::Liftoff, this, [this](int device) { liftoffs << device; });
    connect(callback, &Callback::SampleComplete, this, [this](int x, int y) { samples << QPoint(x, y); });
    connect(&callback->Timeout(), &calibrate::MyTimer::sigReset, this, [this] { ++resets; });
}

bool WaitFor(const std::function<bool()>& test, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!test()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        // A short turn of the loop that runs now, which may be a dialog's.
        QEventLoop turn;
        // Ends the turn even when no event comes, so that the condition and the time limit are
        // looked at again.
        QTimer::singleShot(2, Qt::PreciseTimer, &turn, &QEventLoop::quit);
        turn.exec();
    }
    return true;
}

bool HoldTouch(RecordFeeder& feeder, unsigned char device, QPoint raw, QPoint calibrated)
{
    // Made before the first record is fed, so that no signal is missed, and anew for the touch, so
    // that an earlier sample or lift does not count.
    CallbackSignals seen;
    feeder.feed(Position(device, raw, calibrated));
    feeder.feed(Physical(device, true));
    if (!WaitFor([&] { return !seen.samples.isEmpty(); }))
        return false;
    feeder.feed(Physical(device, false));
    return WaitFor([&] { return !seen.liftoffs.isEmpty(); });
}

bool Tap(RecordFeeder& feeder, unsigned char device, QPoint raw, QPoint calibrated)
{
    CallbackSignals seen;
    feeder.feed(Position(device, raw, calibrated));
    feeder.feed(Physical(device, true));
    feeder.feed(Physical(device, false));
    return WaitFor([&] { return !seen.liftoffs.isEmpty(); });
}

DialogScript::DialogScript()
{
    connect(&thePoll, &QTimer::timeout, this, &DialogScript::poll);
    thePoll.start(10);
}

DialogScript& DialogScript::then(const Action& action)
{
    theActions.append(action);
    return *this;
}

void DialogScript::poll()
{
    // An action turns the event loop itself while it waits for signals, so this timer fires during
    // it; without the flag a second action could start inside the first.
    if (theBusy)
        return;
    QDialog* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    // theLast becomes null once its dialog is destroyed, so a later dialog at the same address
    // still counts as new.
    if (!dialog || dialog == theLast)
        return;
    theLast = dialog;
    shown << dialog->objectName();
    if (theActions.isEmpty())
        return;
    const Action action = theActions.takeFirst();
    theBusy = true;
    const bool ok = action(*dialog);
    theBusy = false;
    if (!ok) {
        failed = true;
        // The action may have ended and destroyed the dialog, so it is reached through the guarded
        // pointer.
        if (theLast)
            theLast->reject();
    }
}

DialogScript::Action TouchTargets(RecordFeeder& feeder, unsigned char device, const QList<QPoint>& raws,
                                  QList<QPoint>* centres)
{
    return [&feeder, device, raws, centres](QDialog& dialog) {
        for (const QPoint& raw : raws) {
            // Noted before the touch, because the sample moves the cross on.
            if (centres)
                centres->append(CentreOf(dialog, "theTargetLabel"));
            if (!HoldTouch(feeder, device, raw))
                return false;
        }
        return true;
    };
}

bool PressEscape(QDialog& dialog)
{
    QTest::keyClick(&dialog, Qt::Key_Escape);
    return true;
}

bool ClickButton(QDialog& dialog, const char* name)
{
    QPushButton* button = dialog.findChild<QPushButton*>(QLatin1String(name));
    if (!button)
        return false;
    button->click();
    return true;
}

QPoint CentreOf(QDialog& dialog, const char* name)
{
    const QWidget* widget = dialog.findChild<QWidget*>(QLatin1String(name));
    // A 97-pixel cross at x 144 covers 144 to 240, so its centre is 192.
    return widget ? widget->geometry().center() : QPoint(-1, -1);
}

} // namespace calibratetest
