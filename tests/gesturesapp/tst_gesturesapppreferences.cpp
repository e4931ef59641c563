// The full preferences window in-process, on a driver of the test's making: its frame, the
// gesture rows and what a pick stores, the option panels loaded from the built-in forms and what
// their controls store, keystroke recording, the refresh, the system-dependent widgets, the
// dependent rules, the application lists and help, the global controls, and a screenshot of
// each tab.

#include "dialogfakes.h"
#include "settingswindowfakes.h"
#include "fakedriver.h"
#include "platformfakes.h"
#include "screenshot.h"

#include "ui_settingswindowactions.h"

#include "vorn-gestures/app/appgestureshell.h"
#include "vorn-gestures/app/keystrokefilter.h"
#include "vorn-gestures/app/settingswindowactions.h"
#include "vorn-gestures/app/widgethelpers.h"
#include "vorn-gestures/output/screenzoom.h"
#include "vorn-gestures/services/applists.h"
#include "vorn-gestures/services/gesturedata.h"
#include "vorn-gestures/services/keystroketap.h"
#include "vorn-gestures/services/preferencecache.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QIntValidator>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QUiLoader>
#include <QScopeGuard>
#include <QToolTip>
#include <QtTest>

using namespace vorngestures;

namespace {

// Asks the fake driver itself and not the application's own getters, so a check compares what
// reached the driver and not what a cache still holds.
QString stored(const QString& key)
{
    return fakedriver::driver().setting(0, key);
}

// The keys of the global preferences carry the word "gesture" in front: storedGesture("tuio
// display") reads the key "gesture tuio display".
QString storedGesture(const char* name)
{
    return stored(QStringLiteral("gesture ") + QLatin1String(name));
}

// Puts a value behind the application's back, as if it had been stored earlier. The caches are
// cleared after the write, or a value read before it would still be served. An open window learns
// of the change at its next refresh, so most tests store first and build the window afterwards.
void store(const QString& key, const QString& value)
{
    fakedriver::setSetting(0, key, value);
    clearCaches();
}

void storeGesture(const char* name, const QString& value)
{
    store(QStringLiteral("gesture ") + QLatin1String(name), value);
}

// Builds the key of one option of one gesture's action: "Tap" and "click length" give "gesture
// action option Tap click length". The gesture goes in under its display name, not under the
// lower-case name the lookup functions take.
QString optionKey(const QString& display, const QString& option)
{
    return QStringLiteral("gesture action option %1 %2").arg(display, option);
}

// Writes are counted from the last mark on.
int gWritesBefore = 0;

// Remembers how long the driver's write log is now. The mark is a global that init() leaves as it
// is, so a test has to set its own mark, directly or through makeWindow(), before it counts.
void markWrites()
{
    gWritesBefore = fakedriver::driver().settingWrites().size();
}

// Length of the log now minus its length at the mark: with 7 entries at the mark and 8 now the
// answer is 1.
int writeCount()
{
    return fakedriver::driver().settingWrites().size() - gWritesBefore;
}

// The k-th write since the mark, counted from 0, as the text "key = value". There is no range
// check of its own, so compare writeCount() first.
QString writtenAt(int k)
{
    return fakedriver::driver().settingWrites().at(gWritesBefore + k).second;
}

// A key press as the X server delivers it: the key symbol is the native virtual key.
void pressKey(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers, quint32 keysym, const QString& text = {})
{
    // The scan code and the native modifiers are left at 0; what the recording has to go by is the
    // Qt key, the modifiers, the key symbol and the text.
    QKeyEvent press(QEvent::KeyPress, key, modifiers, 0, keysym, 0, text);
    // sendEvent delivers before it returns and passes through the event filters installed on the
    // target, so the caller can check the outcome on the next line.
    QApplication::sendEvent(target, &press);
}

void finishEditing(QLineEdit* edit, const QString& text)
{
    // setText does not ask the validator and does not emit editingFinished. That lets a test hand
    // over text a user could not type into the field, and makes the signal by hand on the next
    // line necessary.
    edit->setText(text);
    emit edit->editingFinished();
}

// Selects the action of a gesture row as the user would, by its data.
void pick(QComboBox* box, const QString& action)
{
    // Looks the row up by its action and not by its text, because texts change with the system
    // state, for instance by an added " (Requires Accessibility)".
    const int index = box->findData(action);
    // A failed check in a helper leaves the helper alone; the calling test runs on, already marked
    // as failed.
    QVERIFY2(index >= 0, qPrintable(action));
    box->setCurrentIndex(index);
    // setCurrentIndex emits currentIndexChanged but not activated, which Qt keeps for choices made
    // by the user. Without this line the choice would be shown and not handled as a pick.
    emit box->activated(index);
}

// Tells a painted picture from a blank one by comparing every third pixel of every third row with
// the top left one. One differing sample is enough; detail thinner than three pixels can slip
// through. The image must not be null, since pixel (0, 0) is read first.
bool nonFlat(const QImage& image)
{
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            if (image.pixel(x, y) != first)
                return true;
    return false;
}

// What QObject keeps to itself: the number of connections of a signal. The member pointer is
// QObject's own, so it is called on the object as it is (no cast to a class it is not).
struct SignalReceivers : QObject
{
    using QObject::receivers;
};

// QObject::receivers is protected. The using declaration in SignalReceivers makes the name
// reachable, and the pointer taken through it still has the type of a QObject member, so it fits
// the variable without a cast and can be called on whatever object is passed in.
int receiversOf(QObject* object, const QMetaMethod& signal)
{
    // receivers() wants the signature in the form the SIGNAL() macro produces, which is the
    // character 2 in front of it, for example "2clicked(bool)". Without the digit no connection
    // would be found.
    const QByteArray signature = "2" + signal.methodSignature();
    int (QObject::*receivers)(const char*) const = &SignalReceivers::receivers;
    return (object->*receivers)(signature.constData());
}

// An installed desktop application: applications/<id>.desktop under the data folder.
void makeApplication(const QString& dataHome, const QString& id, const QString& name)
{
    // mkpath also succeeds when the folder exists already, so several applications can be made in
    // one data folder.
    QDir().mkpath(dataHome + QStringLiteral("/applications"));
    QFile entry(dataHome + QStringLiteral("/applications/") + id + QStringLiteral(".desktop"));
    QVERIFY(entry.open(QIODevice::WriteOnly));
    // The text is complete on disk once the function returns, because the QFile closes, and so
    // flushes, when it goes out of scope.
    entry.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=/usr/bin/true\n").arg(name).toUtf8());
}

// The system's zoom settings as their change notice gives them: panning 1 with zoom 0 allows both.
void setZoomModes(int panning, int zoom)
{
    // Calls the notice's handler directly in place of the system. Of the other pairs used here,
    // panning 0 with zoom 1 leaves zooming possible and panning not, and 0 with 0 rules out both.
    onCloseViewSettingsChanged({{QStringLiteral("closeViewPanningMode"), panning},
                                {QStringLiteral("closeViewZoomMode"), zoom}});
}

// The identifier init() lists as installed. While it is listed the KeyUp choice can be used;
// systemStateFollowsWithinOneCheck() empties the list to see the choice fall back.
const char kKeyUp[] = "com.irradiatedsoftware.KeyUp";

} // namespace

// Qt Test runs each private slot as a test, feeds it the rows of the slot with the same name plus
// _data, and calls init() and cleanup() around every single row. Tests therefore start from an
// empty driver and build their own window. As the window reads its settings while it is built, the
// usual order is store, make the window, act on a control, then compare the driver, the write
// count and the settingsChanged spy.
class TestGesturesAppPreferences : public QObject, private SettingsWindowFakes
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void frameAndNamedConnections();
    void gestureRowsShowAndStoreTheirActions();
    void systemActionsTheDesktopLacksAreDisabledWithTheirReason();
    void formsOfGestureAndAction_data();
    void formsOfGestureAndAction();
    void everyFormLoads();
    void panelControlsStore_data();
    void panelControlsStore();
    void swipeDisableBoxesStayInStep();
    void switchingActionReplacesThePanel();
    void keystrokeRecording();
    void keysWithoutACodeAreRefused_data();
    void keysWithoutACodeAreRefused();
    void refreshShowsDefaultsAndWritesNothing();
    void refreshClampsAndTheDisplayList_data();
    void refreshClampsAndTheDisplayList();
    void systemStateFollowsWithinOneCheck();
    void multitouchWidgetsHideAsOneGroup();
    void dependentRules_data();
    void dependentRules();
    void applicationLists();
    void helpButtonFollowsItsFile();
    void globalControlsStore_data();
    void globalControlsStore();
    void forcePairsAndDoubleTapNotice();
    void screenshots();

private:
    std::unique_ptr<SettingsWindowActions> makeWindow();
    QComboBox* box(SettingsWindowActions& window, const char* name);

    RecordingSystemActions theSystem;
    // Declared after theSystem because it takes its address. Members are destroyed in reverse
    // order, so the guard goes first and does not outlive the fake it points to.
    ScopedPlatformFake<SystemActions> theSystemGuard{&theSystem};
};

// Runs once, before the first test. The root folder, the shell and the dialog runner have to be in
// place before a window is built.
void TestGesturesAppPreferences::initTestCase()
{
    QVERIFY(theRoot.isValid());
    qputenv("VORN_ROOT", theRoot.path().toLocal8Bit());
    GestureShell::setInstance(&theShell);
    vornkit::DialogRunner::setInstance(&theDialogs);
    // With a check every 20 milliseconds, a test that waits for the window to notice a change in
    // the system finishes quickly. The waits below are given as multiples of this value and not as
    // fixed times.
    SettingsWindowActions::theCheckIntervalMs = 20;
}

// Brings back the common starting point before each test row: no stored settings, accessibility
// granted, zooming and panning allowed, KeyUp installed and no dialog answers left over. Tests
// take away what they need gone.
void TestGesturesAppPreferences::init()
{
    fakedriver::driver().reset();
    // Comes after the reset, so that values cached during the row before are not taken for stored
    // ones in the next.
    clearCaches();
    theAx.trusted = true;
    setZoomModes(1, 0);
    theWorkspace.installed = {{QLatin1String(kKeyUp), QStringLiteral("/Applications/KeyUp.app")}};
    theDialogs.answers.clear();
    theDialogs.files.clear();
    theDialogs.dialogs.clear();
    // The hook may be a lambda of an earlier test and would otherwise also act on the dialogs of
    // the next one.
    theDialogs.onExec = nullptr;
}

void TestGesturesAppPreferences::cleanup()
{
    // Qt Test calls cleanup() for failed rows as well. A test that stopped halfway through a
    // recording would otherwise leave the keystroke capture running for those that follow.
    finishInterceptingKeystrokes();
}

std::unique_ptr<SettingsWindowActions> TestGesturesAppPreferences::makeWindow()
{
    // Building the window may itself write settings, such as a clamped value. The mark is set
    // afterwards, so counts start with what the test does. A test interested in the writes of the
    // construction marks first and builds the window itself, as refreshClampsAndTheDisplayList()
    // does.
    auto window = std::make_unique<SettingsWindowActions>();
    markWrites();
    return window;
}

QComboBox* TestGesturesAppPreferences::box(SettingsWindowActions& window, const char* name)
{
    // Searches the whole window by object name and gives null when there is no such box, so a
    // mistyped name shows up as a crash or a failed check in the caller.
    return window.findChild<QComboBox*>(QLatin1String(name));
}

void TestGesturesAppPreferences::frameAndNamedConnections()
{
    SettingsWindowActions window;
    QSignalSpy closing(&window, &SettingsWindow::closing);
    Ui::SettingsWindowActions* ui = window.form();

    // A fixed width: 580 where the texts fit, wider only as far as this desktop's fonts need.
    QVERIFY(window.width() >= 580);
    // Minimum and maximum equal to the current width are what make the width fixed.
    QCOMPARE(window.minimumWidth(), window.width());
    QCOMPARE(window.maximumWidth(), window.width());
    // 16777215 is the largest size Qt gives a widget and means that the height has no limit.
    QCOMPARE(window.maximumHeight(), 16777215);
    QCOMPARE(window.windowTitle(), localizedTitleForKey(QStringLiteral("settings")));
    // A window's title, not a menu entry's text.
    QCOMPARE(window.windowTitle(), QStringLiteral("VORN Gestures Settings"));
    QVERIFY(!(window.windowFlags() & Qt::WindowFullscreenButtonHint));
    QStringList titles;
    for (int k = 0; k < ui->tabWidget->count(); ++k)
        titles << ui->tabWidget->tabText(k);
    // The order matters beyond the titles: other tests pick the tabs by index, for example 2 for
    // Pinch and Rotate.
    QCOMPARE(titles, QStringList({"Taps and Presses", "Drags and Swipes", "Pinch and Rotate", "Other Settings"}));
    QCOMPARE(ui->tabWidget->currentIndex(), 0);

    auto* ports = qobject_cast<const QIntValidator*>(ui->tuioClientPortLineEdit->validator());
    // Both port fields share one validator object, so it is enough to look at its range once.
    QVERIFY(ports && ports == ui->tuioServerPortLineEdit->validator());
    QCOMPARE(qMakePair(ports->bottom(), ports->top()), qMakePair(1, 65535));
    auto* press = qobject_cast<const QIntValidator*>(ui->pressTimeLineEdit->validator());
    QVERIFY(press && press->top() == 2147483647 && press->bottom() == 0);
    auto* drag = qobject_cast<const QIntValidator*>(ui->dragPixelThresholdLineEdit->validator());
    QVERIFY(drag && drag->top() == 9999);
    // This field has no validator because a bad entry is dealt with when it is stored:
    // globalControlsStore() types 10 and finds the default of 400 in the settings.
    QVERIFY(!ui->doubleTapTimeLineEdit->validator());

    // One box per gesture, each on its own gesture; the two other boxes are left alone.
    QSet<QString> gestures;
    for (QComboBox* combo : window.gestureComboBoxList())
        gestures.insert(SettingsWindowActions::gestureNameForComboBox(combo));
    // The set alone would hide two boxes bound to the same gesture. The count of the list,
    // together with the comparison with all gesture names, shows that none is doubled and none is
    // left out.
    QCOMPARE(window.gestureComboBoxList().size(), 45);
    const QStringList all = gestureNames();
    QCOMPARE(gestures, QSet<QString>(all.begin(), all.end()));
    QVERIFY(!window.gestureComboBoxList().contains(ui->tuioDisplayComboBox));
    QVERIFY(!window.gestureComboBoxList().contains(ui->pressureCalibrationComboBox));
    // Checked while the box is freshly built: it is part of the form but gets no gesture actions
    // filled in.
    QCOMPARE(ui->pressureCalibrationComboBox->count(), 0);
    for (QComboBox* combo : window.gestureComboBoxList())
        QVERIFY2(SettingsWindowActions::findMatchingGroupBoxFromComboBox(combo), qPrintable(combo->objectName()));

    // Every slot named after an object and a signal is connected once.
    int named = 0;
    const QMetaObject* meta = window.metaObject();
    // Starting at methodOffset() skips what the base classes declare, so the loop looks at the
    // window class's own methods.
    for (int k = meta->methodOffset(); k < meta->methodCount(); ++k) {
        const QMetaMethod slot = meta->method(k);
        const QByteArray name = slot.name();
        if (!name.startsWith("on_"))
            continue;
        // The last underscore divides the name, since object names can contain underscores
        // themselves, as line_18 does. For on_abc_clicked the split is at 6, which gives the
        // object "abc" and the signal "clicked".
        const int split = name.lastIndexOf('_');
        const QString object = QString::fromLatin1(name.mid(3, split - 3));
        const QList<QObject*> found = window.findChildren<QObject*>(object);
        QCOMPARE(found.size(), 1);
        const QMetaObject* target = found.first()->metaObject();
        int connected = 0;
        // Starts at 0 and not at the offset, because signals such as clicked are often declared in
        // a base class of the widget.
        for (int s = 0; s < target->methodCount(); ++s) {
            const QMetaMethod signal = target->method(s);
            // A signal's default-argument clones share its connections.
            if (signal.methodType() == QMetaMethod::Signal && !(signal.attributes() & QMetaMethod::Cloned)
                && signal.name() == name.mid(split + 1)
                && QMetaObject::checkConnectArgs(signal, slot))
                connected += receiversOf(found.first(), signal);
        }
        // With 0 the control would do nothing. With 2, for instance when a connection by name is
        // joined by one in code, the slot would run twice for one click and settingsChanged would
        // be counted double.
        QVERIFY2(connected == 1, name.constData());
        ++named;
    }
    // Guards the loop itself: if the names stopped matching the pattern, it would check nothing
    // and still pass.
    QCOMPARE(named, 15);

    window.close();
    QCOMPARE(closing.count(), 1);
}

void TestGesturesAppPreferences::gestureRowsShowAndStoreTheirActions()
{
    store(QStringLiteral("gesture action Two Finger Tap"), QStringLiteral("look up in dictionary"));
    // A stored action the menu does not know. The box must fall back to "No action" and not come
    // up blank.
    store(QStringLiteral("gesture action Tap"), QStringLiteral("pinch nothing"));
    auto window = makeWindow();
    QSignalSpy changed(window.get(), &SettingsWindow::settingsChanged);

    QComboBox* twoFingerTap = box(*window, "twoFingerTapComboBox");
    QCOMPARE(twoFingerTap->currentData().toString(), QStringLiteral("look up in dictionary"));
    QCOMPARE(box(*window, "tapComboBox")->currentText(), QStringLiteral("No action"));

    // Separators stand where the data has "---" and carry no action.
    const QStringList menu = actionMenuItems(QStringLiteral("swipe two fingers left"));
    QComboBox* swipeLeft = box(*window, "twoFingerSwipeLeftComboBox");
    QCOMPARE(swipeLeft->count(), menu.size());
    auto* model = qobject_cast<QStandardItemModel*>(swipeLeft->model());
    for (int k = 0; k < menu.size(); ++k) {
        const bool separator = menu.at(k) == QLatin1String("---");
        // QComboBox marks a separator by the accessible description "separator", which makes it
        // recognisable without looking at its text.
        QCOMPARE(swipeLeft->itemData(k, Qt::AccessibleDescriptionRole).toString() == QLatin1String("separator"), separator);
        if (!separator)
            QCOMPARE(swipeLeft->itemData(k).toString(), menu.at(k));
        QVERIFY(model);
    }

    // What the menu offers can vary, so the pick falls back to the last entry when "mission
    // control" is not among them.
    const QString other = menu.contains(QStringLiteral("mission control")) ? QStringLiteral("mission control")
                                                                            : menu.constLast();
    pick(swipeLeft, other);
    QCOMPARE(writeCount(), 1);
    // One pick makes exactly one write, under the display name of the gesture and with the
    // action's own name as the value, not its translated text.
    QCOMPARE(writtenAt(0), QStringLiteral("gesture action Two Finger Swipe Left = ") + other);
    QCOMPARE(stored(QStringLiteral("gesture action Two Finger Swipe Left")), other);
    QCOMPARE(changed.count(), 1);

    // The refresh finds every box on its stored action and writes nothing.
    markWrites();
    window->refreshSettings();
    QCOMPARE(writeCount(), 0);
    // The refresh sets the boxes from code. Had it gone through the path of a user's pick, this
    // count would have risen.
    QCOMPARE(changed.count(), 1);
}

void TestGesturesAppPreferences::systemActionsTheDesktopLacksAreDisabledWithTheirReason()
{
    const QString noOverview = QStringLiteral("Openbox has no overview of all windows.");
    // The state at the start, while the desktop has not been recognised: the overview already
    // carries a reason, so its menu entry is disabled from the beginning.
    theSystem.reasons = {{SystemActions::Overview, QStringLiteral("This desktop is not known yet.")}};
    store(QStringLiteral("gesture action Three Finger Tap"), QStringLiteral("mission control"));
    auto window = makeWindow();
    QComboBox* threeFingerTap = box(*window, "threeFingerTapComboBox");
    QVERIFY(threeFingerTap);
    auto* model = qobject_cast<QStandardItemModel*>(threeFingerTap->model());
    // Finds the menu item of an action by its data. The action must be in the menu, as a row of -1
    // yields a null item and the calls on it would crash.
    const auto item = [&](const char* action) { return model->item(threeFingerTap->findData(QString(action))); };
    QVERIFY(!item("mission control")->isEnabled());

    // Once the desktop is known the boxes follow it; the stored choice stays shown and stored.
    const QString noNotifications = QStringLiteral("Openbox has no notification list.");
    theSystem.reasons = {{SystemActions::Overview, noOverview},
                         {SystemActions::LookUp, QStringLiteral("Linux desktops have no look-up of the word under the pointer.")},
                         {SystemActions::Notifications, noNotifications}};
    // Tells the window that the reasons have changed. The checks that follow run on the same
    // window, so the boxes have to be updated in place.
    theSystem.known();
    for (const char* action : {"mission control", "look up in dictionary", "notification center"})
        QVERIFY2(!item(action)->isEnabled(), action);
    QCOMPARE(item("mission control")->toolTip(), noOverview);
    QCOMPARE(item("notification center")->toolTip(), noNotifications);
    // Actions without an entry in the reasons stay usable and must not keep a tooltip.
    for (const char* action : {"show desktop", "app switcher", "click", "close window"}) {
        QVERIFY2(item(action)->isEnabled(), action);
        QVERIFY2(item(action)->toolTip().isEmpty(), action);
    }
    // Disabling an entry does not unselect it. The user's choice stays in the box, and nothing is
    // written to replace it.
    QCOMPARE(threeFingerTap->currentData().toString(), QStringLiteral("mission control"));
    QCOMPARE(writeCount(), 0);

    // The popup opens relative to the box, so the window has to be on screen before showPopup().
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    threeFingerTap->showPopup();
    // The list lives in a top-level window of its own, which a picture of the settings window
    // would not contain.
    QWidget* popup = threeFingerTap->view()->window();
    QVERIFY(QTest::qWaitForWindowExposed(popup));
    QVERIFY(!saveScreenshot(*popup, QStringLiteral("gestures-preferences-unavailable-system-actions")).isEmpty());
    threeFingerTap->hidePopup();
}

// An empty form name stands for a pair of gesture and action without options. The rows cover an
// entry made for one gesture, which goes before the action's general form, and that general form
// where the gesture has none.
void TestGesturesAppPreferences::formsOfGestureAndAction_data()
{
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("form");
    QTest::newRow("no action hides") << "tap" << "no action" << "";
    QTest::newRow("dictionary on tap hides") << "tap" << "look up in dictionary" << "";
    QTest::newRow("gesture entry wins") << "two finger tap" << "look up in dictionary" << "dictionary_twoFinger.ui";
    QTest::newRow("press and tap click") << "press and tap" << "click" << "click_pressAndTap.ui";
    QTest::newRow("default click") << "tap" << "click" << "click.ui";
}

// Checks the same pair twice: first the bare lookup of the form's path, then a real window in
// which the panel has to be loaded, or the group box empty and hidden.
void TestGesturesAppPreferences::formsOfGestureAndAction()
{
    QFETCH(QString, gesture);
    QFETCH(QString, action);
    QFETCH(QString, form);
    QString path;
    // The return value says whether there is a form; the path comes back through the last argument
    // and is compared only when there is one.
    QCOMPARE(SettingsWindowActions::actionFormResourcePath(action, gesture, path), !form.isEmpty());
    if (!form.isEmpty())
        QCOMPARE(path, QStringLiteral(":/forms/actions/") + form);

    // The lookup above takes the lower-case gesture name, the setting its display name, so the
    // name is converted: "two finger tap" is stored under "Two Finger Tap".
    store(QStringLiteral("gesture action ") + gestureDisplayName(gesture), action);
    auto window = makeWindow();
    window->show();
    QComboBox* combo = nullptr;
    for (QComboBox* candidate : window->gestureComboBoxList())
        if (SettingsWindowActions::gestureNameForComboBox(candidate) == gesture)
            combo = candidate;
    QVERIFY(combo);
    QGroupBox* group = SettingsWindowActions::findMatchingGroupBoxFromComboBox(combo);
    // Exactly one item in the layout when there is a form. Two would mean that a panel was loaded
    // on top of another.
    QCOMPARE(group->layout()->count(), form.isEmpty() ? 0 : 1);
    if (form.isEmpty())
        QVERIFY(group->isHidden());
    else {
        // 275 wide, or as wide as this desktop's fonts make the panel's contents.
        QWidget* panel = group->layout()->itemAt(0)->widget();
        QCOMPARE(panel->maximumWidth(), qMax(275, panel->minimumSizeHint().width()));
    }
}

// Loads the forms without the window's logic and checks that the object names are there. The code
// finds the controls by these names at run time, so a renamed one would not be noticed when
// compiling. The first name in a row is the root widget's, the others belong to its descendants.
void TestGesturesAppPreferences::everyFormLoads()
{
    const QMap<QString, QStringList> names{
        {"click.ui", {"clickWidget", "clickUsingComboBox", "clickNearestElementCheckBox", "clickPixelsLineEdit", "clickLastsLineEdit"}},
        {"click_twoFinger.ui", {"clickTwoFingerTapWidget", "leftmostFingerButton", "rightmostFingerButton"}},
        {"click_threeFinger.ui", {"clickTwoFingerTapWidget", "centerFingerButton"}},
        {"click_pressAndTap.ui", {"Form", "useTappingFingerButton", "clickLastsLineEdit"}},
        {"clickAndDrag.ui", {"clickWidget", "useTouchPressureGroup", "useTouchPressureForceClickSpinBox"}},
        {"clickAndDrag_drag.ui", {"clickWidget", "includeMovementBeforeDetectionCheckBox"}},
        {"clickAndDrag_twoFinger.ui", {"clickTwoFingerTapWidget", "useTouchPressureForceClickGroup"}},
        {"clickAndDrag_threeFinger.ui", {"clickTwoFingerTapWidget", "centerFingerButton"}},
        {"dictionary_pressAndTap.ui", {"Form", "useTappingFingerButton"}},
        {"dictionary_twoFinger.ui", {"dictionaryTwoFingerTapWidget", "rightmostFingerButton"}},
        {"dictionary_threeFinger.ui", {"dictionaryTwoFingerTapWidget", "centerFingerButton"}},
        {"keystroke.ui", {"keystrokeWidget", "keystrokeSetButton", "keystrokeLineEdit", "repositionMouseCursorCheckBox"}},
        {"moveMouseCursor_twoFinger.ui", {"moveCursorTwoFingerWidget", "leftmostFingerButton"}},
        {"moveMouseCursor_threeFinger.ui", {"moveCursorThreeFingerWidget", "centerFingerButton"}},
        {"notificationCenter_edgeSwipeLeft.ui", {"notificationCenterWidget", "overrideSwipeCheckBox", "overrideInfo_label"}},
        {"notificationCenter_edgeSwipeRight.ui", {"notificationCenterWidget", "overrideSwipeCheckBox"}},
        {"open.ui", {"openFileWidget", "openFileSelectButton", "openFileLineEdit"}},
        {"panscreen.ui", {"Form", "gesturePanSpeedSlider", "panScreenLabel_normal", "gestureMomentumCheckbox", "panScreenWarningLabel"}},
        {"rotate.ui", {"Form", "gestureSpeedSlider", "affectItemUnderGestureButton", "affectItemUnderCursorButton"}},
        {"scroll.ui", {"Form", "scrollDirectionNaturalCheckBox", "disableSwipingCheckBox"}},
        {"swipe.ui", {"swipeWidget", "focusWindowUnderGestureCheckBox", "focusWindowUnderGestureRequiresAccessibilityLabel"}},
        {"swipeBetweenSpaces.ui", {"Form", "gestureSpeedSlider", "scrollDirectionNaturalCheckBox"}},
        {"zoom.ui", {"Form", "gestureSpeedSlider", "affectItemUnderGestureButton"}},
        {"zoomscreen.ui", {"Form", "gestureZoomScreenSpeedSlider", "zoomScreenLabel_slow", "zoomScreenWarningLabel"}},
    };
    SettingsWindowActions window; // its resources
    // The table has as many rows as there are forms. Adding a form without a row here fails on
    // this line.
    QCOMPARE(QDir(QStringLiteral(":/forms/actions")).entryList().size(), 24);
    int clickLengths = 0;
    for (auto it = names.begin(); it != names.end(); ++it) {
        QFile file(QStringLiteral(":/forms/actions/") + it.key());
        QVERIFY2(file.open(QFile::ReadOnly), qPrintable(it.key()));
        QUiLoader loader;
        // A form loaded without a parent belongs to the caller; the unique_ptr deletes it with all
        // its children at the end of the round.
        std::unique_ptr<QWidget> form(loader.load(&file));
        QVERIFY2(form, qPrintable(it.key()));
        QCOMPARE(form->objectName(), it.value().first());
        for (const QString& name : it.value().mid(1))
            QVERIFY2(form->findChild<QObject*>(name), qPrintable(it.key() + ": " + name));
        // The sliders of the panels share one range, 1 to 100.
        for (QSlider* slider : form->findChildren<QSlider*>())
            QCOMPARE(qMakePair(slider->minimum(), slider->maximum()), qMakePair(1, 100));
        // The click length reads as one sentence with its field: "Each click lasts 40 milliseconds".
        if (const QLabel* lasts = form->findChild<QLabel*>(QStringLiteral("clickLastsLabel1"))) {
            QCOMPARE(lasts->text(), QStringLiteral("Each click lasts"));
            ++clickLengths;
        }
    }
    // The sentence is checked inside an if, so the number of forms that have it is counted. A
    // renamed label would otherwise switch the check off silently.
    QCOMPARE(clickLengths, 4);
}

// What the input means depends on the control: the index for a combo box, 1 or 0 for a check box,
// the number for a slider or field, the chosen path for the file button, where empty means
// cancelled. A null value, unlike an empty one, says that no write may happen.
void TestGesturesAppPreferences::panelControlsStore_data()
{
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("value"); // null: nothing written
    QTest::newRow("right button") << "tap" << "click" << "clickUsingComboBox" << "1" << "click using"
                                  << "click using right button";
    QTest::newRow("middle button") << "tap" << "click" << "clickUsingComboBox" << "2" << "click using"
                                   << "click using middle button";
    QTest::newRow("radius 150") << "tap" << "click" << "clickPixelsLineEdit" << "150" << "click nearest radius" << "150";
    QTest::newRow("click length") << "tap" << "click" << "clickLastsLineEdit" << "75" << "click length" << "75";
    QTest::newRow("click nearest off") << "tap" << "click" << "clickNearestElementCheckBox" << "0" << "click nearest"
                                       << "0";
    // "stored" leaves the slider on the value it came up with, so the handler runs although
    // nothing has changed.
    QTest::newRow("speed at stored value") << "rotate" << "rotate" << "gestureSpeedSlider" << "stored" << "speed"
                                           << QString();
    QTest::newRow("speed 70") << "rotate" << "rotate" << "gestureSpeedSlider" << "70" << "speed" << "70";
    // Two radio buttons share one setting. Choosing the cursor turns off "reposition cursor", so a
    // button that becomes checked stores 0.
    QTest::newRow("under cursor") << "rotate" << "rotate" << "affectItemUnderCursorButton" << "1"
                                  << "reposition cursor" << "0";
    // The box shows percent while the setting holds a raw pressure: 0.85 × 65535 = 55704.75,
    // stored as 55705.
    QTest::newRow("force click 85 %") << "drag" << "click and drag" << "useTouchPressureForceClickSpinBox" << "85"
                                      << "force click pressure" << "55705";
    QTest::newRow("leftmost finger") << "two finger tap" << "click" << "leftmostFingerButton" << "1" << "finger to use"
                                     << "use leftmost finger";
    QTest::newRow("chosen file") << "tap" << "open file" << "openFileSelectButton" << "/Users/a/other.txt"
                                 << "open file path" << "/Users/a/other.txt";
    QTest::newRow("cancelled file dialog keeps the path")
        << "tap" << "open file" << "openFileSelectButton" << "" << "open file path" << QString();
}

void TestGesturesAppPreferences::panelControlsStore()
{
    QFETCH(QString, gesture);
    QFETCH(QString, action);
    QFETCH(QString, control);
    QFETCH(QString, input);
    QFETCH(QString, option);
    QFETCH(QString, value);
    const QString display = gestureDisplayName(gesture);
    store(QStringLiteral("gesture action ") + display, action);
    // Stored for every row, whether its panel uses it or not. The cancelled file dialog needs a
    // path to keep, and the force click pressure a start value other than 85 percent, so that
    // setting 85 is a real change.
    store(optionKey(display, QStringLiteral("open file path")), QStringLiteral("/Users/a/file.txt"));
    store(optionKey(display, QStringLiteral("force click pressure")), QStringLiteral("32768"));
    auto window = makeWindow();
    QSignalSpy changed(window.get(), &SettingsWindow::settingsChanged);
    QGroupBox* group = window->findChild<QGroupBox*>(QString(display).remove(' ') + QStringLiteral("GroupBox"),
                                                    Qt::FindChildrenRecursively);
    // Qt compares object names with regard to case. "Two Finger Tap" becomes
    // "TwoFingerTapGroupBox" while the form has "twoFingerTapGroupBox", so the loop compares again
    // without case.
    if (!group) // the group box names start in lower case
        for (QGroupBox* candidate : window->findChildren<QGroupBox*>())
            if (candidate->objectName().compare(QString(display).remove(' ') + "GroupBox", Qt::CaseInsensitive) == 0)
                group = candidate;
    QVERIFY(group);
    // Searched inside the gesture's group and not in the whole window, because panels of other
    // gestures have controls of the same name.
    QWidget* widget = group->findChild<QWidget*>(control);
    QVERIFY2(widget, qPrintable(control));

    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        combo->setCurrentIndex(input.toInt());
        // setCurrentIndex does not emit activated, so the user's choice is reported by hand.
        emit combo->activated(input.toInt());
        auto* pressure = group->findChild<QWidget*>(QStringLiteral("useTouchPressureGroup"));
        // Touch pressure goes with the first entry of the list; with the right or middle button,
        // index 1 or 2, the group is disabled where the form has one.
        if (pressure)
            QCOMPARE(pressure->isEnabled(), input.toInt() == 0);
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        finishEditing(edit, input);
    } else if (auto* slider = qobject_cast<QSlider*>(widget)) {
        slider->setValue(input == QLatin1String("stored") ? slider->value() : input.toInt());
        // setValue emits valueChanged only when the value moves, so the row that keeps the stored
        // value depends on this line. For 70 the signal arrives twice with the same value, and the
        // single settingsChanged expected below shows that the repetition stores nothing.
        emit slider->valueChanged(slider->value());
    } else if (auto* spin = qobject_cast<QSpinBox*>(widget)) {
        spin->setValue(input.toInt());
    } else if (auto* radio = qobject_cast<QRadioButton*>(widget)) {
        radio->click();
    } else if (auto* check = qobject_cast<QCheckBox*>(widget)) {
        check->setChecked(input == QLatin1String("1"));
        // setChecked emits toggled but not clicked, the signal of a user's click.
        emit check->clicked(check->isChecked());
    } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
        // Set before the click, because the dialog runs and ends inside click().
        theDialogs.answers = QList<int>{input.isEmpty() ? QDialog::Rejected : QDialog::Accepted};
        theDialogs.files = input.isEmpty() ? QStringList() : QStringList{input};
        button->click();
        QCOMPARE(theDialogs.dialogs.size(), 1);
        QCOMPARE(group->findChild<QLineEdit*>(QStringLiteral("openFileLineEdit"))->text(),
                 input.isEmpty() ? QStringLiteral("/Users/a/file.txt") : input);
    }

    const QString key = optionKey(display, option);
    if (value.isNull()) {
        // A value equal to the stored one and a cancelled dialog must leave no trace: no write and
        // no notice to the rest of the program.
        QCOMPARE(writeCount(), 0);
        QCOMPARE(changed.count(), 0);
        return;
    }
    QCOMPARE(stored(key), value);
    QCOMPARE(changed.count(), 1);
    // The radius belongs to "click nearest", so its field is disabled along with it.
    if (control == QLatin1String("clickNearestElementCheckBox"))
        QVERIFY(!group->findChild<QLineEdit*>(QStringLiteral("clickPixelsLineEdit"))->isEnabled());
}

void TestGesturesAppPreferences::swipeDisableBoxesStayInStep()
{
    // Two gestures set to scrolling load the same form twice, which puts two check boxes of the
    // same object name into the window for one shared setting.
    store(QStringLiteral("gesture action Two Finger Drag"), QStringLiteral("scroll"));
    store(QStringLiteral("gesture action Three Finger Drag"), QStringLiteral("scroll"));
    storeGesture("override swipe between pages", QStringLiteral("1"));
    storeGesture("override swipe between pages value", QStringLiteral("1"));
    auto window = makeWindow();
    QList<QCheckBox*> boxes = window->findChildren<QCheckBox*>(QStringLiteral("disableSwipingCheckBox"));
    QCOMPARE(boxes.size(), 2);
    // The box says "disable" and the setting says "swipe allowed", so they are opposites: a stored
    // 1 shows as unchecked, and checking the box stores 0.
    QVERIFY(boxes.at(0)->isEnabled() && !boxes.at(0)->isChecked() && !boxes.at(1)->isChecked());
    boxes.at(0)->click();
    QVERIFY(boxes.at(1)->isChecked());
    QCOMPARE(storedGesture("override swipe between pages value"), QStringLiteral("0"));

    // Without the override both are off and cannot be used.
    storeGesture("override swipe between pages", QStringLiteral("0"));
    // Built anew so that the state comes from the stored settings and not from the clicks above.
    auto locked = makeWindow();
    for (QCheckBox* box : locked->findChildren<QCheckBox*>(QStringLiteral("disableSwipingCheckBox")))
        QVERIFY(!box->isEnabled() && !box->isChecked());
}

void TestGesturesAppPreferences::switchingActionReplacesThePanel()
{
    store(QStringLiteral("gesture action Tap"), QStringLiteral("click"));
    auto window = makeWindow();
    QComboBox* tap = box(*window, "tapComboBox");
    // A QPointer becomes null by itself when its widget is deleted, so it can be asked about the
    // panel after the switch.
    QPointer<QWidget> clickPanel = window->form()->tapGroupBox->findChild<QWidget*>(QStringLiteral("clickWidget"));
    QVERIFY(clickPanel);
    // Counted with the click panel loaded. If validators were owned by the window and not by the
    // panel, the number would grow with each switch.
    const int validators = window->findChildren<QIntValidator*>().size();
    pick(tap, QStringLiteral("keystroke"));
    // No event loop runs between the pick and this line, so the old panel has to be deleted at
    // once and not at some later time. Otherwise two panels with controls of the same names could
    // exist side by side for a while.
    QVERIFY(!clickPanel);
    QVERIFY(window->form()->tapGroupBox->findChild<QWidget*>(QStringLiteral("keystrokeWidget")));
    pick(tap, QStringLiteral("click"));
    QVERIFY(window->form()->tapGroupBox->findChild<QWidget*>(QStringLiteral("clickWidget")));
    // The click panel's validators came and went with it.
    QCOMPARE(window->findChildren<QIntValidator*>().size(), validators);
    QCOMPARE(window->form()->tapGroupBox->layout()->count(), 1);
}

void TestGesturesAppPreferences::keystrokeRecording()
{
    store(QStringLiteral("gesture action Tap"), QStringLiteral("keystroke"));
    startEventFilteringWorker();
    // The worker creates the tap in its own time, so the test waits for it before it relies on
    // system keys being caught.
    QTRY_VERIFY(isKeystrokeTapCreated());
    auto window = makeWindow();
    window->show();
    window->activateWindow();
    // A field in a window that is not active does not get the focus, and the recording starts and
    // ends with the focus.
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QSignalSpy changed(window.get(), &SettingsWindow::settingsChanged);
    auto* button = window->form()->tapGroupBox->findChild<QPushButton*>(QStringLiteral("keystrokeSetButton"));
    auto* edit = window->form()->tapGroupBox->findChild<QLineEdit*>(QStringLiteral("keystrokeLineEdit"));
    const QString code = optionKey("Tap", "keystroke code");
    const QString flags = optionKey("Tap", "keystroke modifiers");

    button->click();
    QTRY_VERIFY(edit->hasFocus());
    QVERIFY(button->isChecked());
    // While the field records, the system tap is on as well, for the keys that would not arrive at
    // the window as normal key presses.
    QVERIFY(theTaps.tap()->enabled);
    // A modifier pressed alone does not finish the recording: nothing is stored and the field
    // keeps waiting for the real key.
    pressKey(edit, Qt::Key_Shift, Qt::ShiftModifier, 0xffe1);
    QCOMPARE(writeCount(), 0);
    QVERIFY(edit->hasFocus());
    pressKey(edit, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier, 0x4b, QStringLiteral("K"));
    // Key codes are stored one higher than they are, so that 0 can stand for no key. K has code 40
    // and is stored as 41; A has code 0 and becomes 1, as the recording further down shows.
    QCOMPARE(stored(code), QString::number(40 + 1));
    // The flags follow the same rule. Ctrl is stored as the Command flag 0x100000, and with Shift,
    // 0x20000, the setting reads 1048576 + 131072 + 1 = 1179649.
    QCOMPARE(stored(flags), QString::number(0x100000 + 0x20000 + 1));
    // Stored in the words peers and profiles read, shown as the keys it posts here.
    QCOMPARE(stored(optionKey("Tap", "keystroke text")), QStringLiteral("Command Shift K"));
    QCOMPARE(edit->text(), QStringLiteral("Ctrl Shift K"));
    // One accepted key ends the recording: focus gone, button released, and the system tap off
    // again, or it would go on swallowing keys meant for other programs.
    QVERIFY(!edit->hasFocus() && !button->isChecked());
    QVERIFY(!theTaps.tap()->enabled);
    QCOMPARE(changed.count(), 1);

    button->click();
    QTRY_VERIFY(edit->hasFocus());
    pressKey(edit, Qt::Key_A, Qt::NoModifier, 0x61, QStringLiteral("a"));
    QCOMPARE(stored(code), QStringLiteral("1"));

    // A key from the system tap is recorded the same way.
    button->click();
    QTRY_VERIFY(theTaps.tap()->enabled);
    QuartzEvent key(MacEventType::KeyDown);
    // Field 9 of a Quartz key event is its key code. 53 must arrive in the settings as 54.
    key.setIntegerField(9, 53);
    key.flags = 0x80000;
    // Drop keeps the key from going on to the rest of the system while it is being recorded.
    QCOMPARE(theTaps.deliver(key), EventTaps::Drop);
    // The key is handed over from the tap and may be stored only after deliver() has returned, so
    // this comparison waits while the ones after pressKey() do not.
    QTRY_COMPARE(stored(code), QStringLiteral("54"));
    QCOMPARE(stored(flags), QString::number(0x80000 + 1));

    // A panel that goes while it captures gives the system keys back, focus or no focus.
    QFocusEvent focusIn(QEvent::FocusIn);
    // Starts the capture through the event alone. The field need not really have the focus, so the
    // panel's removal cannot rely on a focus-out to stop it.
    QApplication::sendEvent(edit, &focusIn);
    QVERIFY(theTaps.tap()->enabled);
    QPointer<QLineEdit> gone = edit;
    window->clearFocus();
    pick(box(*window, "tapComboBox"), QStringLiteral("click"));
    QVERIFY(!gone);
    // If the tap stayed on after the field was gone, keys would be caught with nothing left to
    // receive them.
    QVERIFY(!theTaps.tap()->enabled);
    stopEventFilteringWorker();
}

// The rows take both ways a key can come in: a key press in the field, and a code from the system
// tap.
void TestGesturesAppPreferences::keysWithoutACodeAreRefused_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<quint32>("keysym");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("tapCode"); // from the system tap instead of the field when not 0
    QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << 0xfe20u << "" << qint64(0);
    QTest::newRow("shifted punctuation") << int(Qt::Key_Exclam) << int(Qt::ShiftModifier) << 0x21u << "!" << qint64(0);
    QTest::newRow("key of a German layout") << int(Qt::Key_Adiaeresis) << 0 << 0xe4u << QString::fromUtf8("ä")
                                            << qint64(0);
    // -1 marks an event without a key code. Stored one higher it would become 0, the same as no
    // key.
    QTest::newRow("tap: no code") << 0 << 0 << 0u << "" << qint64(-1);
    // 0x80000000 is 2147483648, one more than a signed 32-bit integer can hold.
    QTest::newRow("tap: code too large to store") << 0 << 0 << 0u << "" << qint64(0x80000000LL);
}

// Until the key table has codes for them, such keys would be stored as code 0 and never fire:
// the field refuses them, says why, keeps its keys and goes on capturing.
void TestGesturesAppPreferences::keysWithoutACodeAreRefused()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(quint32, keysym);
    QFETCH(QString, text);
    QFETCH(qint64, tapCode);
    store(QStringLiteral("gesture action Tap"), QStringLiteral("keystroke"));
    // A finished recording of K without modifiers: code 40 + 1 and flags 0 + 1. This is what has
    // to survive the refused key.
    store(optionKey("Tap", "keystroke code"), QStringLiteral("41"));
    store(optionKey("Tap", "keystroke modifiers"), QStringLiteral("1"));
    store(optionKey("Tap", "keystroke text"), QStringLiteral("K"));
    startEventFilteringWorker();
    QTRY_VERIFY(isKeystrokeTapCreated());
    // A failed check returns from the test at once; the guard stops the worker on that way out
    // too, so the next row can start its own.
    const auto stopWorker = qScopeGuard([] { stopEventFilteringWorker(); });
    auto window = makeWindow();
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QSignalSpy changed(window.get(), &SettingsWindow::settingsChanged);
    auto* button = window->form()->tapGroupBox->findChild<QPushButton*>(QStringLiteral("keystrokeSetButton"));
    auto* edit = window->form()->tapGroupBox->findChild<QLineEdit*>(QStringLiteral("keystrokeLineEdit"));
    QCOMPARE(edit->text(), QStringLiteral("K"));
    button->click();
    QTRY_VERIFY(edit->hasFocus());
    QTRY_VERIFY(theTaps.tap()->enabled);
    // Puts up another tooltip first. Without it the refusal shown by the row before could still be
    // there, and the wait below would pass before this row's key had been handled.
    QToolTip::showText(edit->mapToGlobal(QPoint()), QStringLiteral("before"), edit);

    if (tapCode) {
        QuartzEvent down(MacEventType::KeyDown);
        down.setIntegerField(9, tapCode);
        // Refused keys are dropped as well: while the field captures, they must not set off
        // something elsewhere.
        QCOMPARE(theTaps.deliver(down), EventTaps::Drop);
    } else {
        pressKey(edit, Qt::Key(key), Qt::KeyboardModifiers(modifiers), keysym, text);
    }
    QTRY_COMPARE(QToolTip::text(), KeystrokeFilter::refusalText());
    QVERIFY(QToolTip::isVisible());
    // The tooltip is a top-level window of a class private to Qt, so it is found by class name
    // among all top-level widgets.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->inherits("QTipLabel") && top->isVisible())
            QVERIFY(!saveScreenshot(*top, QStringLiteral("gestures-preferences-keystroke-refused")).isEmpty());
    }
    QCOMPARE(writeCount(), 0);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(edit->text(), QStringLiteral("K"));
    // Refusing does not end the recording, so the user can try another key straight away, which
    // the lines after this do.
    QVERIFY(edit->hasFocus() && button->isChecked() && theTaps.tap()->enabled);

    // A key with a code is still taken.
    pressKey(edit, Qt::Key_A, Qt::NoModifier, 0x61, QStringLiteral("a"));
    QCOMPARE(stored(optionKey("Tap", "keystroke code")), QStringLiteral("1"));
    QCOMPARE(changed.count(), 1);
    QVERIFY(!edit->hasFocus());
}

// The driver is empty here, so the values are the defaults the window falls back to. A refresh
// sets many controls from code; if one of them answered with its changed signal as if the user had
// moved it, defaults would be written as choices.
void TestGesturesAppPreferences::refreshShowsDefaultsAndWritesNothing()
{
    auto window = makeWindow();
    Ui::SettingsWindowActions* ui = window->form();
    QCOMPARE(ui->pressTimeLineEdit->text(), QStringLiteral("1000"));
    QCOMPARE(ui->tuioClientPortLineEdit->text(), QStringLiteral("3333"));
    QCOMPARE(ui->tuioServerHostLineEdit->text(), QStringLiteral("127.0.0.1"));
    QCOMPARE(ui->tuioServerPortLineEdit->text(), QStringLiteral("3334"));
    QCOMPARE(ui->dragPixelThresholdLineEdit->text(), QStringLiteral("10"));
    QCOMPARE(ui->doubleTapTimeLineEdit->text(), QStringLiteral("400"));
    QCOMPARE(ui->gestureSensitivitySlider->value(), 8);
    QCOMPARE(ui->jitterCorrectionSlider->value(), 5);
    QCOMPARE(ui->squeezeSplaySensitivitySlider->value(), 10);
    QCOMPARE(ui->forcePressActivationPressureSpinBox->value(), 85);
    QCOMPARE(ui->forcePressDeactivationPressureSpinBox->value(), 72);
    QCOMPARE(ui->forceDragActivationPressureSpinBox->value(), 85);
    QCOMPARE(ui->forceDragDeactivationPressureSpinBox->value(), 72);
    QVERIFY(ui->pressGestureVisualFeedbackCheckBox->isChecked());
    QVERIFY(ui->useThreeFingerSwipesCheckbox->isChecked() && !ui->useTwoFingerSwipesCheckbox->isChecked());
    QVERIFY(ui->menuIconVisibleCheckBox->isChecked() && ui->enableTwoFingerEdgeSwipeCheckBox->isChecked());
    QVERIFY(!ui->doubleTapCategoryGroupBox->isChecked() && ui->twoFingerDoubleTapCategoryGroupBox->isChecked());
    QVERIFY(ui->useKeyboardViewerRadioButton->isChecked());

    window->refreshSettings();
    // Run twice, so that a value altered by the first refresh and written by the second would show
    // up too.
    window->refreshSettings();
    QCOMPARE(writeCount(), 0);

    storeGesture("force press activation pressure", QStringLiteral("8192"));
    window->refreshSettings();
    // Raw pressure is shown as a rounded percentage: 8192 of 65535 is 12.5002 percent and appears
    // as 13.
    QCOMPARE(ui->forcePressActivationPressureSpinBox->value(), 13);
}

// The setting counts displays from 0, the list from "Display 1". A stored display that is not
// connected still gets its entry: 2 makes three entries and selects the third.
void TestGesturesAppPreferences::refreshClampsAndTheDisplayList_data()
{
    QTest::addColumn<QString>("display");
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("current");
    QTest::newRow("beyond the one screen") << "2" << 3 << 2;
    QTest::newRow("first") << "0" << 1 << 0;
    QTest::newRow("negative") << "-1" << 1 << -1;
    // The list must not be filled up to a nonsensical number; such a value leaves the one real
    // screen in the list and nothing selected.
    QTest::newRow("huge") << "2000000000" << 1 << -1;
}

void TestGesturesAppPreferences::refreshClampsAndTheDisplayList()
{
    QFETCH(QString, display);
    QFETCH(int, entries);
    QFETCH(int, current);
    // The expected numbers of entries hold for one screen. On a desktop with more, the test should
    // fail here and not with puzzling counts later.
    QCOMPARE(QGuiApplication::screens().size(), 1);
    storeGesture("tuio display", display);
    storeGesture("gesture detection sensitivity", QStringLiteral("40"));
    // Set before the window is built, unlike in makeWindow(), because the write to be counted
    // happens during construction.
    markWrites();
    SettingsWindowActions window;
    QComboBox* list = window.form()->tuioDisplayComboBox;
    QCOMPARE(list->count(), entries);
    QCOMPARE(list->currentIndex(), current);
    QCOMPARE(list->itemText(entries - 1), QStringLiteral("Display %1").arg(entries));

    // The clamped sensitivity is stored back once, and then found equal.
    QCOMPARE(window.form()->gestureSensitivitySlider->value(), 25);
    QCOMPARE(storedGesture("gesture detection sensitivity"), QStringLiteral("25"));
    QCOMPARE(writeCount(), 1);
    const int writes = writeCount();
    window.refreshSettings();
    // Now that 25 is stored, slider and setting agree. Were the clamped value written at each
    // refresh, the count would rise.
    QCOMPARE(writeCount(), writes);
}

void TestGesturesAppPreferences::systemStateFollowsWithinOneCheck()
{
    // Loads three panels at once, for clicking, zooming and panning, because their controls too
    // have to follow the system while they are open.
    store(QStringLiteral("gesture action Tap"), QStringLiteral("click"));
    store(QStringLiteral("gesture action Pinch and Spread"), QStringLiteral("zoom screen"));
    store(QStringLiteral("gesture action Two Finger Drag"), QStringLiteral("pan screen"));
    // Selects KeyUp as the on-screen keyboard, which the last part of the test takes away again.
    setOnScreenKeyboardType(1);
    clearCaches();
    auto window = makeWindow();
    window->show();
    Ui::SettingsWindowActions* ui = window->form();
    QComboBox* tap = ui->tapComboBox;
    // Looks for the first action that needs accessibility, so the test does not depend on where it
    // stands in the menu. If there is none, -1 fails the check below.
    const int index = [&] {
        for (int k = 0; k < tap->count(); ++k)
            if (actionRequiresAccessibility(tap->itemData(k).toString()))
                return k;
        return -1;
    }();
    QVERIFY(index >= 0);
    auto* model = qobject_cast<QStandardItemModel*>(tap->model());
    // The text without an addition, to tell one appended suffix from two and to see it removed
    // completely.
    const QString plain = actionDisplayName(tap->itemData(index).toString());
    QCOMPARE(tap->itemText(index), plain);
    QVERIFY(ui->enableAccessibilityPushButton->isHidden());
    QVERIFY(ui->useKeyUpRadioButton->isChecked() && ui->useKeyUpRadioButton->isEnabled());

    // Trust taken away: one suffix, disabled items and controls, the button and the labels back.
    theAx.trusted = false;
    QTRY_COMPARE(tap->itemText(index), plain + QStringLiteral(" (Requires Accessibility)"));
    QVERIFY(!model->item(index)->isEnabled());
    QVERIFY(!ui->iosSimulatorModeCheckBox->isEnabled());
    QVERIFY(ui->iosSimulatorModeCheckBox->text().endsWith(QLatin1String(" (Requires Accessibility)")));
    QVERIFY(ui->onScreenKeyboardGroupBox->title().endsWith(QLatin1String(" (Requires Accessibility)")));
    QVERIFY(ui->hideCursorCheckBox->text().endsWith(QLatin1String(" (Requires Accessibility)")));
    QVERIFY(!ui->enableAccessibilityPushButton->isHidden());
    QVERIFY(!ui->tapGroupBox->findChild<QWidget*>(QStringLiteral("clickNearestRequiresAccessibilityLabel"))->isHidden());
    QVERIFY(!ui->tapGroupBox->findChild<QWidget*>(QStringLiteral("clickNearestElementCheckBox"))->isEnabled());
    // Lets about three more checks pass, 60 milliseconds. Code that appended the suffix without
    // looking would have added it again by then, and the two counts below would be above 1.
    QTest::qWait(3 * SettingsWindowActions::theCheckIntervalMs);
    QCOMPARE(ui->iosSimulatorModeCheckBox->text().count(QStringLiteral("(Requires Accessibility)")), 1);
    QCOMPARE(tap->itemText(index).count(QStringLiteral("(Requires Accessibility)")), 1);
    theAx.trusted = true;
    QTRY_COMPARE(tap->itemText(index), plain);
    QVERIFY(model->item(index)->isEnabled() && ui->iosSimulatorModeCheckBox->isEnabled());
    QVERIFY(!ui->iosSimulatorModeCheckBox->text().contains(QLatin1String("Requires")));

    // Zoom and pan follow the system's settings in the loaded panels.
    auto* zoomSlider = ui->pinchAndSpreadGroupBox->findChild<QSlider*>(QStringLiteral("gestureZoomScreenSpeedSlider"));
    auto* panSlider = ui->twoFingerDragGroupBox->findChild<QSlider*>(QStringLiteral("gesturePanSpeedSlider"));
    QVERIFY(zoomSlider && panSlider && zoomSlider->isEnabled() && panSlider->isEnabled());
    setZoomModes(0, 1); // zoom still possible, panning not
    // Only the wait for the first effect needs to retry; the zoom slider and the warning label are
    // then looked at in the state that the same change has left.
    QTRY_VERIFY(!panSlider->isEnabled());
    QVERIFY(zoomSlider->isEnabled());
    QVERIFY(!ui->twoFingerDragGroupBox->findChild<QWidget*>(QStringLiteral("panScreenWarningLabel"))->isHidden());
    setZoomModes(0, 0);
    QTRY_VERIFY(!zoomSlider->isEnabled());
    QVERIFY(!ui->pinchAndSpreadGroupBox->findChild<QWidget*>(QStringLiteral("zoomScreenWarningLabel"))->isHidden());

    // KeyUp gone: its button turns off and the stored choice falls back to the Keyboard Viewer.
    theWorkspace.installed.clear();
    QTRY_VERIFY(!ui->useKeyUpRadioButton->isEnabled());
    // The fallback is stored and not merely shown, so the rest of the program does not go on
    // asking for a keyboard that is no longer there.
    QCOMPARE(storedGesture("on screen keyboard"), QStringLiteral("keyboard viewer"));
    QVERIFY(!ui->useKeyUpRadioButton->isChecked());
}

void TestGesturesAppPreferences::multitouchWidgetsHideAsOneGroup()
{
    storeGesture("disable multitouch gestures", QStringLiteral("1"));
    auto window = makeWindow();
    window->show();
    Ui::SettingsWindowActions* ui = window->form();
    int hidden = 0;
    // The form marks these widgets with a property of its own, so the test finds them without a
    // list of names.
    for (QWidget* widget : ui->centralWidget->findChildren<QWidget*>()) {
        const QVariant marked = widget->property("multitouchWidget");
        if (marked.isValid() && marked.toBool()) {
            // isHidden() is true when the widget itself was hidden. isVisible() would not do here,
            // because widgets on the tabs in the background are not visible either.
            QVERIFY2(widget->isHidden(), qPrintable(widget->objectName()));
            ++hidden;
        }
    }
    // Keeps the loop from passing when the property is missing or renamed and no widget is looked
    // at.
    QCOMPARE(hidden, 30);
    QVERIFY(!ui->tabWidget->isTabEnabled(2));
    // The rows for a single finger have to stay when multitouch is off.
    QVERIFY(!ui->doubleTapCategoryGroupBox->isHidden() && !ui->line_18->isHidden());
    QVERIFY(!ui->tapComboBox->isHidden() && !ui->dragComboBox->isHidden());

    storeGesture("disable multitouch gestures", QStringLiteral("0"));
    window->refreshSettings();
    QVERIFY(ui->tabWidget->isTabEnabled(2));
    QVERIFY(!ui->threeFingerSwipeCategoryGroupBox->isHidden());
    // Showing the group again does not show everything. By default three fingers swipe, and while
    // they do the three finger drag rows stay hidden, so the dependent rules must be applied after
    // the multitouch rule.
    QVERIFY(ui->threeFingerDragCategoryGroupBox->isHidden());
}

// Each row names a check box, its preference and the widgets that depend on it: shown with the box
// on, shown with it off, enabled with it on, and those that must not react.
void TestGesturesAppPreferences::dependentRules_data()
{
    QTest::addColumn<QString>("check");
    QTest::addColumn<QString>("preference");
    QTest::addColumn<QStringList>("shownWhenChecked");
    QTest::addColumn<QStringList>("shownWhenUnchecked");
    QTest::addColumn<QStringList>("enabledWhenChecked");
    QTest::addColumn<QStringList>("untouched");
    QTest::newRow("rotate") << "rotateSeparateCheckBox" << "rotate left right separate"
                            << QStringList{"rotateSeparateGroupBox"} << QStringList{"rotateCombinedGroupBox"} << QStringList() << QStringList();
    QTest::newRow("pinch") << "pinchAndSpreadCheckBox" << "pinch spread separate" << QStringList{"pinchOrSpreadGroupBox"}
                           << QStringList{"pinchAndSpreadCategoryGroupBox"} << QStringList() << QStringList();
    // Three groups have nearly the same names, for three, four and five fingers. The last column
    // makes sure that one box does not also hide the rows of the others.
    QTest::newRow("five finger") << "squeezeAndSplayCheckBox" << "squeeze splay separate"
                                 << QStringList{"squeezeOrSplayGroupBox"}
                                 << QStringList{"squeezeAndSplayCategoryGroupBox"} << QStringList()
                                 << QStringList{"fourFingerSqueezeAndSplayCategoryGroupBox",
                                                "threeFingerSqueezeAndSplayCategoryGroupBox"};
    QTest::newRow("three finger") << "threeFingerSqueezeAndSplayCheckBox" << "three finger squeeze splay separate"
                                  << QStringList{"threeFingerSqueezeOrSplayGroupBox"}
                                  << QStringList{"threeFingerSqueezeAndSplayCategoryGroupBox"} << QStringList()
                                  << QStringList{"squeezeAndSplayCategoryGroupBox"};
    QTest::newRow("two finger swipes") << "useTwoFingerSwipesCheckbox" << "use two finger swipes"
                                       << QStringList{"twoFingerSwipeCategoryGroupBox"}
                                       << QStringList{"twoFingerDragCategoryGroupBox"} << QStringList() << QStringList();
    QTest::newRow("four finger swipes") << "useFourFingerSwipesCheckbox" << "use four finger swipes"
                                        << QStringList{"fourFingerSwipeCategoryGroupBox"}
                                        << QStringList{"fourFingerDragCategoryGroupBox"} << QStringList() << QStringList();
    QTest::newRow("one finger edge") << "enableOneFingerEdgeSwipeCheckBox" << "enable one finger swiping from screen edge"
                                     << QStringList() << QStringList() << QStringList{"oneFingerEdgeSwipeCategoryGroupBox"} << QStringList();
    QTest::newRow("tuio in") << "receiveFromTUIOCheckBox" << "receive touches from tuio" << QStringList() << QStringList()
                             << QStringList{"tuioClientPortLineEdit", "receiveFromTUIOPortLabel", "tuioDisplayComboBox"} << QStringList();
    QTest::newRow("tuio out") << "resendTUIOCheckBox" << "resend tuio touches" << QStringList() << QStringList()
                              << QStringList{"tuioServerHostLabel", "tuioServerHostLineEdit", "tuioServerPortLabel",
                                             "tuioServerPortLineEdit"} << QStringList();
}

void TestGesturesAppPreferences::dependentRules()
{
    QFETCH(QString, check);
    QFETCH(QString, preference);
    QFETCH(QStringList, shownWhenChecked);
    QFETCH(QStringList, shownWhenUnchecked);
    QFETCH(QStringList, enabledWhenChecked);
    QFETCH(QStringList, untouched);
    auto window = makeWindow();
    window->show();
    // Changes away from the first tab. What is checked is whether a widget was hidden itself,
    // which does not depend on the tab in front.
    window->form()->tabWidget->setCurrentIndex(2);
    auto* box = window->findChild<QCheckBox*>(check);
    QVERIFY(box);
    QSignalSpy changed(window.get(), &SettingsWindow::settingsChanged);
    auto widget = [&](const QString& name) { return window->findChild<QWidget*>(name); };
    // Both states are worked out before the first click. A box that starts unchecked gives true,
    // then false, so it is switched over once and back again, whatever its default is.
    for (bool state : {!box->isChecked(), box->isChecked()}) {
        box->click();
        QCOMPARE(box->isChecked(), state);
        QCOMPARE(storedGesture(preference.toLatin1().constData()), QString::number(int(state)));
        for (const QString& name : shownWhenChecked)
            QCOMPARE(widget(name)->isHidden(), !state);
        for (const QString& name : shownWhenUnchecked)
            QCOMPARE(widget(name)->isHidden(), state);
        for (const QString& name : untouched)
            QVERIFY(!widget(name)->isHidden());
        for (const QString& name : enabledWhenChecked)
            QCOMPARE(widget(name)->isEnabled(), state);
    }
    // One notice for each of the two clicks; the dependent widgets change without adding their
    // own.
    QCOMPARE(changed.count(), 2);
    // The refresh applies the same rules from the stored settings.
    storeGesture(preference.toLatin1().constData(), QStringLiteral("1"));
    // Here the setting changes without a click, so the refresh alone has to bring the widgets into
    // line.
    window->refreshSettings();
    for (const QString& name : shownWhenChecked)
        QVERIFY(!widget(name)->isHidden());
    for (const QString& name : enabledWhenChecked)
        QVERIFY(widget(name)->isEnabled());
}

void TestGesturesAppPreferences::applicationLists()
{
    QTemporaryDir apps;
    // The desktop files made below become the installed applications of the user, so the test does
    // not depend on what this machine has there.
    qputenv("XDG_DATA_HOME", QFile::encodeName(apps.path()));
    makeApplication(apps.path(), "com.example.zeta", "Zeta");
    makeApplication(apps.path(), "com.example.paint", "Paint/Pro 10");
    makeApplication(apps.path(), "com.example.paint9", "paint/Pro 9");
    auto window = makeWindow();
    Ui::SettingsWindowActions* ui = window->form();
    QSignalSpy changed(window.get(), &SettingsWindow::settingsChanged);
    QVERIFY(!ui->paintingAppsRemoveButton->isEnabled());

    theDialogs.answers = QList<int>{QDialog::Accepted};
    // An id no longer installed is left out.
    theDialogs.applications = QStringList{"com.example.zeta", "com.example.paint", "com.example.gone",
                                          "com.example.paint9"};
    ui->paintingAppsAddButton->click();
    QCOMPARE(changed.count(), 1);
    // Three applications are added in one write and one notice, not one for each application.
    QCOMPARE(writeCount(), 1);
    QCOMPARE(theDialogs.dialogs.first().title, QStringLiteral("Select one or more applications"));
    QStringList shown;
    for (int k = 0; k < ui->paintingAppsListWidget->count(); ++k)
        shown << ui->paintingAppsListWidget->item(k)->text();
    // Slashes are taken out of the names: "Paint/Pro 10" becomes "PaintPro 10". The order counts
    // numbers as numbers, so 9 comes before 10, although by characters "1" would come before "9".
    QCOMPARE(shown, QStringList({"paintPro 9", "PaintPro 10", "Zeta"}));
    QCOMPARE(getAppListPreference("painting apps").value("com.example.paint"), QStringLiteral("PaintPro 10"));

    // The first and the last row are selected with one left between them. Removing by row number
    // would have to allow for the rows moving up after the first removal.
    ui->paintingAppsListWidget->item(0)->setSelected(true);
    ui->paintingAppsListWidget->item(2)->setSelected(true);
    QVERIFY(ui->paintingAppsRemoveButton->isEnabled());
    ui->paintingAppsRemoveButton->click();
    QCOMPARE(ui->paintingAppsListWidget->count(), 1);
    QCOMPARE(ui->paintingAppsListWidget->item(0)->data(Qt::UserRole).toString(), QStringLiteral("com.example.paint"));
    QVERIFY(ui->paintingAppsListWidget->selectedItems().isEmpty());
    // Nothing is selected after the removal, so the button has to go back to disabled.
    QVERIFY(!ui->paintingAppsRemoveButton->isEnabled());

    // A cancelled dialog stores the list unchanged and still announces it.
    theDialogs.answers = QList<int>{QDialog::Rejected};
    ui->webBrowsersAddButton->click();
    // The third notice after adding and removing, even though the list is the same as before.
    QCOMPARE(changed.count(), 3);
    QCOMPARE(ui->webBrowsersListWidget->count(), sortedAppList("web browsers").size());
    qunsetenv("XDG_DATA_HOME");
}

void TestGesturesAppPreferences::helpButtonFollowsItsFile()
{
    // The folder lies under the root that initTestCase() set through VORN_ROOT.
    const QString folder = theRoot.filePath("Library/Application Support/VORN/help");
    QDir().mkpath(folder);
    QFile help(folder + QStringLiteral("/TPhelp.htm"));
    QVERIFY(help.open(QIODevice::WriteOnly));
    // The file stays empty; that it exists is enough for the button to appear.
    help.close();
    auto window = makeWindow();
    window->show();
    Ui::SettingsWindowActions* ui = window->form();
    QVERIFY(!ui->helpButton->isHidden());
    ui->tabWidget->setCurrentIndex(1);
    // The second tab's topic has no file here, so its help button is hidden and would not open
    // anything that is not there.
    QVERIFY(ui->helpButton->isHidden());
    ui->tabWidget->setCurrentIndex(0);
    QVERIFY(!ui->helpButton->isHidden());
    // The tab's topic file opens with the desktop's viewer for it.
    const int before = theWorkspace.opened().size();
    ui->helpButton->click();
    QCOMPARE(theWorkspace.opened().mid(before), QStringList{QUrl::fromLocalFile(help.fileName()).toString()});
}

// The rows with a button or a group box leave the input empty, because there the click itself is
// the input. For time fields the value can differ from the input when the entry is not accepted.
void TestGesturesAppPreferences::globalControlsStore_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("preference");
    QTest::addColumn<QString>("value");
    // 10 is too short a time and the default of 400 is stored; 20 in the next row is taken as it
    // is.
    QTest::newRow("double tap 10") << "doubleTapTimeLineEdit" << "10" << "double tap time" << "400";
    QTest::newRow("double tap 20") << "doubleTapTimeLineEdit" << "20" << "double tap time" << "20";
    QTest::newRow("letters") << "twoFingerDoubleTapTimeLineEdit" << "abc" << "two finger double tap time" << "400";
    // 4294967295 is beyond 2147483647, the largest int, and counts as no number, like letters. The
    // row after it shows that the limit itself is still accepted.
    QTest::newRow("past an int") << "threeFingerDoubleTapTimeLineEdit" << "4294967295" << "three finger double tap time"
                                 << "400";
    QTest::newRow("largest int") << "threeFingerDoubleTapTimeLineEdit" << "2147483647" << "three finger double tap time"
                                 << "2147483647";
    QTest::newRow("port") << "tuioClientPortLineEdit" << "4000" << "tuio client port" << "4000";
    // The host is stored as typed, without a check of its form.
    QTest::newRow("host unchecked") << "tuioServerHostLineEdit" << "not a host!" << "tuio server host" << "not a host!";
    QTest::newRow("drag threshold") << "dragPixelThresholdLineEdit" << "25" << "drag pixel threshold" << "25";
    QTest::newRow("second display") << "tuioDisplayComboBox" << "1" << "tuio display" << "1";
    QTest::newRow("KeyUp") << "useKeyUpRadioButton" << "" << "on screen keyboard" << "keyup";
    QTest::newRow("tablet") << "tabletCheckBox" << "" << "touches simulate tablet" << "1";
    QTest::newRow("force press off") << "forcePressCategoryGroupBox" << "" << "enable force press" << "1";
    QTest::newRow("jitter") << "jitterCorrectionSlider" << "20" << "jitterSmoothing" << "20";
    QTest::newRow("switching") << "allowGestureSwitchingCheckBox" << "" << "allowSwitchingGesturesForSameFingers" << "1";
    QTest::newRow("rotate separate") << "rotateSeparateCheckBox" << "" << "rotate left right separate" << "1";
    QTest::newRow("edge swipe") << "enableOneFingerEdgeSwipeCheckBox" << "" << "enable one finger swiping from screen edge"
                                << "1";
    QTest::newRow("squeeze sensitivity") << "squeezeSplaySensitivitySlider" << "7" << "squeeze splay sensitivity" << "7";
}

void TestGesturesAppPreferences::globalControlsStore()
{
    QFETCH(QString, control);
    QFETCH(QString, input);
    QFETCH(QString, preference);
    QFETCH(QString, value);
    // A stored display 1 gives the list two entries on a desktop with one screen, so that there is
    // an index 1 to choose.
    storeGesture("tuio display", QStringLiteral("1"));
    auto window = makeWindow();
    QSignalSpy changed(window.get(), &SettingsWindow::settingsChanged);
    QWidget* widget = window->findChild<QWidget*>(control);
    QVERIFY(widget);
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        finishEditing(edit, input);
        // The field keeps what was typed even when something else is stored: "abc" stays visible
        // while the setting is 400.
        QCOMPARE(edit->text(), input);
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        emit combo->activated(input.toInt());
    } else if (auto* slider = qobject_cast<QSlider*>(widget)) {
        // The slider reports the change by itself, provided the input differs from the default, as
        // 20 does from 5 and 7 from 10.
        slider->setValue(input.toInt());
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        // The box is unchecked while the signal says true. The row expects 1, so what is stored is
        // the value the signal carries.
        group->setChecked(false);
        emit group->clicked(true);
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->click();
    }
    QCOMPARE(storedGesture(preference.toLatin1().constData()), value);
    QCOMPARE(changed.count(), 1);
}

// A press begins at the activation pressure and ends at the deactivation pressure, so the second
// has to stay below the first. The test lowers the first under the second and expects the second
// to give way.
void TestGesturesAppPreferences::forcePairsAndDoubleTapNotice()
{
    auto window = makeWindow();
    Ui::SettingsWindowActions* ui = window->form();
    QSignalSpy changed(window.get(), &SettingsWindow::settingsChanged);
    ui->forcePressDeactivationPressureSpinBox->setValue(50);
    // Setting 50 has already caused a notice; from here on only those of the next change count.
    changed.clear();
    ui->forcePressActivationPressureSpinBox->setValue(40);
    QCOMPARE(storedGesture("force press activation pressure"), QStringLiteral("26214"));
    // Activation went to 40, below the 50 set before, so deactivation moves to 39, one percent
    // under it.
    QCOMPARE(ui->forcePressDeactivationPressureSpinBox->value(), 39);
    // 0.39 × 65535 = 25558.65, stored as 25559, while the 40 percent above make exactly 26214.
    QCOMPARE(storedGesture("force press deactivation pressure"), QStringLiteral("25559"));
    QCOMPARE(changed.count(), 2);
    markWrites();
    window->refreshSettings();
    // Converting to percent and back has to be stable. The stored 26214 and 25559 read as 40 and
    // 39 again, so the refresh finds nothing to correct.
    QCOMPARE(writeCount(), 0);

    // The double-tap notice until its box is ticked.
    theDialogs.answers = QList<int>{QDialog::Accepted, QDialog::Accepted};
    // Runs while the notice is open and ticks its box, as the user would before closing it.
    theDialogs.onExec = [](QDialog& dialog) {
        if (auto* box = qobject_cast<QMessageBox*>(&dialog))
            box->checkBox()->setChecked(true);
    };
    ui->doubleTapCategoryGroupBox->setChecked(true);
    // setChecked alone emits no clicked signal, and the notice belongs to the user's click.
    emit ui->doubleTapCategoryGroupBox->clicked(true);
    QCOMPARE(storedGesture("double tap enabled"), QStringLiteral("1"));
    QCOMPARE(theDialogs.dialogs.size(), 1);
    QCOMPARE(theDialogs.dialogs.first().text, QStringLiteral("Enabling Double Tap will cause all Tap gestures to be delayed"));
    QCOMPARE(storedGesture("dontShowDoubleTapWarning"), QStringLiteral("1"));
    emit ui->doubleTapCategoryGroupBox->clicked(false);
    emit ui->doubleTapCategoryGroupBox->clicked(true);
    // Still one dialog after switching off and on again, because the ticked box was stored as
    // dontShowDoubleTapWarning.
    QCOMPARE(theDialogs.dialogs.size(), 1);
}

void TestGesturesAppPreferences::screenshots()
{
    store(QStringLiteral("gesture action Tap"), QStringLiteral("click"));
    store(QStringLiteral("gesture action Two Finger Drag"), QStringLiteral("scroll"));
    // Without accessibility the pictures also show the longest texts, with the suffixes and
    // warning labels that otherwise stay hidden.
    theAx.trusted = false;
    SettingsWindowActions window;
    // Only the height is chosen; the width is fixed by the window.
    window.resize(window.width(), 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QStringList names{"taps-and-presses", "drags-and-swipes", "pinch-and-rotate", "other-settings"};
    for (int k = 0; k < 4; ++k) {
        window.form()->tabWidget->setCurrentIndex(k);
        // Lets the new tab lay itself out and paint before the picture is taken.
        QApplication::processEvents();
        const QString path = saveScreenshot(window, QStringLiteral("gestures-preferences-") + names.at(k));
        QVERIFY(!path.isEmpty());
        const QImage image(path);
        QCOMPARE(image.width(), window.maximumWidth());
        QVERIFY(image.height() >= 600);
        // Catches a picture that has the right size but shows nothing.
        QVERIFY2(nonFlat(image), qPrintable(names.at(k)));
        // The whole page, also what the window shows only when scrolled.
        auto* page = window.form()->tabWidget->currentWidget()->findChild<QScrollArea*>();
        QVERIFY(page && page->widget());
        // Pictures the widget inside the scroll area, which has its full height whatever part of
        // it is in view.
        QVERIFY(!saveScreenshot(*page->widget(), QStringLiteral("gestures-preferences-") + names.at(k) + "-whole")
                     .isEmpty());
    }
}

QTEST_MAIN(TestGesturesAppPreferences)
#include "tst_gesturesapppreferences.moc"
