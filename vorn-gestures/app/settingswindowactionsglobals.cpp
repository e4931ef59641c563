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
    // Once the answer is remembered, the function returns before any box is built; nothing here
    // clears it again.
    if (getGesturePreference(preference, HXPrefTypeBool).toBool())
        return;
    QMessageBox box(icon, title, text, QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.setInformativeText(informativeText);
    // The check box belongs to the message box on the stack and goes with it, so its state has to
    // be read after exec() and before this function ends.
    auto* dontShow = new QCheckBox(SettingsWindowActions::tr("Don't show this message again"), &box);
    box.setCheckBox(dontShow);
    vornkit::DialogRunner::instance().exec(box);
    // Only a tick is written. Left unticked, the preference stays as it was and the notice comes
    // back next time.
    if (dontShow->isChecked())
        setGesturePreference(preference, HXPrefTypeBool, true);
}

} // namespace

// Writes without comparing, so it suits slots that run on a click and not those that also run when
// a widget is filled in.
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
    // An empty field, letters, a minus sign or a number too big for 32 bits all leave ok false.
    quint32 number = edit->text().toUInt(&ok, 10);
    // For a field with the lowest value 20, "15" parses but is refused and the default is stored,
    // while "20" is kept.
    if (!ok || number < lowest || number > highest)
        number = quint32(defaultGesturePreference(name).toInt());
    setGesturePreference(name, HXPrefTypeInt, int(number));
    emit settingsChanged();
}

// Sliders report their value on each move, whether by the user or by setValue(). The comparison
// keeps showing a stored value from being written back and announced as a change.
void SettingsWindowActions::storeSliderIfChanged(const char* name, int value)
{
    if (getGesturePreference(name, HXPrefTypeInt).toInt() == value)
        return;
    setGesturePreference(name, HXPrefTypeInt, value);
    emit settingsChanged();
}

// Keeps deactivation at least one percent below activation. If activation drops to 30 while
// deactivation is 40, deactivation moves to 29 and 0.29 is stored for it. Equal values count as
// too close, so 30 and 30 also become 30 and 29.
void SettingsWindowActions::pairActivation(int value, const char* name, QSpinBox* deactivation, const char* deactivationName)
{
    // Stops the call that comes from showing the stored value, and the echo when
    // pairDeactivation() has already settled this box.
    if (percentOf(name) == value)
        return;
    // The setting is a fraction, so 35 becomes 0.35; dividing by the integer 100 would give 0.
    setGesturePreference(name, HXPrefTypeFixed, value / 100.0);
    if (deactivation->value() >= value) {
        // This runs the partner's own slot at once. It sees the new activation value in this spin
        // box, finds the pair in order and moves nothing back, so the two do not chase each other.
        deactivation->setValue(value - 1);
        setGesturePreference(deactivationName, HXPrefTypeFixed, (value - 1) / 100.0);
    }
    emit settingsChanged();
}

// The mirror of pairActivation(): here the activation box gives way upwards. With activation at
// 30, raising deactivation to 35 moves activation to 36 and stores 0.36.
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

void SettingsWindowActions::on_tuioDisplayComboBox_activated(int index)
{
    // The entry's position is what gets stored, so reordering the box's entries would change the
    // meaning of a saved setting. activated() comes only from the user, so no comparison is
    // needed.
    setGesturePreference("tuio display", HXPrefTypeInt, index);
    emit settingsChanged();
}

void SettingsWindowActions::on_doubleTapCategoryGroupBox_clicked(bool checked)
{
    // Stored before the modal notice opens, so the choice already holds while the notice waits for
    // an answer.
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

void SettingsWindowActions::on_enableAccessibilityPushButton_clicked()
{
    requestAccessibilityPermission();
}

// Qt connects these slots by name, as on_, the object name and the signal. Renaming a spin box in
// the form without its slot would cut the connection with no error from the compiler.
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

// Force drag has settings and boxes of its own, so moving this pair leaves the force press pair
// alone.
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
    // The clicked button is matched by pointer against the known choices; a button that is not
    // among them changes no keyboard type.
    for (const auto& [type, choice] : keyboardChoices()) {
        if (button == choice)
            setOnScreenKeyboardType(type);
    }
    emit settingsChanged();
}

void SettingsWindowActions::on_pressureCalibrationButton_clicked()
{
    calibratePressureOfSelectedDevice(ui->pressureCalibrationComboBox);
}

} // namespace vorngestures
