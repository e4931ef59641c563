// The handlers of the preferences window's global gesture settings: each writes its setting at
// once, keeps the widgets that follow it in step and announces settingsChanged().

#include "vorn-gestures/app/settingswindowactions.h"

#include "ui_settingswindowactions.h"

#include "vorn-gestures/app/preferencefields.h"
#include "vorn-gestures/app/pressurecalibrationdialog.h"
#include "vorn-gestures/services/accessibilityelements.h"
#include "vorn-gestures/services/applists.h"
#include "vorn-gestures/services/gesturedata.h"
#include "vorn-gestures/services/gesturepreferences.h"
#include "appkit/kit/dialogrunner.h"

#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>

#include <cmath>

namespace vorngestures {

namespace {

// A modal notice with a "Don't show this message again" box that remembers its answer.
void showMessageWithDontShowAgain(QMessageBox::Icon icon, const QString& title, const QString& text,
                                  const QString& informativeText, const char* preference)
{
    if (getGesturePreference(preference, HXPrefTypeBool).toBool())
        return;
    QMessageBox box(icon, title, text, QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.setInformativeText(informativeText);
    auto* dontShow = new QCheckBox(SettingsWindowActions::tr("Don't show this message again"), &box);
    box.setCheckBox(dontShow);
    vornkit::DialogRunner::instance().exec(box);
    if (dontShow->isChecked())
        setGesturePreference(preference, HXPrefTypeBool, true);
}

} // namespace

void SettingsWindowActions::storeBool(const char* name, bool value)
{
    setGesturePreference(name, HXPrefTypeBool, value);
    emit settingsChanged();
}

// Anything that is no number within the bounds stores the setting's default; the field keeps
// what was typed. The largest int is the top of the fields without a bound of their own, so a
// number past it cannot come back as -1.
void SettingsWindowActions::setGesturePreferenceFromLineEdit(QLineEdit* edit, quint32 lowest, quint32 highest,
                                                             const char* name)
{
    bool ok = false;
    quint32 number = edit->text().toUInt(&ok, 10);
    if (!ok || number < lowest || number > highest)
        number = quint32(defaultGesturePreference(name).toInt());
    setGesturePreference(name, HXPrefTypeInt, int(number));
    emit settingsChanged();
}

void SettingsWindowActions::storeSliderIfChanged(const char* name, int value)
{
    if (getGesturePreference(name, HXPrefTypeInt).toInt() == value)
        return;
    setGesturePreference(name, HXPrefTypeInt, value);
    emit settingsChanged();
}

void SettingsWindowActions::pairActivation(int value, const char* name, QSpinBox* deactivation, const char* deactivationName)
{
    if (percentOf(name) == value)
        return;
    setGesturePreference(name, HXPrefTypeFixed, value / 100.0);
    if (deactivation->value() >= value) {
        deactivation->setValue(value - 1);
        setGesturePreference(deactivationName, HXPrefTypeFixed, (value - 1) / 100.0);
    }
    emit settingsChanged();
}

void SettingsWindowActions::pairDeactivation(int value, const char* name, QSpinBox* activation, const char* activationName)
{
    if (percentOf(name) == value)
        return;
    setGesturePreference(name, HXPrefTypeFixed, value / 100.0);
    if (value >= activation->value()) {
        activation->setValue(value + 1);
        setGesturePreference(activationName, HXPrefTypeFixed, (value + 1) / 100.0);
    }
    emit settingsChanged();
}

const quint32 kLargestInt = 2147483647u;

void SettingsWindowActions::on_rotateSeparateCheckBox_clicked(bool checked)
{
    updateRotateSeparateVisibility();
    storeBool("rotate left right separate", checked);
}

void SettingsWindowActions::on_pinchAndSpreadCheckBox_clicked(bool checked)
{
    updatePinchAndSpreadVisibility();
    storeBool("pinch spread separate", checked);
}

void SettingsWindowActions::on_squeezeAndSplayCheckBox_clicked(bool checked)
{
    updateSqueezeAndSplayVisibility();
    storeBool("squeeze splay separate", checked);
}

void SettingsWindowActions::on_fourFingerSqueezeAndSplayCheckBox_clicked(bool checked)
{
    updateSqueezeAndSplayVisibility();
    storeBool("four finger squeeze splay separate", checked);
}

void SettingsWindowActions::on_threeFingerSqueezeAndSplayCheckBox_clicked(bool checked)
{
    updateSqueezeAndSplayVisibility();
    storeBool("three finger squeeze splay separate", checked);
}

void SettingsWindowActions::on_receiveFromTUIOCheckBox_clicked(bool checked)
{
    updateTUIOWidgetsEnabled();
    storeBool("receive touches from tuio", checked);
}

void SettingsWindowActions::on_resendTUIOCheckBox_clicked(bool checked)
{
    updateTUIOWidgetsEnabled();
    storeBool("resend tuio touches", checked);
}

void SettingsWindowActions::on_pressTimeLineEdit_editingFinished()
{
    setGesturePreferenceFromLineEdit(ui->pressTimeLineEdit, 0, kLargestInt, "press time");
}

void SettingsWindowActions::on_tuioClientPortLineEdit_editingFinished()
{
    setGesturePreferenceFromLineEdit(ui->tuioClientPortLineEdit, 1, 65535, "tuio client port");
}

void SettingsWindowActions::on_tuioServerHostLineEdit_editingFinished()
{
    setGesturePreference("tuio server host", HXPrefTypeString, ui->tuioServerHostLineEdit->text());
    emit settingsChanged();
}

void SettingsWindowActions::on_tuioServerPortLineEdit_editingFinished()
{
    setGesturePreferenceFromLineEdit(ui->tuioServerPortLineEdit, 1, 65535, "tuio server port");
}

void SettingsWindowActions::on_iosSimulatorModeCheckBox_clicked(bool checked)
{
    storeBool("pass touches to ios simulator", checked);
}

void SettingsWindowActions::on_tabletCheckBox_clicked(bool checked)
{
    storeBool("touches simulate tablet", checked);
}

void SettingsWindowActions::on_hideCursorCheckBox_clicked(bool checked)
{
    storeBool("hide cursor during touches", checked);
}

void SettingsWindowActions::on_tuioDisplayComboBox_activated(int index)
{
    setGesturePreference("tuio display", HXPrefTypeInt, index);
    emit settingsChanged();
}

void SettingsWindowActions::on_doubleTapTimeLineEdit_editingFinished()
{
    setGesturePreferenceFromLineEdit(ui->doubleTapTimeLineEdit, 20, kLargestInt, "double tap time");
}

void SettingsWindowActions::on_twoFingerDoubleTapTimeLineEdit_editingFinished()
{
    setGesturePreferenceFromLineEdit(ui->twoFingerDoubleTapTimeLineEdit, 20, kLargestInt, "two finger double tap time");
}

void SettingsWindowActions::on_threeFingerDoubleTapTimeLineEdit_editingFinished()
{
    setGesturePreferenceFromLineEdit(ui->threeFingerDoubleTapTimeLineEdit, 20, kLargestInt, "three finger double tap time");
}

void SettingsWindowActions::on_doubleTapCategoryGroupBox_clicked(bool checked)
{
    storeBool("double tap enabled", checked);
    if (!checked)
        return;
    showMessageWithDontShowAgain(
        QMessageBox::Information, tr("VORN Gestures"), tr("Enabling Double Tap will cause all Tap gestures to be delayed"),
        tr("When Double Tap gestures are enabled, the effect of all Tap gestures will be briefly withheld so that VORN "
           "Gestures can detect whether a single Tap or Double Tap is being performed.\n\nIf you want single Tap "
           "gestures to perform a click and for tapping twice to perform a double click, then it is not necessary and "
           "most likely undesirable to enable Double Tap. When Tap is assigned the action \"Click\" it will perform a "
           "double click when two Taps are performed quickly."),
        "dontShowDoubleTapWarning");
}

void SettingsWindowActions::on_twoFingerDoubleTapCategoryGroupBox_clicked(bool checked)
{
    storeBool("two finger double tap enabled", checked);
}

void SettingsWindowActions::on_threeFingerDoubleTapCategoryGroupBox_clicked(bool checked)
{
    storeBool("three finger double tap enabled", checked);
}

void SettingsWindowActions::on_useTwoFingerSwipesCheckbox_clicked(bool checked)
{
    updateTwoFingerSwipesVisibility();
    storeBool("use two finger swipes", checked);
}

void SettingsWindowActions::on_useThreeFingerSwipesCheckbox_clicked(bool checked)
{
    updateThreeFingerSwipesVisibility();
    storeBool("use three finger swipes", checked);
}

void SettingsWindowActions::on_useFourFingerSwipesCheckbox_clicked(bool checked)
{
    updateFourFingerSwipesVisibility();
    storeBool("use four finger swipes", checked);
}

void SettingsWindowActions::on_autoDisplayOnScreenKeyboardCheckBox_clicked(bool checked)
{
    updateOnScreenKeyboardChoices();
    storeBool("auto toggle keyboard", checked);
}

void SettingsWindowActions::on_onlyDisplayKeyboardForSecureCheckBox_clicked(bool checked)
{
    storeBool("only toggle keyboard for secure", checked);
}

void SettingsWindowActions::on_enableAccessibilityPushButton_clicked()
{
    requestAccessibilityPermission();
}

void SettingsWindowActions::on_menuIconVisibleCheckBox_clicked(bool checked)
{
    storeBool("menu icon visible", checked);
}

void SettingsWindowActions::on_enableTwoFingerEdgeSwipeCheckBox_clicked(bool checked)
{
    setGesturePreference("enable swiping from screen edge", HXPrefTypeBool, checked);
    updateEdgeSwipeWidgetsEnabled();
    emit settingsChanged();
}

void SettingsWindowActions::on_enableOneFingerEdgeSwipeCheckBox_clicked(bool checked)
{
    setGesturePreference("enable one finger swiping from screen edge", HXPrefTypeBool, checked);
    updateEdgeSwipeWidgetsEnabled();
    emit settingsChanged();
}

void SettingsWindowActions::on_dragPixelThresholdLineEdit_editingFinished()
{
    setGesturePreferenceFromLineEdit(ui->dragPixelThresholdLineEdit, 0, kLargestInt, "drag pixel threshold");
}

void SettingsWindowActions::on_gestureSensitivitySlider_valueChanged(int value)
{
    storeSliderIfChanged("gesture detection sensitivity", value);
}

void SettingsWindowActions::on_jitterCorrectionSlider_valueChanged(int value)
{
    storeSliderIfChanged("jitterSmoothing", value);
}

void SettingsWindowActions::on_pressGestureVisualFeedbackCheckBox_clicked(bool checked)
{
    storeBool("gesture press visual feedback", checked);
}

void SettingsWindowActions::on_squeezeSplaySensitivitySlider_valueChanged(int value)
{
    storeSliderIfChanged("squeeze splay sensitivity", value);
}

void SettingsWindowActions::on_forcePressActivationPressureSpinBox_valueChanged(int value)
{
    pairActivation(value, "force press activation pressure", ui->forcePressDeactivationPressureSpinBox,
                   "force press deactivation pressure");
}

void SettingsWindowActions::on_forcePressDeactivationPressureSpinBox_valueChanged(int value)
{
    pairDeactivation(value, "force press deactivation pressure", ui->forcePressActivationPressureSpinBox,
                     "force press activation pressure");
}

void SettingsWindowActions::on_forceDragActivationPressureSpinBox_valueChanged(int value)
{
    pairActivation(value, "force drag activation pressure", ui->forceDragDeactivationPressureSpinBox,
                   "force drag deactivation pressure");
}

void SettingsWindowActions::on_forceDragDeactivationPressureSpinBox_valueChanged(int value)
{
    pairDeactivation(value, "force drag deactivation pressure", ui->forceDragActivationPressureSpinBox,
                     "force drag activation pressure");
}

void SettingsWindowActions::on_onScreenKeyboardButtonGroup_buttonClicked(QAbstractButton* button)
{
    if (button == ui->useKeyboardViewerRadioButton)
        setOnScreenKeyboardType(0);
    else if (button == ui->useKeyUpRadioButton)
        setOnScreenKeyboardType(1);
    else if (button == ui->useAccessibilityKeyboardRadioButton)
        setOnScreenKeyboardType(2);
    emit settingsChanged();
}

void SettingsWindowActions::on_forcePressCategoryGroupBox_clicked(bool checked)
{
    storeBool("enable force press", checked);
}

void SettingsWindowActions::on_forceDragCategoryGroupBox_clicked(bool checked)
{
    storeBool("enable force drag", checked);
}

void SettingsWindowActions::on_resetMouseCursorCheckBox_clicked(bool checked)
{
    storeBool("reset mouse position", checked);
}

void SettingsWindowActions::on_pressureCalibrationButton_clicked()
{
    calibratePressureOfSelectedDevice(ui->pressureCalibrationComboBox);
}

void SettingsWindowActions::on_postGesturesConcurrentlyCheckBox_clicked(bool checked)
{
    storeBool("post gestures concurrently", checked);
}

void SettingsWindowActions::on_allowGestureSwitchingCheckBox_clicked(bool checked)
{
    storeBool("allowSwitchingGesturesForSameFingers", checked);
}

} // namespace vorngestures
