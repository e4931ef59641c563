// The gesture rows of the preferences window: their action boxes, the option panel of each chosen
// action (a built-in form loaded at run time and wired by object name) and the panel handlers.

#include "vorn-gestures/app/settingswindowactions.h"

#include "ui_settingswindowactions.h"

#include "vorn-gestures/app/keystrokefilter.h"
#include "vorn-gestures/app/systemactionchoices.h"
#include "vorn-gestures/app/widgethelpers.h"
#include "vorn-gestures/app/windowwidthfitter.h"
#include "vorn-gestures/input/devicetable.h"
#include "vorn-gestures/services/gesturedata.h"
#include "vorn-gestures/services/gesturepreferences.h"
#include "vorn-gestures/services/keystroketext.h"
#include "appkit/kit/openfiledialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QFile>
#include <QGroupBox>
#include <QIntValidator>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalMapper>
#include <QSlider>
#include <QSpinBox>
#include <QUiLoader>

#include <cmath>

namespace vorngestures {

namespace {

// The ":/" makes this a path into the resources built into the program. File names are appended
// directly, so the closing slash has to stay.
const char kFormFolder[] = ":/forms/actions/";
const int kPanelMaximumWidth = 275;

// Turns a display name into the form used in object names: "Two Finger Tap" becomes
// "TwoFingerTap".
QString withoutBlanks(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
}

// Empties a layout that must not be null, together with the widgets in it. They are deleted at
// once and not later, so by the time a new panel is loaded the old one's object names can no
// longer be found.
void clearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        // An item does not own its widget, so the widget is deleted on its own. An inner layout is
        // itself the item: it is emptied first and then goes with the delete below.
        if (QWidget* widget = item->widget())
            delete widget;
        else if (QLayout* inner = item->layout())
            clearLayout(inner);
        delete item;
    }
}

void warnImproperType(const QObject* child)
{
    qDebug().noquote() << QStringLiteral("Warning: object named '%1' in dynamically loaded ui file of improper type")
                              .arg(child->objectName());
}

} // namespace

// ---- gesture rows ----

QList<QComboBox*> SettingsWindowActions::findGestureComboBoxes(QObject* root)
{
    // At least one character has to stand before "ComboBox". The name alone is not enough: a box
    // counts only if the rest of its name also leads to a gesture, which keeps the window's other
    // combo boxes out.
    static const QRegularExpression pattern(QStringLiteral("[a-zA-Z0-9_]+ComboBox$"));
    QList<QComboBox*> boxes;
    for (QComboBox* box : root->findChildren<QComboBox*>()) {
        if (pattern.match(box->objectName()).hasMatch() && !gestureNameForComboBox(box).isEmpty())
            boxes.append(box);
    }
    return boxes;
}

// Finds the gesture from the object name alone. A box called threeFingerTapComboBox would match a
// gesture displayed as "Three Finger Tap", as blanks and case are ignored. Changing a display name
// or an object name therefore breaks the link, and the box then gets an empty result, which
// callers treat as no gesture.
QString SettingsWindowActions::gestureNameForComboBox(const QComboBox* box)
{
    QString stem = box->objectName();
    if (stem.isEmpty())
        return QString();
    stem.remove(QStringLiteral("ComboBox"), Qt::CaseInsensitive);
    for (const QString& gesture : gestureNames()) {
        if (withoutBlanks(gestureDisplayName(gesture)).compare(stem, Qt::CaseInsensitive) == 0)
            return gesture;
    }
    return QString();
}

// Swaps the ending of the name, so threeFingerTapComboBox leads to threeFingerTapGroupBox. The
// search starts at the box's parent, so the group has to lie somewhere below that same parent.
// Null is returned when there is no match, and the caller has to check for it.
QGroupBox* SettingsWindowActions::findMatchingGroupBoxFromComboBox(const QComboBox* box)
{
    const QString name = QString(box->objectName()).replace(QStringLiteral("ComboBox"), QStringLiteral("GroupBox"),
                                                           Qt::CaseInsensitive);
    QWidget* parent = box->parentWidget();
    if (!parent) {
        qDebug("ERROR: got null parent in findMatchingGroupBoxFromComboBox");
        return nullptr;
    }
    QGroupBox* group = parent->findChild<QGroupBox*>(name);
    if (!group)
        qDebug() << "ERROR: couldn't find matching group box for this combo box: " << box;
    return group;
}

// Fills each gesture's box with its actions and then connects it. It is meant to run once: on a
// second run the boxes would be connected already, so clearing and refilling them would reach the
// handler, and each would end up connected twice.
void SettingsWindowActions::fillGestureComboBoxes()
{
    for (QComboBox* box : gestureComboBoxes) {
        const QString gesture = gestureNameForComboBox(box);
        if (gesture.isEmpty())
            continue;
        box->clear();
        for (const QString& entry : actionMenuItems(gesture)) {
            // "---" in the list of actions stands for a separator line, placed after the entries
            // added so far.
            if (entry == QLatin1String("---")) {
                box->insertSeparator(box->count());
                continue;
            }
            const QString display = actionDisplayName(entry);
            if (display.isEmpty()) {
                qDebug().noquote() << "Warning: gesture type" << gesture << "has a non-existent action in its action list.";
                continue;
            }
            // The user sees the display name, while the action's own name goes into the entry's
            // user data. That data is what gets compared and stored, so the display text can
            // change without touching saved settings.
            box->addItem(display, entry);
        }
        markSystemActionChoices(box);
        // Connected only now, because adding the first entry to an empty box selects it and emits
        // this signal; the handler would then store that first action over the user's choice.
        connect(box, SIGNAL(currentIndexChanged(const QString&)), this, SLOT(gestureComboBoxIndexChanged(const QString&)));
    }
}

// Selecting an entry runs gestureComboBoxIndexChanged(), which loads the panel and finds the
// action already stored. A box whose stored action is already the current entry emits nothing, so
// its panel has to come from loadAllOptionPanels().
void SettingsWindowActions::selectStoredGestureActions()
{
    for (QComboBox* box : gestureComboBoxes) {
        const QString gesture = gestureNameForComboBox(box);
        if (gesture.isEmpty())
            continue;
        // A stored action that is not in the list gives -1. The box then keeps its present entry
        // and the stored action is left alone.
        const int index = box->findData(getGestureActionPreference(gesture), Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index >= 0)
            box->setCurrentIndex(index);
    }
}

// Serves all the gesture boxes, so sender() tells which one changed; called directly, it finds no
// sender and does nothing. The text argument is ignored because the action is read from the
// entry's data.
void SettingsWindowActions::gestureComboBoxIndexChanged(const QString&)
{
    auto* box = qobject_cast<QComboBox*>(sender());
    if (!box)
        return;
    reloadOptionPanelForComboBox(box);
    // The box shows its new entry whole, panel or no panel.
    widthFitter->fit();
    // Empty when the box has no current entry or the entry carries no data. Returning here keeps
    // an empty action from being stored.
    const QString action = box->currentData(Qt::UserRole).toString();
    if (action.isEmpty()) {
        qDebug() << "Warning: Somehow combo box " << box << " was set to an unknown gesture action!";
        return;
    }
    const QString gesture = gestureNameForComboBox(box);
    // The signal also comes when a stored action is merely being selected. Without this test,
    // opening the window would announce changes nobody made.
    if (getGestureActionPreference(gesture) != action) {
        setGestureActionPreference(gesture, action);
        emit settingsChanged();
    }
}

// ---- option panels ----

void SettingsWindowActions::loadAllOptionPanels()
{
    // Loads a panel for each box whatever its entry, including those that were already at the
    // right entry and so gave no signal.
    for (QComboBox* listed : gestureComboBoxes) {
        if (auto* box = findChild<QComboBox*>(listed->objectName()))
            reloadOptionPanelForComboBox(box);
    }
}

// Does nothing unless the box leads to both a gesture and a group box, since the loader below uses
// both without checking them.
void SettingsWindowActions::reloadOptionPanelForComboBox(QComboBox* box)
{
    const QString gesture = gestureNameForComboBox(box);
    QGroupBox* group = findMatchingGroupBoxFromComboBox(box);
    if (group && !gesture.isEmpty())
        loadActionOptionPanel(gesture, box, group);
}

bool SettingsWindowActions::actionFormResourcePath(const QString& action, const QString& gesture, QString& path)
{
    // Takes the gesture first and the action second, the reverse of this function's own order.
    // Both are strings, so the compiler would not notice a swap. For an action without a form the
    // result is false and path stays untouched.
    const QString file = actionFormFileName(gesture, action);
    if (file.isEmpty())
        return false;
    path = QLatin1String(kFormFolder) + file;
    return true;
}

// Replaces the option panel in the group with the one for the box's current action. The group must
// already have a layout, as it is used here without a check.
void SettingsWindowActions::loadActionOptionPanel(const QString& gesture, QComboBox* box, QGroupBox* group)
{
    const QString action = box->currentData(Qt::UserRole).toString();
    // Cleared first, so that no two panels of one gesture exist together. The old panel takes its
    // signal mappers and validators with it, as they are children of its widgets.
    clearLayout(group->layout());
    QString path;
    if (!actionFormResourcePath(action, gesture, path)) {
        // An action without options hides the whole group, so no empty frame is left behind.
        group->hide();
        return;
    }
    QUiLoader loader;
    QFile file(path);
    file.open(QFile::ReadOnly);
    QWidget* panel = loader.load(&file, this);
    if (!panel) {
        qDebug().noquote() << "Warning: failed to load ui file for gesture and action combination.  Gesture type:"
                           << gesture << ", Action:" << action;
        return;
    }
    file.close();
    // The panel was loaded as a child of the window; adding it to the layout hands it to the
    // group. From then on clearLayout() is what deletes it.
    group->layout()->addWidget(panel);
    // Wider than this only where this desktop's fonts need it (the window's fitter sees to it).
    panel->setMaximumWidth(kPanelMaximumWidth);
    group->show();
    // Done last, when the panel is complete and in its place in the window.
    wireActionOptionPanel(panel, gesture);
}

void SettingsWindowActions::connectWithGestureMapping(QWidget* widget, const QString& gesture, const char* signal,
                                                      const char* slot)
{
    // One mapper for each connection turns the widget's signal into a call that carries the
    // gesture's name; the signal's own arguments are dropped, since map() takes none. As a child
    // of the widget, the mapper is deleted with it when a panel is replaced.
    auto* mapper = new QSignalMapper(widget);
    // mappedWidget() uses this mapping backwards, from the gesture's name to the widget. Sharing
    // one mapper among several widgets of a gesture would make that ambiguous.
    mapper->setMapping(widget, gesture);
    connect(widget, signal, mapper, SLOT(map()));
    connect(mapper, SIGNAL(mapped(const QString&)), this, slot);
}

// Gives the box's index for a stored option, 1 for "click using right button". An unknown option
// gives -1, which leaves the combo box with nothing selected.
int SettingsWindowActions::clickUsingOptionToComboBoxIndex(const QString& option)
{
    // The order has to agree with clickUsingComboBoxIndexToOption() and with the entries in the
    // form; otherwise a choice would be shown as one button and stored as another.
    static const char* const options[] = {"click using left button", "click using right button",
                                          "click using middle button"};
    for (int k = 0; k < 3; ++k) {
        if (option == QLatin1String(options[k]))
            return k;
    }
    qDebug("Warning: passed in invalid option to clickUsingOptionToComboBoxIndex()");
    return -1;
}

QString SettingsWindowActions::clickUsingComboBoxIndexToOption(int index)
{
    switch (index) {
    case 0:
        return QStringLiteral("click using left button");
    case 1:
        return QStringLiteral("click using right button");
    case 2:
        return QStringLiteral("click using middle button");
    default:
        qDebug("Warning: passed in invalid index from 'click using' combo box to clickUsingComboBoxIndexToOption().");
        return QString();
    }
}

// The order matters: wireDependentPanelControls() reads the "click using" box's index, which
// wirePanelControls() has to set first. The two updates at the end take no panel and come last,
// when the new widgets are in place.
void SettingsWindowActions::wireActionOptionPanel(QWidget* panel, const QString& gesture)
{
    wirePanelControls(panel, gesture);
    wireDependentPanelControls(panel, gesture);
    installScrollFilters(panel);
    updateAccessibilityDependentWidgets();
    updateScreenZoomAndPanWidgets();
}

// How a panel control shows its action option.
enum SettingsWindowActions::PanelShow : int {
    ShowNothing,
    ShowChecked,      // a check box, ticked when the option is set
    ShowValue,        // a slider at the option's value
    ShowNumber,       // a number field with the control's range as its validator
    ShowClickUsing,   // the "click using" box's index
    ShowFingerChoice, // the radio button of the option's finger
    ShowKeystroke,    // the keystroke field, which records the keys typed into it
    ShowFilePath,     // the chosen file's field
};

// An option control of an action's panel: its object name, whether it is a direct child of the
// panel (one of the wrong class is warned about) or anywhere in it (one of the wrong class is
// passed over), the class it must be, the option it shows and how, and the signal that goes to
// its handler with the gesture's name. Each is connected before it shows its option: a handler
// that sees its own option again stores nothing.
struct SettingsWindowActions::PanelControl
{
    const char* objectName;
    // Decides which of the two passes in wirePanelControls() handles the row.
    bool directChild;
    const QMetaObject* type; // null: any widget, and nothing is shown
    // May be null only together with ShowNothing, as wirePanelControl() then returns before
    // reading it.
    const char* option;
    HXPrefType optionType;
    PanelShow show;
    const char* signal; // null: not connected
    // Signal and slot are strings that Qt matches at run time, so a misspelled one compiles and
    // only gives a warning when the panel is wired.
    const char* slot;
    // Read only for ShowNumber.
    int lowest = 0; // a number field's validator
    int highest = 0;
};

// A row that is not a direct child must name a class, because the second pass of
// wirePanelControls() uses the type without a null check.
const std::vector<SettingsWindowActions::PanelControl>& SettingsWindowActions::panelControls()
{
    // Check boxes and radio buttons use clicked() and the combo box activated(), none of which
    // comes from setting the widget in code. The sliders have only valueChanged() to go by, so
    // their handlers compare with the stored value. The file path field has no signal here, since
    // openFileSelectButtonClicked() fills and stores it.
    static const std::vector<PanelControl> all = {
        {"clickUsingComboBox", true, &QComboBox::staticMetaObject, "click using", HXPrefTypeString, ShowClickUsing,
         SIGNAL(activated(int)), SLOT(clickUsingComboBoxIndexChanged(const QString&))},
        {"useTappingFingerButton", true, &QCheckBox::staticMetaObject, "use tapping finger", HXPrefTypeBool,
         ShowChecked, SIGNAL(clicked()), SLOT(tappingFingerButtonPressed(const QString&))},
        {"leftmostFingerButton", true, &QRadioButton::staticMetaObject, "finger to use", HXPrefTypeString,
         ShowFingerChoice, SIGNAL(clicked(bool)), SLOT(whichFingerToUseChosen(const QString&))},
        {"rightmostFingerButton", true, &QRadioButton::staticMetaObject, "finger to use", HXPrefTypeString,
         ShowFingerChoice, SIGNAL(clicked(bool)), SLOT(whichFingerToUseChosen(const QString&))},
        {"centerFingerButton", true, &QRadioButton::staticMetaObject, "finger to use", HXPrefTypeString,
         ShowFingerChoice, SIGNAL(clicked(bool)), SLOT(whichFingerToUseChosen(const QString&))},
        {"gestureSpeedSlider", true, &QSlider::staticMetaObject, "speed", HXPrefTypeInt, ShowValue,
         SIGNAL(valueChanged(int)), SLOT(gestureSpeedSliderChanged(const QString&))},
        {"keystrokeSetButton", true, nullptr, nullptr, HXPrefTypeBool, ShowNothing, SIGNAL(clicked()),
         SLOT(setKeystrokeButtonClicked(const QString&))},
        {"keystrokeLineEdit", true, &QLineEdit::staticMetaObject, "keystroke text", HXPrefTypeString, ShowKeystroke,
         nullptr, nullptr},
        {"openFileSelectButton", true, nullptr, nullptr, HXPrefTypeBool, ShowNothing, SIGNAL(clicked()),
         SLOT(openFileSelectButtonClicked(const QString&))},
        {"openFileLineEdit", true, &QLineEdit::staticMetaObject, "open file path", HXPrefTypeString, ShowFilePath,
         nullptr, nullptr},
        {"overrideSwipeCheckBox", true, &QCheckBox::staticMetaObject, "reverse with reverse gesture", HXPrefTypeBool,
         ShowChecked, SIGNAL(clicked(bool)), SLOT(reverseWithReverseGestureToggled(const QString&))},
        {"clickNearestElementCheckBox", true, &QCheckBox::staticMetaObject, "click nearest", HXPrefTypeBool,
         ShowChecked, SIGNAL(clicked(bool)), SLOT(clickNearestCheckBoxToggled(const QString&))},

        {"clickPixelsLineEdit", false, &QLineEdit::staticMetaObject, "click nearest radius", HXPrefTypeInt, ShowNumber,
         SIGNAL(editingFinished()), SLOT(clickNearestRadiusEdited(const QString&)), 1, 200},
        {"clickLastsLineEdit", false, &QLineEdit::staticMetaObject, "click length", HXPrefTypeInt, ShowNumber,
         SIGNAL(editingFinished()), SLOT(clickLengthLineEditChanged(const QString&)), 1, 9999},
        {"gestureMomentumCheckbox", false, &QCheckBox::staticMetaObject, "momentum", HXPrefTypeBool, ShowChecked,
         SIGNAL(clicked(bool)), SLOT(momentumCheckBoxToggled(const QString&))},
        {"gestureZoomScreenSpeedSlider", false, &QSlider::staticMetaObject, "zoom screen speed", HXPrefTypeInt,
         ShowValue, SIGNAL(valueChanged(int)), SLOT(gestureZoomScreenSpeedSliderChanged(const QString&))},
        {"gesturePanSpeedSlider", false, &QSlider::staticMetaObject, "pan screen speed", HXPrefTypeInt, ShowValue,
         SIGNAL(valueChanged(int)), SLOT(gesturePanSpeedSliderChanged(const QString&))},
        {"repositionMouseCursorCheckBox", false, &QCheckBox::staticMetaObject, "reposition cursor", HXPrefTypeBool,
         ShowChecked, SIGNAL(clicked(bool)), SLOT(repositionCursorCheckBoxToggled(const QString&))},
        {"scrollDirectionNaturalCheckBox", false, &QCheckBox::staticMetaObject, "scroll direction natural",
         HXPrefTypeBool, ShowChecked, SIGNAL(clicked(bool)),
         SLOT(scrollDirectionNaturalCheckBoxToggled(const QString&))},
        {"includeMovementBeforeDetectionCheckBox", false, &QCheckBox::staticMetaObject,
         "include movement before detection", HXPrefTypeBool, ShowChecked, SIGNAL(clicked(bool)),
         SLOT(includeMovementBeforeDetectionCheckBoxToggled(const QString&))},
        {"focusWindowUnderGestureCheckBox", false, &QCheckBox::staticMetaObject, "focus window under gesture",
         HXPrefTypeBool, ShowChecked, SIGNAL(clicked(bool)),
         SLOT(focusWindowUnderGestureCheckBoxToggled(const QString&))},
    };
    return all;
}

// Links each radio button's object name to the option value it stands for. Showing and storing
// both go through this map, so the two cannot drift apart; an unknown name gives an empty string.
const QMap<QString, QString>& SettingsWindowActions::fingerChoices()
{
    static const QMap<QString, QString> choices{{"leftmostFingerButton", "use leftmost finger"},
                                                {"rightmostFingerButton", "use rightmost finger"},
                                                {"centerFingerButton", "use center finger"}};
    return choices;
}

// Connects one control and shows its option. The casts below are unchecked, so the caller must
// have made sure that the widget is of the control's class.
void SettingsWindowActions::wirePanelControl(QWidget* widget, const PanelControl& control, const QString& gesture)
{
    if (control.signal)
        connectWithGestureMapping(widget, gesture, control.signal, control.slot);
    if (control.show == ShowNothing)
        return;
    const QVariant value = getActionOptionPreference(gesture, QLatin1String(control.option), control.optionType);
    switch (control.show) {
    case ShowNothing:
        break;
    case ShowChecked:
        static_cast<QCheckBox*>(widget)->setChecked(value.toBool());
        break;
    case ShowValue:
        static_cast<QSlider*>(widget)->setValue(value.toInt());
        break;
    case ShowNumber: {
        // The validator goes with its line edit, so reloading a panel leaves none behind.
        auto* edit = static_cast<QLineEdit*>(widget);
        // With a validator set, editingFinished() comes only for acceptable input. In a field of 1
        // to 200, typing 0 stores nothing, which is why storeLineEditOption() checks no range of
        // its own.
        edit->setValidator(new QIntValidator(control.lowest, control.highest, edit));
        edit->setText(QString::number(value.toInt()));
        break;
    }
    case ShowClickUsing:
        static_cast<QComboBox*>(widget)->setCurrentIndex(clickUsingOptionToComboBoxIndex(value.toString()));
        break;
    case ShowFingerChoice:
        // Three buttons share this option and each is wired alone, so a button only ever ticks
        // itself. When no button matches, the form's own state stays.
        if (value.toString() == fingerChoices().value(widget->objectName()))
            static_cast<QRadioButton*>(widget)->setChecked(true);
        break;
    case ShowKeystroke:
        widget->installEventFilter(new KeystrokeFilter(static_cast<QLineEdit*>(widget), gesture, this));
        // The field shows a display form of the stored keystroke, so its text is not the option's
        // value.
        showSmaller(static_cast<QLineEdit*>(widget), 2, keystrokeDisplayText(value.toString()));
        break;
    case ShowFilePath:
        showSmaller(static_cast<QLineEdit*>(widget), 3, value.toString());
        break;
    }
}

// Works from the field's present font: 13 points less 2 gives 11. A second call on the same field
// would shrink it again, which does not happen as each load of a panel brings new fields. The font
// has to be sized in points, since pointSizeF() gives -1 for one sized in pixels.
void SettingsWindowActions::showSmaller(QLineEdit* edit, int pointsLess, const QString& text)
{
    QFont font = edit->font();
    font.setPointSizeF(font.pointSizeF() - pointsLess);
    edit->setFont(font);
    edit->setText(text);
}

// Goes through the panel twice: first its direct children, matched against the rows that ask for
// one, then the rest of the rows, searched at any depth.
void SettingsWindowActions::wirePanelControls(QWidget* panel, const QString& gesture)
{
    // Walks a copy of the list, so children added or removed during the wiring cannot upset the
    // loop.
    const QObjectList children = panel->children();
    for (QObject* child : children) {
        // Null for children that are not widgets, such as the panel's layout.
        auto* widget = qobject_cast<QWidget*>(child);
        for (const PanelControl& control : panelControls()) {
            if (!control.directChild || child->objectName() != QLatin1String(control.objectName))
                continue;
            if (!control.type) {
                if (widget)
                    wirePanelControl(widget, control, gesture);
            } else if (widget && widget->metaObject()->inherits(control.type)) {
                wirePanelControl(widget, control, gesture);
            } else {
                // A widget of another class is still connected, but its option is not shown,
                // because the cast in wirePanelControl() would be wrong for it.
                if (widget && control.signal)
                    connectWithGestureMapping(widget, gesture, control.signal, control.slot);
                warnImproperType(child);
            }
        }
    }
    for (const PanelControl& control : panelControls()) {
        if (control.directChild)
            continue;
        for (QWidget* widget : panel->findChildren<QWidget*>(QLatin1String(control.objectName))) {
            // The first widget of the right class is taken and the search ends there, so a second
            // one of the same name stays unconnected.
            if (widget->metaObject()->inherits(control.type)) {
                wirePanelControl(widget, control, gesture);
                break;
            }
        }
    }
}

// Handles the controls whose state depends on another control, on a second option or on the touch
// devices, which a single table row cannot express.
void SettingsWindowActions::wireDependentPanelControls(QWidget* panel, const QString& gesture)
{
    // Holds the gesture by reference, so it must not be kept beyond this function or used in a
    // connection.
    auto option = [&gesture](const char* name, HXPrefType type, const QVariant& fallback = QVariant()) {
        return getActionOptionPreference(gesture, QLatin1String(name), type, fallback);
    };
    // The radius counts only while "click nearest" is on. This sets the first state;
    // clickNearestCheckBoxToggled() keeps it up to date afterwards.
    if (auto* edit = panel->findChild<QLineEdit*>(QStringLiteral("clickPixelsLineEdit")))
        edit->setEnabled(option("click nearest", HXPrefTypeBool).toBool());
    // The two buttons of one choice, shown from one option.
    auto* underGesture = panel->findChild<QRadioButton*>(QStringLiteral("affectItemUnderGestureButton"));
    auto* underCursor = panel->findChild<QRadioButton*>(QStringLiteral("affectItemUnderCursorButton"));
    if (underGesture && underCursor) {
        connectWithGestureMapping(underGesture, gesture, SIGNAL(clicked(bool)),
                                  SLOT(affectItemUnderGestureButtonChanged(const QString&)));
        connectWithGestureMapping(underCursor, gesture, SIGNAL(clicked(bool)),
                                  SLOT(affectItemUnderCursorButtonChanged(const QString&)));
        // One option decides both buttons, so exactly one of them is asked to be ticked. Any
        // number but 0 means the item under the gesture, and true is passed as the fallback.
        const bool reposition = option("reposition cursor", HXPrefTypeInt, true).toInt() != 0;
        underGesture->setChecked(reposition);
        underCursor->setChecked(!reposition);
    }
    // Hidden as a whole when no device reports pressure, whatever the options say.
    auto* pressureGroup = panel->findChild<QWidget*>(QStringLiteral("useTouchPressureGroup"));
    if (pressureGroup)
        pressureGroup->setVisible(anyDeviceSupportsPressure());
    auto* clickUsing = panel->findChild<QComboBox*>(QStringLiteral("clickUsingComboBox"));
    auto* pressureCheck = panel->findChild<QCheckBox*>(QStringLiteral("useTouchPressureCheckBox"));
    auto* forceGroup = panel->findChild<QWidget*>(QStringLiteral("useTouchPressureForceClickGroup"));
    if (pressureGroup && clickUsing && pressureCheck && forceGroup) {
        // Index 0 is the left button, the only one these pressure options go with.
        // clickUsingComboBoxIndexChanged() applies the same test when the user picks another
        // button.
        pressureGroup->setEnabled(clickUsing->currentIndex() == 0);
        // Uses toggled() and not clicked(), so the group follows the box even when code changes
        // it.
        connect(pressureCheck, &QCheckBox::toggled, forceGroup, &QWidget::setEnabled);
        pressureCheck->setChecked(option("use touch pressure", HXPrefTypeBool).toBool());
        // Needed as well as the connection: a box that is already unticked emits no toggled() when
        // it is set to false, and the group would keep the state from the form.
        forceGroup->setEnabled(pressureCheck->isChecked());
        connectWithGestureMapping(pressureCheck, gesture, SIGNAL(clicked(bool)),
                                  SLOT(useTouchPressureCheckBoxToggled(const QString&)));
    }
    // Its handler stores whatever it is given, so the spin box shows its option first.
    if (auto* spin = panel->findChild<QSpinBox*>(QStringLiteral("useTouchPressureForceClickSpinBox"))) {
        // Rounded, not cut off: 0.29 times 100 comes out just below 29 in floating point, and a
        // plain cast to int would show 28.
        spin->setValue(int(std::lround(option("force click pressure", HXPrefTypeFixed).toDouble() * 100.0)));
        connectWithGestureMapping(spin, gesture, SIGNAL(valueChanged(int)),
                                  SLOT(useTouchPressureForceClickValueChanged(const QString&)));
    }
    wireSwipeDisableCheckBox(panel);
}

// This check box stands for a global setting, not for an option of the gesture, so a panel's box
// has to agree with those in all other panels.
void SettingsWindowActions::wireSwipeDisableCheckBox(QWidget* panel)
{
    auto* box = panel->findChild<QCheckBox*>(QStringLiteral("disableSwipingCheckBox"));
    if (!box)
        return;
    const bool overridable = getGesturePreference("override swipe between pages", HXPrefTypeBool).toBool();
    box->setEnabled(overridable);
    // When the setting cannot be overridden, the box is shown unticked and disabled, and nothing
    // is connected.
    if (!overridable) {
        box->setChecked(false);
        return;
    }
    // The box says "disable" while the setting says whether swiping is on, so the value is turned
    // round here and again when it is stored.
    box->setChecked(!getGesturePreference("override swipe between pages value", HXPrefTypeBool).toBool());
    // The box is also the connection's context, so the connection ends when its panel is deleted.
    connect(box, &QCheckBox::clicked, box, [this](bool checked) {
        setGesturePreference("override swipe between pages value", HXPrefTypeBool, !checked);
        // Brings the same box in the window's other panels in step. setChecked() emits no
        // clicked(), so this does not start the handler again for each of them.
        for (QCheckBox* other : findChildren<QCheckBox*>(QStringLiteral("disableSwipingCheckBox")))
            other->setChecked(checked);
    });
}

// ---- panel handlers ----

template <class T>
T* SettingsWindowActions::mappedWidget(const QString& gesture) const
{
    // Works only inside a slot called by a mapper from connectWithGestureMapping(), as it relies
    // on sender(). The result is null for any other caller and for a widget that is not a T, so
    // each handler has to test it.
    auto* mapper = qobject_cast<QSignalMapper*>(sender());
    return mapper ? qobject_cast<T*>(mapper->mapping(gesture)) : nullptr;
}

void SettingsWindowActions::storeSliderOption(const QString& gesture, const char* option)
{
    auto* slider = mappedWidget<QSlider>(gesture);
    if (!slider)
        return;
    // Showing the option moves the slider and ends up here; equal values mean that nothing was
    // changed by the user.
    if (getActionOptionPreference(gesture, QLatin1String(option), HXPrefTypeInt).toInt() == slider->value())
        return;
    setActionOptionPreference(gesture, QLatin1String(option), HXPrefTypeInt, slider->value());
    emit settingsChanged();
}

void SettingsWindowActions::storeLineEditOption(const QString& gesture, const char* option)
{
    auto* edit = mappedWidget<QLineEdit>(gesture);
    if (!edit)
        return;
    // Text that is not a number leaves the stored option as it was, unlike the global number
    // fields, which fall back to the default. The range is left to the field's validator.
    bool ok = false;
    const int value = edit->text().trimmed().toInt(&ok, 10);
    if (!ok)
        return;
    setActionOptionPreference(gesture, QLatin1String(option), HXPrefTypeInt, value);
    emit settingsChanged();
}

void SettingsWindowActions::storeCheckOption(const QString& gesture, const char* option, bool invert)
{
    auto* button = mappedWidget<QAbstractButton>(gesture);
    if (!button)
        return;
    // With invert set, a ticked button stores false and an unticked one true.
    setActionOptionPreference(gesture, QLatin1String(option), HXPrefTypeBool, button->isChecked() != invert);
    emit settingsChanged();
}

void SettingsWindowActions::clickUsingComboBoxIndexChanged(const QString& gestureType)
{
    auto* box = mappedWidget<QComboBox>(gestureType);
    if (!box)
        return;
    // The pressure options apply to the left button only. The group is optional, and a panel
    // without it still stores the choice.
    if (auto* group = qobject_cast<QWidget*>(findSiblingByObjectName(box, QStringLiteral("useTouchPressureGroup"))))
        group->setEnabled(box->currentIndex() == 0);
    setActionOptionPreference(gestureType, QStringLiteral("click using"), HXPrefTypeString,
                              clickUsingComboBoxIndexToOption(box->currentIndex()));
    emit settingsChanged();
}

void SettingsWindowActions::tappingFingerButtonPressed(const QString& gestureType)
{
    // storeCheckOption() accepts any kind of button, so this test is what limits the handler to a
    // check box. Calling on from here is fine, since sender() is still the mapper. The similar
    // handlers below work the same way.
    if (mappedWidget<QCheckBox>(gestureType))
        storeCheckOption(gestureType, "use tapping finger");
}

void SettingsWindowActions::whichFingerToUseChosen(const QString& gestureType)
{
    auto* button = mappedWidget<QRadioButton>(gestureType);
    // Only the button that ends up ticked stores its finger; otherwise an unticked one could
    // overwrite the choice.
    if (!button || !button->isChecked())
        return;
    const QString choice = fingerChoices().value(button->objectName());
    if (!choice.isEmpty())
        setActionOptionPreference(gestureType, QStringLiteral("finger to use"), HXPrefTypeString, choice);
    else
        qDebug("Warning: unknown name for button in whichFingerToUseChosen()");
    emit settingsChanged();
}

void SettingsWindowActions::gestureSpeedSliderChanged(const QString& gestureType)
{
    storeSliderOption(gestureType, "speed");
}

void SettingsWindowActions::setKeystrokeButtonClicked(const QString& gestureType)
{
    // The panel table lets a widget of any class carry this name, so the class is checked here.
    auto* button = mappedWidget<QPushButton>(gestureType);
    if (!button)
        return;
    auto* edit = qobject_cast<QLineEdit*>(findSiblingByObjectName(button, QStringLiteral("keystrokeLineEdit")));
    if (!edit) {
        qDebug("Error: could not find line edit sibling of keystroke push button");
        return;
    }
    // Stores nothing itself. It moves the focus to the field, where the KeystrokeFilter installed
    // by wirePanelControl() receives the keys.
    edit->setFocus(Qt::OtherFocusReason);
}

void SettingsWindowActions::openFileSelectButtonClicked(const QString& gestureType)
{
    auto* button = mappedWidget<QPushButton>(gestureType);
    if (!button)
        return;
    auto* edit = qobject_cast<QLineEdit*>(findSiblingByObjectName(button, QStringLiteral("openFileLineEdit")));
    if (!edit)
        return;
    const QString path = vornkit::runOpenFileDialog(this, tr("Select a file:"), QString(), QString(), nullptr, {});
    // A cancelled dialog gives no path: the configured file stays.
    if (path.isEmpty())
        return;
    edit->setText(path);
    // The whole path is stored as the dialog gave it, and the field is updated by hand because it
    // has no connection of its own.
    setActionOptionPreference(gestureType, QStringLiteral("open file path"), HXPrefTypeString, path);
    emit settingsChanged();
}

void SettingsWindowActions::reverseWithReverseGestureToggled(const QString& gestureType)
{
    if (mappedWidget<QCheckBox>(gestureType))
        storeCheckOption(gestureType, "reverse with reverse gesture");
}

void SettingsWindowActions::clickNearestCheckBoxToggled(const QString& gestureType)
{
    auto* box = mappedWidget<QCheckBox>(gestureType);
    if (!box)
        return;
    // Looked up before anything is stored, so without the radius field the option stays unchanged.
    // The field may lie deeper in the panel, as its table row does not ask for a direct child.
    auto* edit = qobject_cast<QLineEdit*>(findInParentByObjectName(box, QStringLiteral("clickPixelsLineEdit")));
    if (!edit) {
        qDebug("Error: could not find line edit sibling of clear nearest check box");
        return;
    }
    setActionOptionPreference(gestureType, QStringLiteral("click nearest"), HXPrefTypeBool, box->isChecked());
    // Reads the option back instead of using the box, so the field follows what is really stored.
    edit->setEnabled(getActionOptionPreference(gestureType, QStringLiteral("click nearest"), HXPrefTypeBool).toBool());
    emit settingsChanged();
}

void SettingsWindowActions::clickNearestRadiusEdited(const QString& gestureType)
{
    storeLineEditOption(gestureType, "click nearest radius");
}

void SettingsWindowActions::clickLengthLineEditChanged(const QString& gestureType)
{
    storeLineEditOption(gestureType, "click length");
}

void SettingsWindowActions::momentumCheckBoxToggled(const QString& gestureType)
{
    if (mappedWidget<QCheckBox>(gestureType))
        storeCheckOption(gestureType, "momentum");
}

void SettingsWindowActions::gestureZoomScreenSpeedSliderChanged(const QString& gestureType)
{
    storeSliderOption(gestureType, "zoom screen speed");
}

void SettingsWindowActions::gesturePanSpeedSliderChanged(const QString& gestureType)
{
    storeSliderOption(gestureType, "pan screen speed");
}

// This button and the next share one option. Clicking this one leaves it ticked and stores true.
void SettingsWindowActions::affectItemUnderGestureButtonChanged(const QString& gestureType)
{
    if (mappedWidget<QRadioButton>(gestureType))
        storeCheckOption(gestureType, "reposition cursor");
}

// The inverted twin: once clicked it is ticked, and invert turns that into a stored false.
void SettingsWindowActions::affectItemUnderCursorButtonChanged(const QString& gestureType)
{
    if (mappedWidget<QRadioButton>(gestureType))
        storeCheckOption(gestureType, "reposition cursor", true);
}

// Writes the same option as the two radio buttons above, for panels that offer it as a check box.
void SettingsWindowActions::repositionCursorCheckBoxToggled(const QString& gestureType)
{
    if (mappedWidget<QCheckBox>(gestureType))
        storeCheckOption(gestureType, "reposition cursor");
}

void SettingsWindowActions::scrollDirectionNaturalCheckBoxToggled(const QString& gestureType)
{
    if (mappedWidget<QCheckBox>(gestureType))
        storeCheckOption(gestureType, "scroll direction natural");
}

// Only stores; the force click group follows the box through the toggled() connection made in
// wireDependentPanelControls().
void SettingsWindowActions::useTouchPressureCheckBoxToggled(const QString& gestureType)
{
    if (mappedWidget<QCheckBox>(gestureType))
        storeCheckOption(gestureType, "use touch pressure");
}

void SettingsWindowActions::useTouchPressureForceClickValueChanged(const QString& gestureType)
{
    auto* spin = mappedWidget<QSpinBox>(gestureType);
    if (!spin)
        return;
    // Stores on each change without comparing, which is why the spin box is connected only after
    // it shows its option. A value of 35 is stored as 0.35, matching the factor of 100 used to
    // show it.
    setActionOptionPreference(gestureType, QStringLiteral("force click pressure"), HXPrefTypeFixed, spin->value() / 100.0);
    emit settingsChanged();
}

void SettingsWindowActions::focusWindowUnderGestureCheckBoxToggled(const QString& gestureType)
{
    if (mappedWidget<QCheckBox>(gestureType))
        storeCheckOption(gestureType, "focus window under gesture");
}

// The option's name here has to be the one in the control's row of panelControls(); with two
// different names the box would store one option and show another.
void SettingsWindowActions::includeMovementBeforeDetectionCheckBoxToggled(const QString& gestureType)
{
    if (mappedWidget<QCheckBox>(gestureType))
        storeCheckOption(gestureType, "include movement before detection");
}

} // namespace vorngestures
