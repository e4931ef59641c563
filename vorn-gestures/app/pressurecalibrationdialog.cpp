/*
 * Finds a device's peak pressure by raising a maximum with each higher reading and timing how long
 * the readings stay exactly on it. A single registration, guarded by a mutex, names the dialog
 * that measures; forwarded readings go to that dialog, and it gives the registration up when it
 * finishes or is destroyed. An idle timer runs beside the measurement and closes the dialog when
 * readings stop.
 */
#include "vorn-gestures/app/pressurecalibrationdialog.h"

#include "ui_pressurecalibrationdialog.h"

#include "vorn-gestures/input/devicetable.h"
#include "appkit/kit/dialogrunner.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QMutex>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>

namespace vorngestures {

namespace {

QRecursiveMutex& pressureCalibrationMutex()
{
    static QRecursiveMutex mutex;
    return mutex;
}

// The one measurement under way. Ending it clears dialog and running but leaves device, so the
// handle means something only while running is true.
struct Registration
{
    PressureCalibrationDialog* dialog = nullptr;
    bool running = false;
    quint8 device = 0;
};
Registration theRegistration;

// Counts from its first call, so only differences between two readings carry meaning.
qint64 systemClock()
{
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer.elapsed();
}

PressureCalibrationDialog::Clock theClock;
PressureCalibrationDialog::MaxPressureWriter theWriter;
int theIdleTickMs = PressureCalibrationDialog::kIdleTickMs;

qint64 now()
{
    return theClock ? theClock() : systemClock();
}

enum Page { Blank, Progress, Done, Timeout };

} // namespace

void PressureCalibrationDialog::setClock(Clock clock)
{
    theClock = std::move(clock);
}

void PressureCalibrationDialog::setMaxPressureWriter(MaxPressureWriter writer)
{
    theWriter = std::move(writer);
}

void PressureCalibrationDialog::setIdleTickMs(int ms)
{
    // Read by the constructor, so a change reaches only dialogs made afterwards; zero or less
    // brings the default back.
    theIdleTickMs = ms > 0 ? ms : kIdleTickMs;
}

PressureCalibrationDialog::PressureCalibrationDialog(quint8 deviceHandle, QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::PressureCalibrationDialog>())
{
    theIdleTimer.setInterval(theIdleTickMs);
    QMutexLocker lock(&pressureCalibrationMutex());
    // Another dialog is measuring, so this one closes itself. The reject is queued because exec
    // has not begun yet, and a direct call here would not end it. Its ui is never set up, which is
    // why the accessors test theRegistered before touching a widget.
    if (theRegistration.dialog) {
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    ui->setupUi(this);
    adjustSize();
    connect(this, &QDialog::finished, this, &PressureCalibrationDialog::onFinished);
    showPage(Blank);
    // A widget does not own its style: the dialog does, and frees it after its widgets.
    QStyle* barStyle = QStyleFactory::create(QStringLiteral("Fusion"));
    barStyle->setParent(this);
    ui->progressBar->setStyle(barStyle);
    connect(&theIdleTimer, &QTimer::timeout, this, &PressureCalibrationDialog::timeoutTimerCallback);
    theIdleTimer.start();

    theRegistration = {this, true, deviceHandle};
    theRegistered = true;
    // Released first, so a thread forwarding pressure is not held up while the calibration signal
    // is handled.
    lock.unlock();
    handleDeviceCalibrationSignal(deviceHandle);
}

PressureCalibrationDialog::~PressureCalibrationDialog()
{
    // A dialog destroyed without finishing must not stay registered.
    QMutexLocker lock(&pressureCalibrationMutex());
    // Compared with this, so a dialog turned away by the constructor cannot end the measurement of
    // the one that is registered.
    if (theRegistration.dialog == this) {
        theRegistration.dialog = nullptr;
        theRegistration.running = false;
    }
}

int PressureCalibrationDialog::currentPage() const
{
    return theRegistered ? ui->stackedWidget->currentIndex() : -1;
}

QString PressureCalibrationDialog::timeoutText() const
{
    return theRegistered ? ui->timeoutLabel->text() : QString();
}

bool PressureCalibrationDialog::isButtonBoxEnabled() const
{
    return theRegistered && ui->buttonBox->isEnabled();
}

void PressureCalibrationDialog::showPage(int page)
{
    if (ui->stackedWidget->currentIndex() != page)
        ui->stackedWidget->setCurrentIndex(page);
}

// With readings of 500, the first sets the maximum, the second starts the hold, one 300 ms later
// shows the progress page and one 1751 ms later finishes. A 499 in between blanks the page and
// cancels the hold, but the maximum stays 500, so the user must reach 500 again or exceed it.
void PressureCalibrationDialog::receiveVORNPointerDataTypeZ(unsigned long rawPressure)
{
    if (theFinished || !theRegistered)
        return;
    theIdleCount = 0;
    if (currentPage() == Timeout)
        showPage(Blank);
    const quint64 z = rawPressure;
    // The maximum starts at 0; without the zero test, a device at rest would count as a hold and
    // store 0.
    if (z != 0 && z == theMaximum) {
        if (theHoldStart < 0) {
            theHoldStart = now();
            return;
        }
        const qint64 held = now() - theHoldStart;
        if (held > kHoldMs) {
            // With the timer stopped and theFinished set, neither the countdown nor later readings
            // can disturb the final page during the accept delay.
            theIdleTimer.stop();
            theFinished = true;
            showPage(Done);
            ui->buttonBox->setEnabled(false);
            quint8 device;
            {
                // The handle is copied under the lock and the lock dropped, so the writer runs
                // without holding it.
                QMutexLocker lock(&pressureCalibrationMutex());
                device = theRegistration.device;
            }
            if (theWriter)
                theWriter(device, int(theMaximum));
            else
                setDeviceMaxPressure(device, int(theMaximum));
            QTimer::singleShot(kAcceptDelayMs, this, &QDialog::accept);
        } else if (held > kProgressMs) {
            showPage(Progress);
        }
        return;
    }
    showPage(Blank);
    theHoldStart = -1;
    if (z > theMaximum)
        theMaximum = z;
}

void PressureCalibrationDialog::on_buttonBox_rejected()
{
    // Connected by its name when setupUi runs, so renaming this slot or the button box breaks the
    // link without a compile error.
    reject();
}

void PressureCalibrationDialog::onFinished()
{
    // The finished signal follows both accept and reject, so either way another dialog can
    // register before this one is destroyed.
    QMutexLocker lock(&pressureCalibrationMutex());
    if (theRegistration.dialog == this) {
        theRegistration.dialog = nullptr;
        theRegistration.running = false;
    }
}

void PressureCalibrationDialog::timeoutTimerCallback()
{
    // The first idle tick gives 11 and shows nothing; the seventh gives 5 and opens the countdown;
    // the twelfth gives 0 and rejects. A reading sets the count back to 0, so the next tick gives
    // 11 again.
    const int remaining = 11 - theIdleCount;
    ++theIdleCount;
    if (remaining > 5)
        return;
    ui->timeoutLabel->setText(tr("Will close in %1 seconds if no input is received...").arg(remaining));
    showPage(Timeout);
    if (remaining <= 0)
        reject();
}

bool isPressureCalibrationRunning()
{
    QMutexLocker lock(&pressureCalibrationMutex());
    return theRegistration.running;
}

quint8 pressureCalibrationDevice()
{
    QMutexLocker lock(&pressureCalibrationMutex());
    return theRegistration.device;
}

void forwardPressureToCalibration(unsigned long rawPressure)
{
    // Held across the call, so the dialog cannot unregister and be destroyed between the test and
    // the posting. From another thread the call is queued; on the dialog's own thread it runs at
    // once.
    QMutexLocker lock(&pressureCalibrationMutex());
    if (theRegistration.dialog)
        QMetaObject::invokeMethod(theRegistration.dialog, "receiveVORNPointerDataTypeZ", Qt::AutoConnection,
                                  Q_ARG(unsigned long, rawPressure));
}

void fillPressureDeviceComboBox(QComboBox* box)
{
    box->clear();
    const QMap<QString, unsigned char> devices = deviceNameMap();
    // A QMap iterates in key order, so the entries appear sorted by name.
    for (auto it = devices.cbegin(); it != devices.cend(); ++it)
        box->addItem(it.key(), QVariant::fromValue(uint(it.value())));
}

void calibratePressureOfSelectedDevice(QComboBox* box)
{
    const quint8 handle = quint8(box->currentData().toUInt() & 0xff);
    PressureCalibrationDialog dialog(handle);
    vornkit::DialogRunner::instance().exec(dialog);
}

} // namespace vorngestures
