#include "vorn-gestures/app/settingswindowactions.h"

#include "ui_settingswindowactions.h"

#include "platform/pathmapper.h"
#include "vorn-gestures/app/preferencefields.h"
#include "vorn-gestures/app/pressurecalibrationdialog.h"
#include "vorn-gestures/app/systemactionchoices.h"
#include "vorn-gestures/app/widgethelpers.h"
#include "vorn-gestures/app/windowwidthfitter.h"
#include "vorn-gestures/input/devicetable.h"
#include "vorn-gestures/input/helpviewer.h"
#include "vorn-gestures/output/screenzoom.h"
#include "vorn-gestures/services/accessibilityelements.h"
#include "vorn-gestures/services/applists.h"
#include "vorn-gestures/services/gesturedata.h"
#include "vorn-gestures/services/gesturepreferences.h"
#include "vorn-gestures/services/onscreenkeyboards.h"
#include "vorn-gestures/services/systemhelpers.h"
#include "appkit/kit/applicationchooser.h"
#include "appkit/kit/dialogrunner.h"
#include "platform/desktopentries.h"
#include "platform/pathmapper.h"
#include "vorn-gestures/shell/shellcursor.h"

#include <QCloseEvent>
#include <QDebug>
#include <QFileDialog>
#include <QFileInfo>
#include <QIntValidator>
#include <QScreen>
#include <QTimer>

#include <cmath>

// The option forms and gesture pictures live in this static library's own resources.
static void initPreferencesResources()
{
    Q_INIT_RESOURCE(preferencesforms);
}

namespace vorngestures {

int SettingsWindowActions::theCheckIntervalMs = 2000;

namespace {

// The form's width, which suits its texts in the fonts it was laid out with.
const int kFormWidth = 580;

const char kRequiresAccessibility[] = "(Requires Accessibility)";
const char kRequiresAccessibilitySuffix[] = " (Requires Accessibility)";
// "tuio display" numbers the display list holds entries for: a stored number outside them is
// ignored, so a huge one cannot fill the list without end.

// The suffix goes on once and comes off whole.
QString markedText(const QString& text, bool available)
{
    const bool marked = text.endsWith(QLatin1String(kRequiresAccessibility));
    if (available && marked)
        return QString(text).remove(QLatin1String(kRequiresAccessibilitySuffix));
    if (!available && !marked)
        return text + QLatin1String(kRequiresAccessibilitySuffix);
    return text;
}

const char* helpTopicOfTab(int index)
{
    static const char* const topics[] = {"TPhelp.htm", "DShelp.htm", "PRhelp.htm", "OtherHelp.htm"};
    return topics[qBound(0, index, 3)];
}

} // namespace

SettingsWindowActions::SettingsWindowActions(QWidget* parent)
    : SettingsWindow(parent)
    , ui(new Ui::SettingsWindowActions)
{
    initPreferencesResources();
    ui->setupUi(this);
    bindGlobalControls();
    setWindowFlags(windowFlags() & ~Qt::WindowFullscreenButtonHint);
    setWindowTitle(localizedTitleForKey(QStringLiteral("settings")));
    installScrollFilters(this);
    for (int k = 0; k < ui->tabWidget->count(); ++k)
        ui->tabWidget->setTabText(k, ui->tabWidget->tabText(k).replace(QLatin1Char('^'), QLatin1Char('\n')));
    ui->tabWidget->setCurrentIndex(0);
    // The action boxes give up their widest entries (the list still shows them whole); each shows
    // its current one whole.
    for (QComboBox* box : findChildren<QComboBox*>()) {
        if (box->sizeAdjustPolicy() == QComboBox::AdjustToMinimumContentsLengthWithIcon)
            box->setMinimumContentsLength(18);
    }
    widthFitter = new WindowWidthFitter(this, kFormWidth);
    widthFitter->hold(true);

    auto* ports = new QIntValidator(1, 65535, this);
    ui->tuioClientPortLineEdit->setValidator(ports);
    ui->tuioServerPortLineEdit->setValidator(ports);
    ui->pressTimeLineEdit->setValidator(new QIntValidator(0, 2147483647, this));
    ui->dragPixelThresholdLineEdit->setValidator(new QIntValidator(0, 9999, this));

    // Linux has no iOS Simulator: the switch would change nothing here (its stored value stays).
    ui->iosSimulatorModeCheckBox->hide();
    gestureComboBoxes = findGestureComboBoxes(this);
    fillGestureComboBoxes();
    // The desktop is found while the window is built: its answer enables what it does.
    SystemActions::instance().whenKnown(this, [this] {
        for (QComboBox* box : gestureComboBoxes)
            markSystemActionChoices(box);
    });
    refreshSettings();
    loadAllOptionPanels();
    updateAccessibilityDependentWidgets();
    updateScreenZoomAndPanWidgets();
    accessibilityWasEnabled = isAccessibilityEnabled();
    screenPanWasPossible = canPerformScreenPanning();
    screenZoomWasPossible = canPerformScreenZoom();
    widthFitter->hold(false);
    widthFitter->fit();

    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &SettingsWindowActions::checkSystemDependentSettings);
    timer->start(theCheckIntervalMs);
}

SettingsWindowActions::~SettingsWindowActions() = default;

void SettingsWindowActions::closeEvent(QCloseEvent* event)
{
    emit closing();
    event->accept();
}

void SettingsWindowActions::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && ShellCursor::instance().isCursorHidden()) {
        qDebug("Cursor: showing due to the settings window becoming active");
        ShellCursor::instance().showCursor();
    }
    SettingsWindow::changeEvent(event);
}

// ---- refresh ----

void SettingsWindowActions::refreshSettings()
{
    selectStoredGestureActions();

    showGlobalControls();

    const bool pressure = anyDeviceSupportsPressure();
    ui->forcePressCategoryGroupBox->setVisible(pressure);
    ui->forcePressSeparator->setVisible(pressure);
    ui->forceDragCategoryGroupBox->setVisible(pressure);
    ui->forceDragSeparator->setVisible(pressure);
    setWidgetsVisibleByName(QStringLiteral("useTouchPressureGroup"), pressure);
    const bool calibration = anyDeviceSupportsPressure();
    ui->pressureGroupBox->setVisible(calibration);
    if (calibration)
        fillPressureDeviceComboBox(ui->pressureCalibrationComboBox);

    fillTuioDisplayComboBox(ui->tuioDisplayComboBox, intPreference("tuio display"));

    const bool multitouchDisabled = boolPreference("disable multitouch gestures");

    const OnScreenKeyboardType keyboard = onScreenKeyboardType();
    for (const auto& [type, button] : keyboardChoices()) {
        if (type == keyboard)
            button->setChecked(true);
    }

    applyDependentWidgetRules();
    setVisibilityOfMultitouchWidgets(!multitouchDisabled);

    if (!listsConnected) {
        listsConnected = true;
        connect(ui->paintingAppsListWidget, &QListWidget::itemSelectionChanged, this,
                &SettingsWindowActions::updatePaintingAppRemoveButtonEnabled);
        connect(ui->webBrowsersListWidget, &QListWidget::itemSelectionChanged, this,
                &SettingsWindowActions::updateWebBrowsersRemoveButtonEnabled);
    }
    refreshPaintingAppsList();
    refreshWebBrowsersList();
}

// ---- system-dependent settings ----

void SettingsWindowActions::checkSystemDependentSettings()
{
    const bool accessibility = isAccessibilityEnabled();
    if (accessibility != accessibilityWasEnabled) {
        accessibilityWasEnabled = accessibility;
        updateAccessibilityDependentWidgets();
    }
    const bool pan = canPerformScreenPanning();
    const bool zoom = canPerformScreenZoom();
    if (pan != screenPanWasPossible || zoom != screenZoomWasPossible) {
        screenPanWasPossible = pan;
        screenZoomWasPossible = zoom;
        updateScreenZoomAndPanWidgets();
    }
    updateOnScreenKeyboardChoices();
}

void SettingsWindowActions::updateAccessibilityDependentWidgets()
{
    const bool trusted = isAccessibilityEnabled();
    for (QComboBox* box : gestureComboBoxes) {
        for (int k = 0; k < box->count(); ++k) {
            const QString action = box->itemData(k).toString();
            if (!actionRequiresAccessibility(action))
                continue;
            const QString text = box->itemText(k);
            const bool marked = text.endsWith(QLatin1String(kRequiresAccessibility));
            if (trusted && marked) {
                box->setItemText(k, actionDisplayName(action));
                setComboBoxItemEnabled(box, k, true);
            } else if (!trusted && !marked) {
                box->setItemText(k, actionDisplayName(action) + QLatin1String(kRequiresAccessibilitySuffix));
                setComboBoxItemEnabled(box, k, false);
            }
        }
    }
    ui->iosSimulatorModeCheckBox->setEnabled(trusted);
    ui->iosSimulatorModeCheckBox->setText(markedText(ui->iosSimulatorModeCheckBox->text(), trusted));
    ui->onScreenKeyboardGroupBox->setEnabled(trusted);
    ui->onScreenKeyboardGroupBox->setTitle(markedText(ui->onScreenKeyboardGroupBox->title(), trusted));
    if (getOSXMinorVersionNumber() >= 14) {
        ui->hideCursorCheckBox->setEnabled(trusted);
        ui->hideCursorCheckBox->setText(markedText(ui->hideCursorCheckBox->text(), trusted));
    }
    setWidgetsVisibleByName(QStringLiteral("clickNearestRequiresAccessibilityLabel"), !trusted);
    setWidgetsVisibleByName(QStringLiteral("focusWindowUnderGestureRequiresAccessibilityLabel"), !trusted);
    for (const char* name : {"clickNearestElementCheckBox", "clickNearestLabel1", "clickNearestLabel2",
                             "clickPixelsLineEditParent", "clickNearestRequiresAccessibilityLabel",
                             "focusWindowUnderGestureCheckBox", "focusWindowUnderGestureRequiresAccessibilityLabel"})
        setWidgetsEnabledByName(QLatin1String(name), trusted);
    ui->enableAccessibilityPushButton->setVisible(!trusted);
    // An entry's new text changes no layout by itself.
    widthFitter->fit();
}

void SettingsWindowActions::updateScreenZoomAndPanWidgets()
{
    const bool pan = canPerformScreenPanning();
    const bool zoom = canPerformScreenZoom();
    for (const char* name : {"gestureZoomScreenSpeedSlider", "zoomScreenLabel", "zoomScreenLabel_fast",
                             "zoomScreenLabel_slow"})
        setWidgetsEnabledByName(QLatin1String(name), zoom);
    setWidgetsVisibleByName(QStringLiteral("zoomScreenWarningLabel"), !zoom);
    for (const char* name : {"gesturePanSpeedSlider", "panScreenLabel", "panScreenLabel_fast", "panScreenLabel_normal",
                             "panScreenLabel_slow", "gestureMomentumCheckbox"})
        setWidgetsEnabledByName(QLatin1String(name), pan);
    setWidgetsVisibleByName(QStringLiteral("panScreenWarningLabel"), !pan);
}

std::array<std::pair<OnScreenKeyboardType, QAbstractButton*>, 3> SettingsWindowActions::keyboardChoices() const
{
    return {{{OnScreenKeyboardViewer, ui->useKeyboardViewerRadioButton},
             {OnScreenKeyboardKeyUp, ui->useKeyUpRadioButton},
             {OnScreenKeyboardAccessibility, ui->useAccessibilityKeyboardRadioButton}}};
}

// An exclusive group keeps its checked button; the group lets go of it for a moment.
void SettingsWindowActions::uncheckKeyboardChoice(QAbstractButton* button)
{
    if (!button->isChecked())
        return;
    ui->onScreenKeyboardButtonGroup->setExclusive(false);
    button->setChecked(false);
    ui->onScreenKeyboardButtonGroup->setExclusive(true);
}

void SettingsWindowActions::updateOnScreenKeyboardChoices()
{
    ui->onlyDisplayKeyboardForSecureCheckBox->setEnabled(ui->autoDisplayOnScreenKeyboardCheckBox->isChecked());
    // KeyUp is a macOS program: offered only where it is found, not as a choice that never works.
    ui->useKeyUpRadioButton->setVisible(isKeyUpInstalled());
    if (isKeyUpInstalled()) {
        ui->useKeyUpRadioButton->setEnabled(true);
    } else {
        ui->useKeyUpRadioButton->setEnabled(false);
        uncheckKeyboardChoice(ui->useKeyUpRadioButton);
        if (onScreenKeyboardType() == OnScreenKeyboardKeyUp)
            setOnScreenKeyboardType(OnScreenKeyboardViewer);
    }
    if (getOSXMinorVersionNumber() <= 12) {
        ui->useAccessibilityKeyboardRadioButton->setEnabled(false);
        uncheckKeyboardChoice(ui->useAccessibilityKeyboardRadioButton);
        if (onScreenKeyboardType() == OnScreenKeyboardAccessibility)
            setOnScreenKeyboardType(OnScreenKeyboardViewer);
    } else {
        ui->useAccessibilityKeyboardRadioButton->setEnabled(true);
    }
}

void SettingsWindowActions::setVisibilityOfMultitouchWidgets(bool visible)
{
    for (QWidget* widget : ui->centralWidget->findChildren<QWidget*>()) {
        const QVariant marked = widget->property("multitouchWidget");
        if (marked.isValid() && marked.toBool())
            widget->setVisible(visible);
    }
    ui->tabWidget->setTabEnabled(2, visible);
    if (visible) {
        updateTwoFingerSwipesVisibility();
        updateThreeFingerSwipesVisibility();
        updateFourFingerSwipesVisibility();
        updateEdgeSwipeWidgetsEnabled();
    }
}

void SettingsWindowActions::setWidgetsVisibleByName(const QString& name, bool visible)
{
    for (QWidget* widget : ui->centralWidget->findChildren<QWidget*>(name))
        widget->setVisible(visible);
}

void SettingsWindowActions::setWidgetsEnabledByName(const QString& name, bool enabled)
{
    for (QWidget* widget : ui->centralWidget->findChildren<QWidget*>(name))
        widget->setEnabled(enabled);
}

// ---- dependent rules ----

namespace {

void switchGroups(const QAbstractButton* box, QWidget* combined, QWidget* separate)
{
    combined->setVisible(!box->isChecked());
    separate->setVisible(box->isChecked());
}

} // namespace

void SettingsWindowActions::applyDependentWidgetRules()
{
    updateRotateSeparateVisibility();
    updatePinchAndSpreadVisibility();
    updateSqueezeAndSplayVisibility();
    updateTUIOWidgetsEnabled();
    updateTwoFingerSwipesVisibility();
    updateThreeFingerSwipesVisibility();
    updateFourFingerSwipesVisibility();
    updateEdgeSwipeWidgetsEnabled();
    updateOnScreenKeyboardChoices();
    updateHelpButton();
}

void SettingsWindowActions::updateRotateSeparateVisibility()
{
    switchGroups(ui->rotateSeparateCheckBox, ui->rotateCombinedGroupBox, ui->rotateSeparateGroupBox);
}

void SettingsWindowActions::updatePinchAndSpreadVisibility()
{
    switchGroups(ui->pinchAndSpreadCheckBox, ui->pinchAndSpreadCategoryGroupBox, ui->pinchOrSpreadGroupBox);
}

void SettingsWindowActions::updateSqueezeAndSplayVisibility()
{
    switchGroups(ui->squeezeAndSplayCheckBox, ui->squeezeAndSplayCategoryGroupBox, ui->squeezeOrSplayGroupBox);
    switchGroups(ui->fourFingerSqueezeAndSplayCheckBox, ui->fourFingerSqueezeAndSplayCategoryGroupBox,
                 ui->fourFingerSqueezeOrSplayGroupBox);
    switchGroups(ui->threeFingerSqueezeAndSplayCheckBox, ui->threeFingerSqueezeAndSplayCategoryGroupBox,
                 ui->threeFingerSqueezeOrSplayGroupBox);
}

void SettingsWindowActions::updateTwoFingerSwipesVisibility()
{
    switchGroups(ui->useTwoFingerSwipesCheckbox, ui->twoFingerDragCategoryGroupBox, ui->twoFingerSwipeCategoryGroupBox);
}

void SettingsWindowActions::updateThreeFingerSwipesVisibility()
{
    switchGroups(ui->useThreeFingerSwipesCheckbox, ui->threeFingerDragCategoryGroupBox,
                 ui->threeFingerSwipeCategoryGroupBox);
}

void SettingsWindowActions::updateFourFingerSwipesVisibility()
{
    switchGroups(ui->useFourFingerSwipesCheckbox, ui->fourFingerDragCategoryGroupBox,
                 ui->fourFingerSwipeCategoryGroupBox);
}

void SettingsWindowActions::updateEdgeSwipeWidgetsEnabled()
{
    ui->oneFingerEdgeSwipeCategoryGroupBox->setEnabled(ui->enableOneFingerEdgeSwipeCheckBox->isChecked());
    ui->twoFingerEdgeSwipeCategoryGroupBox->setEnabled(ui->enableTwoFingerEdgeSwipeCheckBox->isChecked());
}

void SettingsWindowActions::updateTUIOWidgetsEnabled()
{
    const bool receive = ui->receiveFromTUIOCheckBox->isChecked();
    const bool resend = ui->resendTUIOCheckBox->isChecked();
    ui->tuioClientPortLineEdit->setEnabled(receive);
    ui->receiveFromTUIOPortLabel->setEnabled(receive);
    for (QWidget* widget : {static_cast<QWidget*>(ui->tuioServerHostLabel), static_cast<QWidget*>(ui->tuioServerHostLineEdit),
                            static_cast<QWidget*>(ui->tuioServerPortLabel), static_cast<QWidget*>(ui->tuioServerPortLineEdit)})
        widget->setEnabled(resend);
    ui->tuioDisplayComboBox->setEnabled(receive);
}

// ---- application lists and help ----

void SettingsWindowActions::refreshAppList(QListWidget* list, const char* name)
{
    list->clear();
    for (const auto& entry : sortedAppList(name)) {
        auto* item = new QListWidgetItem(entry.first);
        item->setData(Qt::UserRole, entry.second);
        list->addItem(item);
    }
}

void SettingsWindowActions::refreshPaintingAppsList()
{
    refreshAppList(ui->paintingAppsListWidget, "painting apps");
    updatePaintingAppRemoveButtonEnabled();
}

void SettingsWindowActions::refreshWebBrowsersList()
{
    refreshAppList(ui->webBrowsersListWidget, "web browsers");
    updateWebBrowsersRemoveButtonEnabled();
}

void SettingsWindowActions::updatePaintingAppRemoveButtonEnabled()
{
    ui->paintingAppsRemoveButton->setEnabled(!ui->paintingAppsListWidget->selectedItems().isEmpty());
}

void SettingsWindowActions::updateWebBrowsersRemoveButtonEnabled()
{
    ui->webBrowsersRemoveButton->setEnabled(!ui->webBrowsersListWidget->selectedItems().isEmpty());
}

void SettingsWindowActions::addApplications(const char* name)
{
    DesktopEntries& installed = DesktopEntries::instance();
    vornkit::ApplicationChooser chooser(installed.applications(), tr("Select one or more applications"), this);
    QStringList ids;
    if (vornkit::DialogRunner::instance().exec(chooser) == QDialog::Accepted)
        ids = vornkit::DialogRunner::instance().selectedApplications(chooser);

    // Keyed by the desktop-file id: the identity the front application is matched by.
    QMap<QString, QString> applications = getAppListPreference(name);
    for (const QString& id : ids) {
        DesktopEntry entry;
        if (!installed.find(id, &entry))
            continue;
        applications.insert(id, entry.name.remove(QLatin1Char('/')));
    }
    setAppListPreference(name, applications);
}

void SettingsWindowActions::removeApplications(QListWidget* list, const char* name)
{
    QMap<QString, QString> applications = getAppListPreference(name);
    for (const QListWidgetItem* item : list->selectedItems())
        applications.remove(item->data(Qt::UserRole).toString());
    setAppListPreference(name, applications);
}

void SettingsWindowActions::on_paintingAppsAddButton_clicked()
{
    addApplications("painting apps");
    refreshPaintingAppsList();
    emit settingsChanged();
}

void SettingsWindowActions::on_paintingAppsRemoveButton_clicked()
{
    removeApplications(ui->paintingAppsListWidget, "painting apps");
    refreshPaintingAppsList();
    emit settingsChanged();
}

void SettingsWindowActions::on_webBrowsersAddButton_clicked()
{
    addApplications("web browsers");
    refreshWebBrowsersList();
    emit settingsChanged();
}

void SettingsWindowActions::on_webBrowsersRemoveButton_clicked()
{
    removeApplications(ui->webBrowsersListWidget, "web browsers");
    refreshWebBrowsersList();
    emit settingsChanged();
}

void SettingsWindowActions::on_tabWidget_currentChanged(int)
{
    updateHelpButton();
}

void SettingsWindowActions::updateHelpButton()
{
    const QFileInfo file(PathMapper::map(helpFilePath(QLatin1String(helpTopicOfTab(ui->tabWidget->currentIndex())))));
    ui->helpButton->setVisible(file.exists() && file.isFile());
}

void SettingsWindowActions::on_helpButton_clicked()
{
    showHelpTopic(QLatin1String(helpTopicOfTab(ui->tabWidget->currentIndex())));
}

} // namespace vorngestures
