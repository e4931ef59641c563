#pragma once

#include "vorn-gestures/app/settingswindow.h"

#include "vorn-gestures/shell/shellpreferences.h"

#include <QList>
#include <QMap>
#include <QString>

#include <array>
#include <memory>
#include <utility>
#include <vector>

class QAbstractButton;
class QComboBox;
class QGroupBox;
class QLayout;
class QLineEdit;
class QListWidget;
class QSpinBox;
class QPushButton;
namespace Ui {
class SettingsWindowActions;
}

namespace vorngestures {

class WindowWidthFitter;

// The full preferences window: for every gesture its action and that action's option panel,
// built at run time from the app's option forms, and every global gesture setting. Each control
// writes its preference at once and announces settingsChanged(); refreshSettings shows what is
// stored and writes nothing of its own (but for an on-screen keyboard that went away).
class SettingsWindowActions : public SettingsWindow
{
    Q_OBJECT
public:
    // How often the trust, zoom and keyboard states are looked at again.
    static int theCheckIntervalMs;

    explicit SettingsWindowActions(QWidget* parent = nullptr);
    ~SettingsWindowActions() override;

    Ui::SettingsWindowActions* form() const { return ui.get(); }
    const QList<QComboBox*>& gestureComboBoxList() const { return gestureComboBoxes; }

    static QList<QComboBox*> findGestureComboBoxes(QObject* root);
    static QString gestureNameForComboBox(const QComboBox* box);
    static QGroupBox* findMatchingGroupBoxFromComboBox(const QComboBox* box);
    // The option form of an action on a gesture, under ":/forms/actions/"; false when it has none.
    static bool actionFormResourcePath(const QString& action, const QString& gesture, QString& path);
    static int clickUsingOptionToComboBoxIndex(const QString& option);
    static QString clickUsingComboBoxIndexToOption(int index);

    void setWidgetsVisibleByName(const QString& name, bool visible);
    void setWidgetsEnabledByName(const QString& name, bool enabled);

public slots:
    void refreshSettings() override;

private slots:
    void checkSystemDependentSettings();
    void gestureComboBoxIndexChanged(const QString&);

    void on_tuioDisplayComboBox_activated(int index);
    void on_tabWidget_currentChanged(int index);
    void on_doubleTapCategoryGroupBox_clicked(bool checked);
    void on_enableAccessibilityPushButton_clicked();
    void on_helpButton_clicked();
    void on_forcePressActivationPressureSpinBox_valueChanged(int value);
    void on_forcePressDeactivationPressureSpinBox_valueChanged(int value);
    void on_forceDragActivationPressureSpinBox_valueChanged(int value);
    void on_forceDragDeactivationPressureSpinBox_valueChanged(int value);
    void on_onScreenKeyboardButtonGroup_buttonClicked(QAbstractButton* button);

    void clickUsingComboBoxIndexChanged(const QString& gestureType);
    void tappingFingerButtonPressed(const QString& gestureType);
    void whichFingerToUseChosen(const QString& gestureType);
    void gestureSpeedSliderChanged(const QString& gestureType);
    void setKeystrokeButtonClicked(const QString& gestureType);
    void openFileSelectButtonClicked(const QString& gestureType);
    void reverseWithReverseGestureToggled(const QString& gestureType);
    void clickNearestCheckBoxToggled(const QString& gestureType);
    void clickNearestRadiusEdited(const QString& gestureType);
    void clickLengthLineEditChanged(const QString& gestureType);
    void momentumCheckBoxToggled(const QString& gestureType);
    void gestureZoomScreenSpeedSliderChanged(const QString& gestureType);
    void gesturePanSpeedSliderChanged(const QString& gestureType);
    void affectItemUnderGestureButtonChanged(const QString& gestureType);
    void affectItemUnderCursorButtonChanged(const QString& gestureType);
    void repositionCursorCheckBoxToggled(const QString& gestureType);
    void scrollDirectionNaturalCheckBoxToggled(const QString& gestureType);
    void useTouchPressureCheckBoxToggled(const QString& gestureType);
    void useTouchPressureForceClickValueChanged(const QString& gestureType);
    void focusWindowUnderGestureCheckBoxToggled(const QString& gestureType);
    void includeMovementBeforeDetectionCheckBoxToggled(const QString& gestureType);

    void on_pressureCalibrationButton_clicked();
    void setVisibilityOfMultitouchWidgets(bool visible);
    void on_paintingAppsAddButton_clicked();
    void on_paintingAppsRemoveButton_clicked();
    void updatePaintingAppRemoveButtonEnabled();
    void on_webBrowsersAddButton_clicked();
    void on_webBrowsersRemoveButton_clicked();
    void refreshWebBrowsersList();
    void updateWebBrowsersRemoveButtonEnabled();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // A global control shows one gesture setting: a check box or group box, a number or text
    // field, a slider, or a spin box in percent.
    enum ControlKind { Check, Number, Text, Slider, Percent };
    // A change is stored by the table's handler, or by the control's own named slot.
    enum ControlStore { Stored, OwnSlot };
    struct GlobalControl
    {
        const char* objectName;
        ControlKind kind;
        const char* setting;
        ControlStore store;
        // What follows a stored change in the window; may be null.
        void (SettingsWindowActions::*follow)();
        // A number field's accepted range; anything else stores the setting's default.
        quint32 lowest = 0;
        quint32 highest = 0;
    };
    struct BoundControl
    {
        const GlobalControl* control;
        QWidget* widget;
    };
    static const std::vector<GlobalControl>& globalControls();
    // Finds each control of the table and connects the ones the table stores.
    void bindGlobalControls();
    void showGlobalControls();
    void storeCheck(const GlobalControl& control, bool checked);
    void storeText(const GlobalControl& control, QLineEdit* edit);
    // The on-screen keyboard choices and the button of each.
    std::array<std::pair<OnScreenKeyboardType, QAbstractButton*>, 3> keyboardChoices() const;

    // Selection and panels.
    void fillGestureComboBoxes();
    void selectStoredGestureActions();
    void loadAllOptionPanels();
    void reloadOptionPanelForComboBox(QComboBox* box);
    void loadActionOptionPanel(const QString& gesture, QComboBox* box, QGroupBox* group);
    void wireActionOptionPanel(QWidget* panel, const QString& gesture);
    // The option controls of a panel: one table, and the controls that depend on each other.
    enum PanelShow : int;
    struct PanelControl;
    static const std::vector<PanelControl>& panelControls();
    // The "finger to use" option of each finger button.
    static const QMap<QString, QString>& fingerChoices();
    void wirePanelControls(QWidget* panel, const QString& gesture);
    void wirePanelControl(QWidget* widget, const PanelControl& control, const QString& gesture);
    void wireDependentPanelControls(QWidget* panel, const QString& gesture);
    static void showSmaller(QLineEdit* edit, int pointsLess, const QString& text);
    void wireSwipeDisableCheckBox(QWidget* panel);
    void connectWithGestureMapping(QWidget* widget, const QString& gesture, const char* signal, const char* slot);
    template <class T>
    T* mappedWidget(const QString& gesture) const;
    void storeSliderOption(const QString& gesture, const char* option);
    void storeLineEditOption(const QString& gesture, const char* option);
    void storeCheckOption(const QString& gesture, const char* option, bool invert = false);

    // System-dependent state.
    void updateAccessibilityDependentWidgets();
    void updateScreenZoomAndPanWidgets();
    void updateOnScreenKeyboardChoices();
    void uncheckKeyboardChoice(QAbstractButton* button);

    // Dependent rules.
    void applyDependentWidgetRules();
    void updateRotateSeparateVisibility();
    void updatePinchAndSpreadVisibility();
    void updateSqueezeAndSplayVisibility();
    void updateTwoFingerSwipesVisibility();
    void updateThreeFingerSwipesVisibility();
    void updateFourFingerSwipesVisibility();
    void updateEdgeSwipeWidgetsEnabled();
    void updateTUIOWidgetsEnabled();

    // Lists and help.
    void refreshPaintingAppsList();
    void refreshAppList(QListWidget* list, const char* name);
    void addApplications(const char* name);
    void removeApplications(QListWidget* list, const char* name);
    void updateHelpButton();

    // Global handlers.
    void storeBool(const char* name, bool value);
    void setGesturePreferenceFromLineEdit(QLineEdit* edit, quint32 lowest, quint32 highest, const char* name);
    void storeSliderIfChanged(const char* name, int value);
    void pairActivation(int value, const char* name, QSpinBox* deactivation, const char* deactivationName);
    void pairDeactivation(int value, const char* name, QSpinBox* activation, const char* activationName);

    std::unique_ptr<Ui::SettingsWindowActions> ui;
    bool accessibilityWasEnabled = false;
    bool screenZoomWasPossible = false;
    bool screenPanWasPossible = false;
    QList<QComboBox*> gestureComboBoxes;
    QList<BoundControl> boundControls;
    bool listsConnected = false;
    WindowWidthFitter* widthFitter = nullptr;
};

} // namespace vorngestures
