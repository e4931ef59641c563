// The preferences window's global controls that show one gesture setting each: one table of
// object name, widget kind, setting, how a change is stored and what follows it in the window.

#include "vorn-gestures/app/settingswindowactions.h"

#include "vorn-gestures/app/preferencefields.h"
#include "vorn-gestures/services/gesturepreferences.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QDebug>
#include <QGroupBox>
#include <QLineEdit>
#include <QSpinBox>

namespace vorngestures {

namespace {
// The top of the number fields without a bound of their own, so a number past it cannot come
// back as -1.
const quint32 kLargestInt = 2147483647u;
}

using Window = SettingsWindowActions;

// The table is built on the first call and lives until the program ends. bindGlobalControls()
// keeps pointers to its rows in boundControls and captures references to them in its connections,
// so it has to stay one shared constant object; rows of a temporary copy would leave those
// dangling.
const std::vector<Window::GlobalControl>& SettingsWindowActions::globalControls()
{
    // The two numbers that end a Number row are the lowest and highest value it accepts, read by
    // storeText(); the other kinds leave them out. The function pointer before them names what has
    // to be refreshed after a change, or is null. OwnSlot rows are filled in like the others, but
    // their changes are stored by the on_... slots.
    static const std::vector<GlobalControl> all = {
        // Taps and presses.
        {"pressTimeLineEdit", Number, "press time", Stored, nullptr, 0, kLargestInt},
        {"pressGestureVisualFeedbackCheckBox", Check, "gesture press visual feedback", Stored, nullptr},
        {"doubleTapCategoryGroupBox", Check, "double tap enabled", OwnSlot, nullptr},
        {"doubleTapTimeLineEdit", Number, "double tap time", Stored, nullptr, 20, kLargestInt},
        {"twoFingerDoubleTapCategoryGroupBox", Check, "two finger double tap enabled", Stored, nullptr},
        {"twoFingerDoubleTapTimeLineEdit", Number, "two finger double tap time", Stored, nullptr, 20, kLargestInt},
        {"threeFingerDoubleTapCategoryGroupBox", Check, "three finger double tap enabled", Stored, nullptr},
        {"threeFingerDoubleTapTimeLineEdit", Number, "three finger double tap time", Stored, nullptr, 20, kLargestInt},
        {"forcePressCategoryGroupBox", Check, "enable force press", Stored, nullptr},
        {"forceDragCategoryGroupBox", Check, "enable force drag", Stored, nullptr},
        // Each spin box keeps its partner below or above it, in its own slot.
        {"forcePressActivationPressureSpinBox", Percent, "force press activation pressure", OwnSlot, nullptr},
        {"forcePressDeactivationPressureSpinBox", Percent, "force press deactivation pressure", OwnSlot, nullptr},
        {"forceDragActivationPressureSpinBox", Percent, "force drag activation pressure", OwnSlot, nullptr},
        {"forceDragDeactivationPressureSpinBox", Percent, "force drag deactivation pressure", OwnSlot, nullptr},
        // Drags and swipes.
        {"useTwoFingerSwipesCheckbox", Check, "use two finger swipes", Stored,
         &Window::updateTwoFingerSwipesVisibility},
        {"useThreeFingerSwipesCheckbox", Check, "use three finger swipes", Stored,
         &Window::updateThreeFingerSwipesVisibility},
        {"useFourFingerSwipesCheckbox", Check, "use four finger swipes", Stored,
         &Window::updateFourFingerSwipesVisibility},
        {"enableOneFingerEdgeSwipeCheckBox", Check, "enable one finger swiping from screen edge", Stored,
         &Window::updateEdgeSwipeWidgetsEnabled},
        {"enableTwoFingerEdgeSwipeCheckBox", Check, "enable swiping from screen edge", Stored,
         &Window::updateEdgeSwipeWidgetsEnabled},
        {"dragPixelThresholdLineEdit", Number, "drag pixel threshold", Stored, nullptr, 0, kLargestInt},
        // Pinch and rotate.
        {"rotateSeparateCheckBox", Check, "rotate left right separate", Stored,
         &Window::updateRotateSeparateVisibility},
        {"pinchAndSpreadCheckBox", Check, "pinch spread separate", Stored, &Window::updatePinchAndSpreadVisibility},
        {"squeezeAndSplayCheckBox", Check, "squeeze splay separate", Stored, &Window::updateSqueezeAndSplayVisibility},
        {"fourFingerSqueezeAndSplayCheckBox", Check, "four finger squeeze splay separate", Stored,
         &Window::updateSqueezeAndSplayVisibility},
        {"threeFingerSqueezeAndSplayCheckBox", Check, "three finger squeeze splay separate", Stored,
         &Window::updateSqueezeAndSplayVisibility},
        {"squeezeSplaySensitivitySlider", Slider, "squeeze splay sensitivity", Stored, nullptr},
        // Other settings.
        {"receiveFromTUIOCheckBox", Check, "receive touches from tuio", Stored, &Window::updateTUIOWidgetsEnabled},
        {"tuioClientPortLineEdit", Number, "tuio client port", Stored, nullptr, 1, 65535},
        {"resendTUIOCheckBox", Check, "resend tuio touches", Stored, &Window::updateTUIOWidgetsEnabled},
        {"tuioServerHostLineEdit", Text, "tuio server host", Stored, nullptr},
        {"tuioServerPortLineEdit", Number, "tuio server port", Stored, nullptr, 1, 65535},
        {"iosSimulatorModeCheckBox", Check, "pass touches to ios simulator", Stored, nullptr},
        {"tabletCheckBox", Check, "touches simulate tablet", Stored, nullptr},
        {"hideCursorCheckBox", Check, "hide cursor during touches", Stored, nullptr},
        {"autoDisplayOnScreenKeyboardCheckBox", Check, "auto toggle keyboard", Stored,
         &Window::updateOnScreenKeyboardChoices},
        {"onlyDisplayKeyboardForSecureCheckBox", Check, "only toggle keyboard for secure", Stored, nullptr},
        {"menuIconVisibleCheckBox", Check, "menu icon visible", Stored, nullptr},
        {"gestureSensitivitySlider", Slider, "gesture detection sensitivity", Stored, nullptr},
        {"jitterCorrectionSlider", Slider, "jitterSmoothing", Stored, nullptr},
        {"resetMouseCursorCheckBox", Check, "reset mouse position", Stored, nullptr},
        {"allowGestureSwitchingCheckBox", Check, "allowSwitchingGesturesForSameFingers", Stored, nullptr},
        {"postGesturesConcurrentlyCheckBox", Check, "post gestures concurrently", Stored, nullptr},
    };
    return all;
}

// Finds each row's widget in the form and connects it to the function that stores its kind. It has
// to run once, when the form's widgets exist and before showGlobalControls(): a second run would
// append the rows again and connect the widgets twice, so one click would be stored and announced
// twice.
void SettingsWindowActions::bindGlobalControls()
{
    for (const GlobalControl& control : globalControls()) {
        auto* widget = findChild<QWidget*>(QLatin1String(control.objectName));
        // A row without its widget is reported and left out of boundControls, so
        // showGlobalControls() gets no null widget from here.
        if (!widget) {
            qWarning("Warning: the preferences form has no control named %s", control.objectName);
            continue;
        }
        boundControls.append({&control, widget});
        // The row is in boundControls already, so it still gets its value shown; connecting it
        // here too would store each change twice.
        if (control.store == OwnSlot)
            continue;
        switch (control.kind) {
        case Check:
            // A QGroupBox is no QAbstractButton, so it needs a cast of its own. Both use
            // clicked(), which setChecked() does not emit, so filling in the window stores
            // nothing.
            if (auto* group = qobject_cast<QGroupBox*>(widget))
                connect(group, &QGroupBox::clicked, this,
                        [this, &control](bool checked) { storeCheck(control, checked); });
            else if (auto* button = qobject_cast<QAbstractButton*>(widget))
                connect(button, &QAbstractButton::clicked, this,
                        [this, &control](bool checked) { storeCheck(control, checked); });
            break;
        case Number:
        case Text:
            // editingFinished() comes with Return or on leaving the field, not with each key or
            // with setText(), so a half-typed number is not judged against its bounds.
            if (auto* edit = qobject_cast<QLineEdit*>(widget))
                connect(edit, &QLineEdit::editingFinished, this, [this, &control, edit] { storeText(control, edit); });
            break;
        case Slider:
            // valueChanged() also comes when showGlobalControls() moves the slider, hence a
            // handler that first compares with the stored value.
            if (auto* slider = qobject_cast<QAbstractSlider*>(widget))
                connect(slider, &QAbstractSlider::valueChanged, this,
                        [this, &control](int value) { storeSliderIfChanged(control.setting, value); });
            break;
        // Nothing is connected for this kind, so a Percent row has to be OwnSlot and have a slot
        // of its own, or its changes would be lost.
        case Percent:
            break;
        }
    }
}

// Copies the stored settings into the bound widgets. The table's follow functions do not run from
// here, since setChecked() emits no clicked(); widgets that depend on a check box have to be
// brought in step separately.
void SettingsWindowActions::showGlobalControls()
{
    // qAsConst() keeps the range loop from detaching a shared Qt container.
    for (const BoundControl& bound : qAsConst(boundControls)) {
        const char* setting = bound.control->setting;
        QWidget* widget = bound.widget;
        switch (bound.control->kind) {
        case Check:
            if (auto* group = qobject_cast<QGroupBox*>(widget))
                group->setChecked(boolPreference(setting));
            else if (auto* button = qobject_cast<QAbstractButton*>(widget))
                button->setChecked(boolPreference(setting));
            break;
        case Number:
            if (auto* edit = qobject_cast<QLineEdit*>(widget))
                edit->setText(QString::number(intPreference(setting)));
            break;
        case Text:
            if (auto* edit = qobject_cast<QLineEdit*>(widget))
                edit->setText(getGesturePreference(setting, HXPrefTypeString).toString());
            break;
        case Slider:
            // A slider that moves here emits valueChanged(); storeSliderIfChanged() then finds the
            // same number stored and stops.
            if (auto* slider = qobject_cast<QAbstractSlider*>(widget))
                slider->setValue(intPreference(setting));
            break;
        case Percent:
            // The spin box's own slot runs when its value changes here, and returns at once
            // because percentOf() already gives that number.
            if (auto* spin = qobject_cast<QSpinBox*>(widget))
                spin->setValue(percentOf(setting));
            break;
        }
    }
}

void SettingsWindowActions::storeCheck(const GlobalControl& control, bool checked)
{
    // Stored before the follow function and the signal, so whichever of them reads the setting
    // finds the new value.
    setGesturePreference(control.setting, HXPrefTypeBool, checked);
    if (control.follow)
        (this->*control.follow)();
    emit settingsChanged();
}

void SettingsWindowActions::storeText(const GlobalControl& control, QLineEdit* edit)
{
    // Text is stored as typed, even when empty, as it has no bounds to meet.
    if (control.kind == Text) {
        setGesturePreference(control.setting, HXPrefTypeString, edit->text());
        emit settingsChanged();
        return;
    }
    // This call announces settingsChanged() itself, so no emit follows. With a port field's bounds
    // of 1 and 65535, 70000 is refused and the setting's default is stored.
    setGesturePreferenceFromLineEdit(edit, control.lowest, control.highest, control.setting);
}

} // namespace vorngestures
