#include "calibrate/calibdlg.h"

#include "calibrate/callback.h"
#include "calibrate/calibratedevices.h"
#include "calibrate/calibratescreens.h"
#include "calibrate/calibratesettings.h"
#include "calibrate/exitcode.h"
#include "calibrate/forceforeground.h"
#include "calibrate/hidedock.h"
#include "calibrate/identifydlg.h"

#include "appkit/utilsbase/utilsdevices.h"
#include "vorn/pipeline/calibrationlattice.h"

#include "ui_calibdlg.h"

#include <QKeyEvent>

#include <algorithm>
#include <set>

namespace calibrate {

QStringList CalibDlg::saveableSettings;
std::map<std::pair<unsigned char, QString>, std::optional<QString>> CalibDlg::savedSettings;
int CalibDlg::theConfirmMs = 10000;
int CalibDlg::theHideMs = 500;

namespace {
const int kDefaultPoints = 4;
const int kDefaultMargin = 10;

// The first of the pending and the current value that is set.
QString PendingOrCurrent(unsigned char device, const QString& name)
{
    const QString next = Setting(device, name + QStringLiteral(".next"));
    return next.isEmpty() ? Setting(device, name) : next;
}

bool IsStoredCount(int points)
{
    return points == 2 || points == 4 || points == 9 || points == 25;
}

// Whether targets of that length lie whole inside the frame's side with the outer ones margin
// percent in from its edges (the placement of SetupCalibrationPoint).
bool Inside(int margin, int side, int target)
{
    const int inset = (margin * side) / 100;
    for (const int centre : {inset, side - inset}) {
        const int start = centre - target / 2;
        if (start < 0 || start + target > side)
            return false;
    }
    return true;
}
}

int CalibDlg::PointCount(unsigned char device)
{
    const QString text = PendingOrCurrent(device, QStringLiteral("calibration_points"));
    const int points = text.toInt();
    // The driver refuses any other count: samples of another grid would not match what it keeps.
    return !text.isEmpty() && IsStoredCount(points) ? points : kDefaultPoints;
}

int CalibDlg::Margin(unsigned char device)
{
    const QString text = PendingOrCurrent(device, QStringLiteral("calibration_margin"));
    return text.isEmpty() ? kDefaultMargin : text.toInt();
}

int CalibDlg::VisibleMargin(int margin, QSize frame, QSize target)
{
    const auto visible = [&](int m) {
        return Inside(m, frame.width(), target.width()) && Inside(m, frame.height(), target.height());
    };
    // The daemon maps the samples by the margin stored with them: the margin itself moves, not
    // the crosses alone.
    const int start = std::clamp(margin, 0, 100);
    for (int distance = 0; distance <= 100; ++distance) {
        for (const int m : {start + distance, start - distance}) {
            if (m >= 0 && m <= 100 && visible(m))
                return m;
        }
    }
    return margin;
}

void CalibDlg::Calibrate(int device)
{
    if (device != 0) {
        const unsigned char handle = static_cast<unsigned char>(device);
        if (!ValidateDevice(handle)) {
            exitCode = kExitNoSuchDevice;
            return;
        }
        if (!IsDeviceConnected(handle)) {
            exitCode = kExitNotConnected;
            return;
        }
        CalibDlg dialog(device);
        dialog.exec();
        return;
    }
    // The first sharing device of a segment stands for the segment, calibrated or not.
    std::set<std::pair<int, int>> sharedSegments;
    for (unsigned char handle : ConnectedDevices()) {
        if (IntSetting(handle, QStringLiteral("monitor_sharing.share_calibration")) != 0) {
            const std::pair<int, int> segment{IntSetting(handle, QStringLiteral("monitor_number")),
                                              IntSetting(handle, QStringLiteral("monitor_segment"))};
            if (!sharedSegments.insert(segment).second)
                continue;
        }
        const bool inaccurate = IdentifyDlg::theIdentifiedAndInaccurate.count(handle) != 0;
        const bool force = IdentifyDlg::theForceCalibration;
        const bool calibrate = (inaccurate && !force)
                               || (force && IntSetting(handle, QStringLiteral("no_implicit_calibration")) == 0);
        if (!calibrate)
            continue;
        {
            CalibDlg dialog(handle);
            dialog.exec();
        }
        SetIntSetting(handle, QStringLiteral("calibration.status"), exitCode);
        if (exitCode != kExitDone)
            return;
    }
}

CalibDlg::CalibDlg(int device)
    : theDevice(device)
    , ui(std::make_unique<Ui_CalibDlg>())
{
    const unsigned char handle = static_cast<unsigned char>(device);
    LoadResources();
    ui->setupUi(this);
    ui->theConfirm->hide();
    Callback::Setup(this, handle);
    theCount = PointCount(handle);
    RememberSaveableSettings();

    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    theMonitor = ExistingMonitor(IntSetting(handle, QStringLiteral("monitor_number")));
    const int segment = std::max(IntSetting(handle, QStringLiteral("monitor_segment")), 1);
    ui->theInfoLabel->setText(Instructions(segment));
    setGeometry(CalibrationArea(theMonitor - 1));
    CoverScreen(this, theMonitor - 1);
    IdentifyDlg::SetSegmentFrameGeometry(ui->theSegmentFrame, theMonitor - 1, segment - 1);

    const int w = ui->theSegmentFrame->width();
    const int h = ui->theSegmentFrame->height();
    ui->theInfoLabel->resize(w, 300);
    ui->theInfoLabel->move(0, h / 2 - ui->theInfoLabel->height() / 2);
    theTarget = std::make_unique<TargetTouch>(*ui->theTargetLabel, device, GetSizeForResolution(QSize(w, h)));
    ui->theTargetLabel->resize(theTarget->images().idle.size());
    ui->theConfirm->move(w / 2 - ui->theConfirm->width() / 2, h / 3);

    theMargin = VisibleMargin(Margin(handle), QSize(w, h), ui->theTargetLabel->size());
    theConfirmTimer.setSingleShot(true);
    connect(&theConfirmTimer, &QTimer::timeout, this, &CalibDlg::OnConfirmTimeout);

    SetupCalibrationPoint(0);
    if (Callback* callback = Callback::theInstance)
        theTarget->follow(*callback, *this, [this] { OnTargetTaken(); });
    ForceSetForeground(this);
}

CalibDlg::~CalibDlg() = default;

void CalibDlg::RememberSaveableSettings()
{
    const unsigned char handle = static_cast<unsigned char>(theDevice);
    QStringList names{QStringLiteral("private.screen_rotation.calibrated.angle"),
                      QStringLiteral("monitor_sharing.share_calibration")};
    // The points the run writes too: a device sharing the result may have had more than this
    // one, and its revert must not mix its old points with the run's.
    const int points = std::max(IntSetting(handle, QStringLiteral("calibration_points")), theCount);
    for (int i = 0; i < points; ++i)
        names << QStringLiteral("calx%1").arg(i) << QStringLiteral("caly%1").arg(i);
    names << QStringLiteral("calibration_points") << QStringLiteral("calibration_margin");
    // Each name once: every name is read for every device of every result.
    for (const QString& name : names) {
        if (!saveableSettings.contains(name))
            saveableSettings << name;
    }
}

QString CalibDlg::Instructions(int segment) const
{
    const unsigned char handle = static_cast<unsigned char>(theDevice);
    QString text = QStringLiteral("%1 on Monitor %2")
                       .arg(Setting(handle, QStringLiteral("device_name")))
                       .arg(theMonitor);
    if (IdentifyDlg::GetMonitorSegmentMap(theMonitor) != QLatin1String("1x1"))
        text += QLatin1Char('.') + QString::number(segment);
    return text + QStringLiteral("\n\nPlease touch the centre of each cross as it appears\n\nHold the touch until the circle "
                                 "changes to dark blue");
}

void CalibDlg::SetupCalibrationPoint(int index)
{
    theTarget->reset();
    theIndex = index;
    // The daemon maps the stored points to these cells.
    const int cell = CalibrationLattice::Cell(theCount, index);
    const int column = CalibrationLattice::CellXPercent(cell);
    const int row = CalibrationLattice::CellYPercent(cell);
    const int w = ui->theSegmentFrame->width();
    const int h = ui->theSegmentFrame->height();
    const int marginW = (theMargin * w) / 100;
    const int marginH = (theMargin * h) / 100;
    const int x = marginW + column * (w - 2 * marginW) / 100 - ui->theTargetLabel->width() / 2;
    const int y = marginH + row * (h - 2 * marginH) / 100 - ui->theTargetLabel->height() / 2;
    ui->theTargetLabel->move(x, y);
}

void CalibDlg::OnTargetTaken()
{
    ui->theInfoLabel->hide();
    thePoints.append(theTarget->taken());
    ui->theTargetLabel->setPixmap(QPixmap());
    if (theIndex < theCount - 1)
        SetupCalibrationPoint(theIndex + 1);
    else
        Complete();
}

void CalibDlg::OnHideLast()
{
    ui->theTargetLabel->hide();
}

void CalibDlg::OnTimeout()
{
    Abandon(kExitTimedOut);
}

void CalibDlg::keyPressEvent(QKeyEvent* event)
{
    // Every other key is swallowed.
    if (event->key() == Qt::Key_Escape)
        Abandon(kExitEscape);
}

} // namespace calibrate
