/*
 * Measures a toolbar's rectangle from two touches. Calibrate checks the device and runs the
 * dialog; the constructor ties TargetTouch to the live Callback, and each taken target arrives in
 * OnTargetTaken. theStep selects the corner, and the settings are written only after the second
 * one, so a run that times out halfway leaves the old rectangle untouched.
 */
#include "calibrate/calibratetoolbar.h"

#include "calibrate/callback.h"
#include "calibrate/calibratedevices.h"
#include "calibrate/calibratescreens.h"
#include "calibrate/calibratesettings.h"
#include "calibrate/exitcode.h"
#include "calibrate/forceforeground.h"

#include "appkit/utilsbase/utilsdevices.h"

#include "ui_calibratetoolbar.h"

#include <cstdlib>

namespace calibrate {

namespace {
const int kImageNumber = 32;
}

// Relies on a live Callback, which RunJobs provides. The outcome travels through exitCode, so the
// result of exec() is not needed.
void CalibrateToolbar::Calibrate(int device, int toolbar)
{
    const unsigned char handle = static_cast<unsigned char>(device);
    // Existence is checked before connection so that an unknown handle reports 6 and not 7.
    if (!ValidateDevice(handle)) {
        exitCode = kExitNoSuchDevice;
        return;
    }
    if (!IsDeviceConnected(handle)) {
        exitCode = kExitNotConnected;
        return;
    }
    CalibrateToolbar dialog(device, toolbar);
    dialog.exec();
}

CalibrateToolbar::CalibrateToolbar(int device, int toolbar)
    : ui(std::make_unique<Ui_CalibrateToolbar>())
    , theDevice(device)
    , theToolbar(toolbar)
{
    const unsigned char handle = static_cast<unsigned char>(device);
    LoadResources();
    ui->setupUi(this);
    // Has to follow setupUi, which creates label_3.
    theTarget = std::make_unique<TargetTouch>(*ui->label_3, device, kImageNumber);
    Callback::Setup(this, handle);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);

    const int monitor = IntSetting(handle, QStringLiteral("monitor_number"));
    const QString name = Setting(handle, ToolbarSetting("name"));
    // On the screen the corners are calibrated positions; beyond it, the controller's own.
    if (IntSetting(handle, ToolbarSetting("off_screen")) == 0)
        Callback::UseCalibrated();
    ui->label->setText(QStringLiteral("Calibrating Toolbar: %1").arg(name));
    // A device without a usable monitor number is measured on monitor 1.
    theMonitor = ExistingMonitor(monitor);

    const QRect area = CalibrationArea(theMonitor - 1);
    // Centres by the middle of the area: with x from 0 to 1919 and a width of 400, the left edge
    // is 1919 / 2 - 200 = 759.
    move((area.left() + area.right()) / 2 - width() / 2, (area.top() + area.bottom()) / 2 - height() / 2);

    if (Callback* callback = Callback::theInstance)
        theTarget->follow(*callback, *this, [this] { OnTargetTaken(); });
    ui->stackedWidget->setCurrentWidget(ui->page);
    theTarget->reset();
    ForceSetForeground(this);
}

// Defined here, where Ui_CalibrateToolbar is a complete type, as the unique_ptr needs to delete
// it.
CalibrateToolbar::~CalibrateToolbar() = default;

// For toolbar 2 and the field "x" the name is "toolbar.2.x".
QString CalibrateToolbar::ToolbarSetting(const char* field) const
{
    return QStringLiteral("toolbar.%1.%2").arg(theToolbar).arg(QLatin1String(field));
}

void CalibrateToolbar::OnTargetTaken()
{
    // theStep is 0 or 1 here, matching the two elements of theCorners; the second call closes the
    // dialog.
    theCorners[theStep] = theTarget->taken();
    if (theStep == 0) {
        theStep = 1;
        ui->stackedWidget->setCurrentWidget(ui->page_2);
        theTarget->reset();
        return;
    }
    WriteRectangle();
    accept();
}

// Corners touched the other way round give the same rectangle: left and top are the smaller
// coordinates, the sizes count both edges.
void CalibrateToolbar::WriteRectangle()
{
    const unsigned char handle = static_cast<unsigned char>(theDevice);
    const QPoint a = theCorners[0];
    const QPoint b = theCorners[1];
    // Touches at (900, 50) and (100, 250) give x 100, y 50, w 801 and h 201.
    SetIntSetting(handle, ToolbarSetting("x"), std::min(a.x(), b.x()));
    SetIntSetting(handle, ToolbarSetting("y"), std::min(a.y(), b.y()));
    SetIntSetting(handle, ToolbarSetting("w"), std::abs(b.x() - a.x()) + 1);
    SetIntSetting(handle, ToolbarSetting("h"), std::abs(b.y() - a.y()) + 1);
}

// Callback::Setup connects this slot by name through SLOT(OnTimeout()), so a changed name or
// signature fails at run time, not when compiling.
void CalibrateToolbar::OnTimeout()
{
    exitCode = kExitTimedOut;
    reject();
}

} // namespace calibrate
