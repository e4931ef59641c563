#pragma once

#include "vorn-gestures/app/settingswindow.h"

#include <memory>

class QLineEdit;
class QSpinBox;
namespace Ui {
class SettingsWindowNoActions;
}

namespace vorngestures {

// The preferences window of the "API only" mode: the app's global gesture settings without any
// per-gesture action. Every control writes its gesture preference when the user changes it and
// announces settingsChanged(); refreshSettings reloads the controls without writing anything.
class SettingsWindowNoActions : public SettingsWindow
{
    Q_OBJECT
public:
    // Fields without a maximum of their own take what a stored int can hold.
    static constexpr quint32 kNoMaximum = 2147483647u;

    explicit SettingsWindowNoActions(QWidget* parent = nullptr);
    ~SettingsWindowNoActions() override;

    Ui::SettingsWindowNoActions* form() const { return ui.get(); }

public slots:
    void refreshSettings() override;

    void on_gestureSensitivitySlider_valueChanged(int value);
    void on_jitterCorrectionSlider_valueChanged(int value);
    void on_doubleTapTimeLineEdit_editingFinished();
    void on_twoFingerDoubleTapTimeLineEdit_editingFinished();
    void on_threeFingerDoubleTapTimeLineEdit_editingFinished();
    void on_doubleTapEnabledCheckBox_toggled(bool checked);
    void on_twoFingerDoubleTapEnabledCheckBox_toggled(bool checked);
    void on_threeFingerDoubleTapEnabledCheckBox_toggled(bool checked);
    void on_pressTimeLineEdit_editingFinished();
    void on_dragPixelThresholdLineEdit_editingFinished();
    void on_forcePressActivationPressureSpinBox_valueChanged(int value);
    void on_forcePressDeactivationPressureSpinBox_valueChanged(int value);
    void on_forceDragActivationPressureSpinBox_valueChanged(int value);
    void on_forceDragDeactivationPressureSpinBox_valueChanged(int value);
    void on_forcePressEnabledCheckBox_toggled(bool enabled);
    void on_forceDragEnabledCheckBox_toggled(bool enabled);
    void on_receiveFromTUIOCheckBox_stateChanged(int state);
    void on_resendTUIOCheckBox_stateChanged(int state);
    void on_tuioClientPortLineEdit_editingFinished();
    void on_tuioServerHostLineEdit_editingFinished();
    void on_tuioServerPortLineEdit_editingFinished();
    void on_tuioDisplayComboBox_activated(int index);
    void on_menuIconVisibleCheckBox_toggled(bool checked);
    void on_pressureCalibrationButton_clicked();
    void on_postGesturesConcurrentlyCheckBox_clicked(bool checked);
    void on_allowGestureSwitchingCheckBox_clicked(bool checked);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void fitWidthToContents();
    void loadControls();
    void updateWidgetEnabledStates();
    void storeLineEditNumber(QLineEdit* edit, quint32 minimum, quint32 maximum, const char* name);
    void storeBool(const char* name, bool value);
    void storePressure(const char* name, int percent);
    // The activation box must stay above its deactivation box.
    void pairActivation(int value, QSpinBox* deactivation, const char* deactivationName);
    void pairDeactivation(int value, QSpinBox* activation, const char* activationName);

    std::unique_ptr<Ui::SettingsWindowNoActions> ui;
};

} // namespace vorngestures
