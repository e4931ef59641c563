/*
 * Finds out which touch device lies on which monitor segment by showing a cross on one segment
 * after another and recording the device that touches it. Identify decides whether dialogs are
 * needed and stamps devices with the layout they were identified under. Within a dialog, Callback
 * signals the touchdown, the completed sample and the lift; the lift after a sample writes the
 * settings, while a shorter touch only resets the picture. Escape ends the sequence through
 * exitCode, but a time-out just moves on to the next segment.
 */
#include "calibrate/identifydlg.h"

#include "calibrate/callback.h"
#include "calibrate/calibratedevices.h"
#include "calibrate/calibratescreens.h"
#include "calibrate/calibratesettings.h"
#include "calibrate/exitcode.h"
#include "calibrate/forceforeground.h"
#include "calibrate/hidedock.h"

#include "ui_identifydlg.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTimer>

namespace calibrate {

// Set by Identify, and afterwards possibly by ImplicitCalibrationWanted in calibraterun.cpp.
bool IdentifyDlg::theForceCalibration = false;
// Devices that were identified by a touch outside the cross's tolerance; a set, so repeated
// touches add a device once.
std::set<int> IdentifyDlg::theIdentifiedAndInaccurate;
int IdentifyDlg::theForegroundMs = 100;

namespace {
const QString kLayout = QStringLiteral("monitorsetupmetrics");
// The device's copy of the global layout text. A device counts as identified while the two are
// equal, so any change of the layout calls for a new identification.
const QString kLayoutStamp = QStringLiteral("monitorsetupmetrics_when_identified");

// On target: within 3276 of the cross's centre in 0..65535 units of the monitor.
const int kTolerance = 3276;
// The middle of 0..65535, rounded down; with the tolerance, x passes from 29491 to 36043.
const int kCentre = 32767;

void StampLayout(unsigned char device, const QString& layout)
{
    SetSetting(device, kLayoutStamp, layout);
}

bool AnyMonitorSegmented(int screens)
{
    for (int monitor = 1; monitor <= screens; ++monitor) {
        if (IdentifyDlg::NumberOfSegments(monitor) > 1)
            return true;
    }
    return false;
}
}

void IdentifyDlg::Identify(bool identifyOnly)
{
    theForceCalibration = false;
    bool allIdentified = true;
    const QString layout = Setting(0, kLayout);
    const int screens = ScreenCount();
    if (!identifyOnly) {
        for (unsigned char device : ConnectedDevices()) {
            // An equal stamp means this device was identified under the present layout.
            if (Setting(device, kLayoutStamp) == layout)
                continue;
            allIdentified = false;
            // One screen leaves no choice.
            if (screens == 1) {
                SetIntSetting(device, QStringLiteral("monitor_number"), 1);
                SetIntSetting(device, QStringLiteral("monitor_segment"), 1);
                StampLayout(device, layout);
            }
        }
    }
    const bool dialogs = screens >= 2 || identifyOnly || AnyMonitorSegmented(screens);
    // Assigned before the early return, so that a run without dialogs also leaves its decision
    // behind.
    theForceCalibration = screens == 1 || allIdentified;
    if (!dialogs)
        return;
    for (int monitor = 0; monitor < screens; ++monitor) {
        // Indexes count from 0, while NumberOfSegments takes a monitor number from 1.
        for (int segment = 0; segment < NumberOfSegments(monitor + 1); ++segment) {
            IdentifyDlg dialog(monitor, segment);
            dialog.exec();
            // Leaves before the stamping below, so devices not yet touched still count as
            // unidentified next time.
            if (exitCode != kExitDone)
                return;
        }
    }
    // Reached once every dialog has ended without an exit code. It also stamps connected devices
    // that nobody touched, for example after a time-out.
    for (unsigned char device : ConnectedDevices())
        StampLayout(device, layout);
}

// The pictures are chosen by the screen's resolution. Handle 0 in Callback::Setup lets every
// device through the handle filter, as the one that will be touched is not known yet.
IdentifyDlg::IdentifyDlg(int monitorIndex, int segmentIndex)
    : ui(std::make_unique<Ui_IdentifyDlg>())
    , theMonitorIndex(monitorIndex)
    , theSegmentIndex(segmentIndex)
    , theImages(GetSizeForResolution(ScreenGeometry(monitorIndex).size()))
{
    // The form names Alt+X, the key that presses Ne&xt here.
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    ui->theButtonCancel->hide();
    setGeometry(ScreenGeometry(monitorIndex));
    CoverScreen(this, monitorIndex);
    SetSegmentFrameGeometry(ui->theSegmentFrame, monitorIndex, segmentIndex);

    Callback::Setup(this, 0);
    if (Callback* callback = Callback::theInstance) {
        // Having this dialog as receiver ends the links with it, so the next dialog's touches do
        // not reach an old one.
        connect(callback, &Callback::Liftoff, this, &IdentifyDlg::OnLiftoff);
        connect(callback, &Callback::Touchdown, this, &IdentifyDlg::OnTouchdown);
        connect(callback, &Callback::SampleComplete, this, &IdentifyDlg::OnSampleComplete);
    }
    connect(ui->theBtnNext, &QPushButton::clicked, this, &QDialog::accept);
    ForceSetForeground(this);

    ui->theTargetLabel->setPixmap(theImages.idle);
    ui->theTargetLabel->resize(theImages.touched.size());
    // The minimum size keeps the label from shrinking below the touched picture when the pictures
    // change.
    ui->theTargetLabel->setMinimumSize(theImages.touched.size());
    // The call above comes before exec() shows the window, so the raise is repeated once the event
    // loop runs.
    QTimer::singleShot(theForegroundMs, this, &IdentifyDlg::OnForce);
}

IdentifyDlg::~IdentifyDlg() = default;

void IdentifyDlg::OnTouchdown()
{
    // Forgets the previous touch's sample; otherwise a brief tap after a held touch would identify
    // a device.
    theSampleTaken = false;
    ui->theTargetLabel->setPixmap(theImages.touched);
}

void IdentifyDlg::OnSampleComplete()
{
    theSampleTaken = true;
    ui->theTargetLabel->setPixmap(theImages.taken);
}

// Acts at the lift, not at the sample, so the finger has left the screen before the dialog closes.
void IdentifyDlg::OnLiftoff(int device)
{
    if (theSampleTaken)
        OnIdentify(device);
    else
        ui->theTargetLabel->setPixmap(theImages.idle);
}

void IdentifyDlg::OnIdentify(int device)
{
    const unsigned char handle = static_cast<unsigned char>(device);
    const bool sharing = IntSetting(handle, QStringLiteral("monitor_sharing.enable")) != 0;
    if (sharing) {
        ui->theTargetLabel->setPixmap(theImages.idle);
        ui->theInfoLabel->setText(QStringLiteral(
            "Identifying touch devices\n\nFirst touch device has been detected,  please touch the cross again with the "
            "other device(s)\n\nWhen all devices have been recognized click next with a mouse or type Alt+X"));
        // Lets the new text be painted before the settings are written.
        QCoreApplication::processEvents();
    }
    SetIntSetting(handle, QStringLiteral("monitor_number"), theMonitorIndex + 1);
    SetIntSetting(handle, QStringLiteral("monitor_segment"), theSegmentIndex + 1);
    SetIntSetting(handle, QStringLiteral("identified"), 1);
    // A touch off the cross still identifies the device; it is only noted as inaccurate.
    if (!OnTarget())
        theIdentifiedAndInaccurate.insert(device);
    StampLayout(handle, Setting(0, kLayout));
    // Shared segments wait for the other devices until Next or the time-out.
    if (!sharing)
        accept();
}

// The last position's calibrated coordinates against the cross: x about the monitor's centre, y
// about the height of the target label's centre, both in 0..65535.
bool IdentifyDlg::OnTarget() const
{
    const int h = height();
    const int top = ui->theTargetLabel->y();
    const int labelHeight = ui->theTargetLabel->height();
    // The label centre's distance from the bottom edge, scaled to 65535. With a height of 1080,
    // top 440 and label height 200 it is 540 * 65535 / 1080 = 32767, so y passes from 29492 to
    // 36044. qint64 keeps the product from overflowing, and a height of 0 skips the division.
    const int w = h > 0 ? int((qint64(h - top - labelHeight / 2) * 65535) / h) : 0;
    const QPoint position = Callback::LastCalibrated();
    const bool xOn = position.x() >= kCentre - kTolerance && position.x() <= kCentre + kTolerance;
    const bool yOn = position.y() >= 65535 - kTolerance - w && position.y() <= 65535 + kTolerance - w;
    return xOn && yOn;
}

void IdentifyDlg::OnForce()
{
    ForceSetForeground(this);
}

// Accepts without touching exitCode, unlike the toolbar dialog, so Identify continues.
// Callback::Setup finds this slot by its name.
void IdentifyDlg::OnTimeout()
{
    accept();
}

// Replaces QDialog's handling: its own Escape would close the dialog without setting exitCode, and
// its Enter would press the default button.
void IdentifyDlg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        exitCode = kExitEscape;
        reject();
    }
}

} // namespace calibrate
