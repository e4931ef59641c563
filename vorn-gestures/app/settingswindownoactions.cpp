/*
 * Shows the stored gesture preferences in a settings form and writes each edit back as soon as a
 * control reports it. Loading runs from the preferences into the controls with signals blocked,
 * after which the enabled states are worked out from the check boxes. In the other direction, Qt
 * calls the on_... slots by widget and signal name; they store through small typed helpers and
 * emit settingsChanged. The force press and force drag thresholds are paired, so changing one can
 * move its partner to keep activation above deactivation.
 */
#include "vorn-gestures/app/settingswindownoactions.h"

#include "ui_settingswindownoactions.h"

#include "vorn-gestures/app/pressurecalibrationdialog.h"
#include "vorn-gestures/app/preferencefields.h"
#include "vorn-gestures/app/widgethelpers.h"
#include "vorn-gestures/input/devicetable.h"
#include "vorn-gestures/services/gesturedata.h"
#include "vorn-gestures/services/gesturepreferences.h"

#include <QCloseEvent>
#include <QIntValidator>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>

#include <cmath>
#include <vector>

namespace vorngestures {

namespace {

void enableAll(std::initializer_list<QWidget*> widgets, bool enabled)
{
    for (QWidget* widget : widgets)
        widget->setEnabled(enabled);
}

} // namespace

SettingsWindowNoActions::SettingsWindowNoActions(QWidget* parent)
    : SettingsWindow(parent)
    , ui(std::make_unique<Ui::SettingsWindowNoActions>())
{
    // This must come first: it creates the widgets used by everything below and connects the slots
    // by name.
    ui->setupUi(this);
    // Qt hides a visible window when its flags change, so this is done while the window has not
    // been shown yet.
    setWindowFlag(Qt::WindowFullscreenButtonHint, false);
    fitWidthToContents();
    installScrollFilters(this);

    // One validator can serve both port fields because it only holds the range. The line edits do
    // not take ownership, so the window is its parent and deletes it.
    auto* portValidator = new QIntValidator(1, 65535, this);
    ui->tuioClientPortLineEdit->setValidator(portValidator);
    ui->tuioServerPortLineEdit->setValidator(portValidator);
    ui->pressTimeLineEdit->setValidator(new QIntValidator(0, 2147483647, this));
    // The 9999 limit comes from this validator; the slot that stores the value passes kNoMaximum.
    ui->dragPixelThresholdLineEdit->setValidator(new QIntValidator(0, 9999, this));

    loadControls();
    updateWidgetEnabledStates();
}

// Defined here because std::unique_ptr needs the complete Ui type to delete it, and the generated
// header included above provides that.
SettingsWindowNoActions::~SettingsWindowNoActions() = default;

// The form's width suits its texts in the fonts it was laid out with; where this desktop's fonts
// are wider the window grows to its contents instead of cutting them off on the right.
void SettingsWindowNoActions::fitWidthToContents()
{
    const QMargins margins = ui->centralWidget->layout()->contentsMargins();
    // The scroll area's contents set the minimum, and everything around them is added. Contents of
    // 600, a scroll bar of 15, a frame of 1 on both sides and margins of 9 and 9 give 635.
    const int needed = ui->scrollAreaWidgetContents_2->minimumSizeHint().width()
                       + ui->scrollArea->verticalScrollBar()->sizeHint().width() + 2 * ui->scrollArea->frameWidth()
                       + margins.left() + margins.right();
    // The maximum has to be raised before resizing, since resize() is held to the maximum width.
    // The window only ever grows here; a wider one keeps its width.
    if (needed > maximumWidth())
        setMaximumWidth(needed);
    if (needed > width())
        resize(needed, height());
}

void SettingsWindowNoActions::closeEvent(QCloseEvent* event)
{
    // Directly connected listeners run before the close completes, so they still find the window
    // open.
    emit closing();
    event->accept();
}

void SettingsWindowNoActions::refreshSettings()
{
    // The order matters: loading blocks the signals whose slots would update the enabled states,
    // so these are worked out afterwards from the freshly loaded check boxes.
    loadControls();
    updateWidgetEnabledStates();
}

void SettingsWindowNoActions::loadControls()
{
    // Loading shows what is stored: no control may write it back (a pressure read as 85 %
    // would be stored again as a slightly different fixed-point value).
    std::vector<std::unique_ptr<QSignalBlocker>> blockers;
    // The search is recursive, so controls nested in group boxes are covered too. The blockers
    // live until the function returns, so anything set below stays silent; each then restores its
    // widget's earlier signal state.
    for (QWidget* control : ui->centralWidget->findChildren<QWidget*>())
        blockers.push_back(std::make_unique<QSignalBlocker>(control));

    ui->pressTimeLineEdit->setText(QString::number(intPreference("press time")));
    ui->receiveFromTUIOCheckBox->setChecked(boolPreference("receive touches from tuio"));
    ui->tuioClientPortLineEdit->setText(QString::number(intPreference("tuio client port")));
    ui->resendTUIOCheckBox->setChecked(boolPreference("resend tuio touches"));
    ui->tuioServerHostLineEdit->setText(getGesturePreference("tuio server host", HXPrefTypeString).toString());
    ui->tuioServerPortLineEdit->setText(QString::number(intPreference("tuio server port")));
    ui->menuIconVisibleCheckBox->setChecked(boolPreference("menu icon visible"));
    ui->dragPixelThresholdLineEdit->setText(QString::number(intPreference("drag pixel threshold")));
    ui->gestureSensitivitySlider->setValue(intPreference("gesture detection sensitivity"));
    ui->jitterCorrectionSlider->setValue(intPreference("jitterSmoothing"));
    ui->allowGestureSwitchingCheckBox->setChecked(boolPreference("allowSwitchingGesturesForSameFingers"));

    // Checked on every load, so a refresh shows or hides the pressure groups to match the devices
    // known at that time.
    const bool pressure = anyDeviceSupportsPressure();
    ui->forcePressCategoryGroupBox->setVisible(pressure);
    ui->forceDragCategoryGroupBox->setVisible(pressure);
    ui->pressureGroupBox->setVisible(pressure);
    if (pressure)
        fillPressureDeviceComboBox(ui->pressureCalibrationComboBox);

    // Blocked signals also keep the pairing out of the load. With 60/50 on display and 30/20
    // stored, setting activation to 30 would otherwise find the old 50 above it, store
    // deactivation as 29 and lose the 20.
    ui->forcePressActivationPressureSpinBox->setValue(percentOf("force press activation pressure"));
    ui->forcePressDeactivationPressureSpinBox->setValue(percentOf("force press deactivation pressure"));
    ui->forceDragActivationPressureSpinBox->setValue(percentOf("force drag activation pressure"));
    ui->forceDragDeactivationPressureSpinBox->setValue(percentOf("force drag deactivation pressure"));
    ui->forcePressEnabledCheckBox->setChecked(boolPreference("enable force press"));
    ui->forceDragEnabledCheckBox->setChecked(boolPreference("enable force drag"));

    ui->doubleTapEnabledCheckBox->setChecked(boolPreference("double tap enabled"));
    ui->doubleTapTimeLineEdit->setText(QString::number(intPreference("double tap time")));
    ui->twoFingerDoubleTapEnabledCheckBox->setChecked(boolPreference("two finger double tap enabled"));
    ui->twoFingerDoubleTapTimeLineEdit->setText(QString::number(intPreference("two finger double tap time")));
    ui->threeFingerDoubleTapEnabledCheckBox->setChecked(boolPreference("three finger double tap enabled"));
    ui->threeFingerDoubleTapTimeLineEdit->setText(QString::number(intPreference("three finger double tap time")));

    fillTuioDisplayComboBox(ui->tuioDisplayComboBox, intPreference("tuio display"));

    ui->postGesturesConcurrentlyCheckBox->setChecked(boolPreference("post gestures concurrently"));
}

// Reads the check boxes, not the preferences, so it must run after they have changed. Disabling a
// field leaves its value in place, ready for when the option is switched on again.
void SettingsWindowNoActions::updateWidgetEnabledStates()
{
    enableAll({ui->doubleTapLabel1, ui->doubleTapLabel2, ui->doubleTapTimeLineEdit},
               ui->doubleTapEnabledCheckBox->isChecked());
    enableAll({ui->twoFingerDoubleTapLabel1, ui->twoFingerDoubleTapLabel2, ui->twoFingerDoubleTapTimeLineEdit},
               ui->twoFingerDoubleTapEnabledCheckBox->isChecked());
    enableAll({ui->threeFingerDoubleTapLabel1, ui->threeFingerDoubleTapLabel2, ui->threeFingerDoubleTapTimeLineEdit},
               ui->threeFingerDoubleTapEnabledCheckBox->isChecked());
    enableAll({ui->forcePressActivationPressureSpinBox, ui->forcePressDeactivationPressureSpinBox, ui->forcePressLabel1,
                ui->forcePressLabel2, ui->forcePressLabel3, ui->forcePressLabel4},
               ui->forcePressEnabledCheckBox->isChecked());
    enableAll({ui->forceDragActivationPressureSpinBox, ui->forceDragDeactivationPressureSpinBox, ui->forceDragLabel1,
                ui->forceDragLabel2, ui->forceDragLabel3, ui->forceDragLabel4},
               ui->forceDragEnabledCheckBox->isChecked());
    enableAll({ui->tuioDisplayComboBox, ui->tuioClientPortLineEdit, ui->tuioClentLabel},
               ui->receiveFromTUIOCheckBox->isChecked());
    enableAll({ui->tuioServerHostLabel, ui->tuioServerHostLineEdit, ui->tuioServerPortLabel, ui->tuioServerPortLineEdit},
               ui->resendTUIOCheckBox->isChecked());
}

// Stores a whole number from a text field, falling back to the preference's default when the text
// is not a number or lies outside minimum to maximum, both inclusive. With a minimum of 20, "20"
// is stored as typed, while "15" or an empty field stores the default.
void SettingsWindowNoActions::storeLineEditNumber(QLineEdit* edit, quint32 minimum, quint32 maximum, const char* name)
{
    bool ok = false;
    const uint parsed = edit->text().toUInt(&ok, 10);
    // The ok test is needed besides the range test: a failed parse returns 0, which would pass
    // wherever the minimum is 0, as for the press time.
    const quint32 number = ok && parsed >= minimum && parsed <= maximum ? parsed
                                                                        : quint32(defaultGesturePreference(name).toInt());
    setGesturePreference(name, HXPrefTypeInt, int(number));
    emit settingsChanged();
}

void SettingsWindowNoActions::storeBool(const char* name, bool value)
{
    setGesturePreference(name, HXPrefTypeBool, value);
    emit settingsChanged();
}

// Turns a percentage into a fraction, so 85 becomes 0.85; dividing by 100.0 avoids integer
// division, which would give 0. It does not emit settingsChanged, so callers do that once the pair
// is settled.
void SettingsWindowNoActions::storePressure(const char* name, int percent)
{
    setGesturePreference(name, HXPrefTypeFixed, percent / 100.0);
}

void SettingsWindowNoActions::on_gestureSensitivitySlider_valueChanged(int value)
{
    setGesturePreference("gesture detection sensitivity", HXPrefTypeInt, value);
    emit settingsChanged();
}

void SettingsWindowNoActions::on_jitterCorrectionSlider_valueChanged(int value)
{
    // A value equal to the stored one causes neither a write nor a settingsChanged.
    if (intPreference("jitterSmoothing") == value)
        return;
    setGesturePreference("jitterSmoothing", HXPrefTypeInt, value);
    emit settingsChanged();
}

void SettingsWindowNoActions::on_doubleTapTimeLineEdit_editingFinished()
{
    // The constructor sets no validator on the double tap time fields, so the lower limit of 20 is
    // applied when storing.
    storeLineEditNumber(ui->doubleTapTimeLineEdit, 20, kNoMaximum, "double tap time");
}

void SettingsWindowNoActions::on_twoFingerDoubleTapTimeLineEdit_editingFinished()
{
    storeLineEditNumber(ui->twoFingerDoubleTapTimeLineEdit, 20, kNoMaximum, "two finger double tap time");
}

void SettingsWindowNoActions::on_threeFingerDoubleTapTimeLineEdit_editingFinished()
{
    storeLineEditNumber(ui->threeFingerDoubleTapTimeLineEdit, 20, kNoMaximum, "three finger double tap time");
}

void SettingsWindowNoActions::on_doubleTapEnabledCheckBox_toggled(bool checked)
{
    // The check box already has its new state when toggled arrives, so the matching labels and
    // field follow at once.
    updateWidgetEnabledStates();
    storeBool("double tap enabled", checked);
}

void SettingsWindowNoActions::on_twoFingerDoubleTapEnabledCheckBox_toggled(bool checked)
{
    updateWidgetEnabledStates();
    storeBool("two finger double tap enabled", checked);
}

void SettingsWindowNoActions::on_threeFingerDoubleTapEnabledCheckBox_toggled(bool checked)
{
    updateWidgetEnabledStates();
    storeBool("three finger double tap enabled", checked);
}

void SettingsWindowNoActions::on_pressTimeLineEdit_editingFinished()
{
    storeLineEditNumber(ui->pressTimeLineEdit, 0, kNoMaximum, "press time");
}

void SettingsWindowNoActions::on_dragPixelThresholdLineEdit_editingFinished()
{
    storeLineEditNumber(ui->dragPixelThresholdLineEdit, 0, kNoMaximum, "drag pixel threshold");
}

// Keeps deactivation at least one point below a newly set activation; equal values count as a
// conflict. If activation drops to 40 while deactivation is 45, deactivation becomes 39 and is
// stored as 0.39.
void SettingsWindowNoActions::pairActivation(int value, QSpinBox* deactivation, const char* deactivationName)
{
    if (deactivation->value() >= value) {
        // This change runs the deactivation slot, which calls pairDeactivation with 39. Activation
        // is 40 and not at or below 39, so the two slots do not keep calling each other.
        deactivation->setValue(value - 1);
        storePressure(deactivationName, value - 1);
    }
}

// The mirror case pushes activation up: raising deactivation to 50 while activation is 45 moves
// activation to 51, stored as 0.51.
void SettingsWindowNoActions::pairDeactivation(int value, QSpinBox* activation, const char* activationName)
{
    if (activation->value() <= value) {
        activation->setValue(value + 1);
        storePressure(activationName, value + 1);
    }
}

void SettingsWindowNoActions::on_forcePressActivationPressureSpinBox_valueChanged(int value)
{
    // Stored before pairing, because moving the partner box runs its slot, which emits
    // settingsChanged itself; listeners then already find this new value.
    storePressure("force press activation pressure", value);
    pairActivation(value, ui->forcePressDeactivationPressureSpinBox, "force press deactivation pressure");
    emit settingsChanged();
}

void SettingsWindowNoActions::on_forcePressDeactivationPressureSpinBox_valueChanged(int value)
{
    storePressure("force press deactivation pressure", value);
    pairDeactivation(value, ui->forcePressActivationPressureSpinBox, "force press activation pressure");
    emit settingsChanged();
}

void SettingsWindowNoActions::on_forceDragActivationPressureSpinBox_valueChanged(int value)
{
    storePressure("force drag activation pressure", value);
    pairActivation(value, ui->forceDragDeactivationPressureSpinBox, "force drag deactivation pressure");
    emit settingsChanged();
}

void SettingsWindowNoActions::on_forceDragDeactivationPressureSpinBox_valueChanged(int value)
{
    storePressure("force drag deactivation pressure", value);
    pairDeactivation(value, ui->forceDragActivationPressureSpinBox, "force drag activation pressure");
    emit settingsChanged();
}

void SettingsWindowNoActions::on_forcePressEnabledCheckBox_toggled(bool enabled)
{
    updateWidgetEnabledStates();
    storeBool("enable force press", enabled);
}

void SettingsWindowNoActions::on_forceDragEnabledCheckBox_toggled(bool enabled)
{
    updateWidgetEnabledStates();
    storeBool("enable force drag", enabled);
}

void SettingsWindowNoActions::on_receiveFromTUIOCheckBox_stateChanged(int state)
{
    updateWidgetEnabledStates();
    // stateChanged delivers a Qt::CheckState number rather than a bool, hence the comparison; only
    // a full check stores true.
    storeBool("receive touches from tuio", state == Qt::Checked);
}

void SettingsWindowNoActions::on_resendTUIOCheckBox_stateChanged(int state)
{
    updateWidgetEnabledStates();
    storeBool("resend tuio touches", state == Qt::Checked);
}

void SettingsWindowNoActions::on_tuioClientPortLineEdit_editingFinished()
{
    storeLineEditNumber(ui->tuioClientPortLineEdit, 1, 65535, "tuio client port");
}

void SettingsWindowNoActions::on_tuioServerHostLineEdit_editingFinished()
{
    // Stored directly as text, since storeLineEditNumber handles only numbers.
    setGesturePreference("tuio server host", HXPrefTypeString, ui->tuioServerHostLineEdit->text());
    emit settingsChanged();
}

void SettingsWindowNoActions::on_tuioServerPortLineEdit_editingFinished()
{
    storeLineEditNumber(ui->tuioServerPortLineEdit, 1, 65535, "tuio server port");
}

// activated is emitted for a choice by the user, not when code sets the index. The list position
// itself is the stored value, and loadControls hands it back when filling the box.
void SettingsWindowNoActions::on_tuioDisplayComboBox_activated(int index)
{
    setGesturePreference("tuio display", HXPrefTypeInt, index);
    emit settingsChanged();
}

void SettingsWindowNoActions::on_menuIconVisibleCheckBox_toggled(bool checked)
{
    storeBool("menu icon visible", checked);
}

void SettingsWindowNoActions::on_pressureCalibrationButton_clicked()
{
    // loadControls fills this combo box only while a device supports pressure.
    calibratePressureOfSelectedDevice(ui->pressureCalibrationComboBox);
}

// clicked, unlike toggled, is not emitted by setChecked(), so this slot answers to the user alone.
void SettingsWindowNoActions::on_postGesturesConcurrentlyCheckBox_clicked(bool checked)
{
    storeBool("post gestures concurrently", checked);
}

void SettingsWindowNoActions::on_allowGestureSwitchingCheckBox_clicked(bool checked)
{
    storeBool("allowSwitchingGesturesForSameFingers", checked);
}

} // namespace vorngestures
