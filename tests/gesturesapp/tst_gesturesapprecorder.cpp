// The preferences window on the desktop's own services (a private X server's input trust,
// listen-only taps, keyboard grab and XKB keymap): every action selectable, and the keystroke
// recorder taking the user's keys from the desktop, its shortcuts included, with shifted keys
// recorded as Shift and their key; a keyboard another program holds leaving the field its own
// keys. Screenshots of the window and of the Tap box's actions.

#include "dialogfakes.h"
#include "fakedriver.h"
#include "platformfakes.h"
#include "screenshot.h"
#include "xvfbserver.h"

#include "ui_settingswindowactions.h"

#include "vorn-gestures/app/appgestureshell.h"
#include "vorn-gestures/app/settingswindowactions.h"
#include "vorn-gestures/services/gesturedata.h"
#include "vorn-gestures/services/keystroketap.h"
#include "vorn-gestures/services/preferencecache.h"

#include "platform/x11/x11eventtaps.h"
#include "platform/eventtaps.h"
#include "platform/mackeytable.h"
#include "platform/x11/x11accessibility.h"
#include "platform/x11/xkbinputsources.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtTest>

#include <X11/keysym.h>

namespace {
// Shift+1 as Qt gives it to a widget: the "!" keysym, the 1 key's code.
void sendShiftedOne(QWidget* target, quint32 keycode)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Exclam, Qt::ShiftModifier, keycode, XK_exclam, 0, QStringLiteral("!"));
    QApplication::sendEvent(target, &press);
}
}

#include "xuserinput.h" // after Qt: Xlib's macros clash with Qt's headers

using namespace vorngestures;

namespace {
constexpr int kTimeoutMs = 5000;
constexpr char kSuffix[] = "(Requires Accessibility)";

QString stored(const QString& key)
{
    return fakedriver::driver().setting(0, key);
}

QString option(const char* name)
{
    return stored(QStringLiteral("gesture action option Tap %1").arg(QLatin1String(name)));
}

bool itemEnabled(QComboBox* box, int k)
{
    auto* model = qobject_cast<QStandardItemModel*>(box->model());
    return model && model->item(k) && model->item(k)->isEnabled();
}

// The keyboard as another program may hold it: false when someone else does.
bool keyboardFree(Display* display)
{
    if (XGrabKeyboard(display, DefaultRootWindow(display), False, GrabModeAsync, GrabModeAsync, CurrentTime)
        != GrabSuccess)
        return false;
    XUngrabKeyboard(display, CurrentTime);
    XSync(display, False);
    return true;
}
}

Q_DECLARE_METATYPE(QList<unsigned long>)

class TestGesturesAppRecorder : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void everyActionIsSelectable();
    void theRecorderTakesTheKeysFromTheDesktop_data();
    void theRecorderTakesTheKeysFromTheDesktop();
    void aKeyboardHeldElsewhereLeavesTheFieldItsKeys();

private:
    // The window, its Tap row on "keystroke", shown and with its field capturing.
    void startCapture();

    XvfbServer theServer;
    XUserInput theUser;
    std::unique_ptr<EventTaps> theTaps;
    std::unique_ptr<X11Accessibility> theTrust;
    std::unique_ptr<XkbInputSources> theKeyboard;
    std::unique_ptr<ScopedPlatformFake<EventTaps>> theTapsGuard;
    std::unique_ptr<ScopedPlatformFake<Accessibility>> theTrustGuard;
    std::unique_ptr<ScopedPlatformFake<InputSources>> theKeyboardGuard;
    AppGestureShell theShell;
    FakeWorkspace theWorkspace;
    ScopedPlatformFake<Workspace> theWorkspaceGuard{&theWorkspace};
    AnsweringDialogRunner theDialogs;
    QTemporaryDir theRoot;
    std::unique_ptr<SettingsWindowActions> theWindow;
    QPushButton* theButton = nullptr;
    QLineEdit* theField = nullptr;
};

void TestGesturesAppRecorder::initTestCase()
{
    QVERIFY(theRoot.isValid());
    qputenv("VORN_ROOT", theRoot.path().toLocal8Bit());
    QVERIFY2(theServer.start(), qPrintable(theServer.error()));
    QVERIFY(theUser.open(theServer.displayName()));
    const QByteArray display = theServer.displayName();
    theTaps = std::make_unique<X11EventTaps>(display);
    theTrust = std::make_unique<X11Accessibility>(display);
    theKeyboard = std::make_unique<XkbInputSources>(display);
    theTapsGuard = std::make_unique<ScopedPlatformFake<EventTaps>>(theTaps.get());
    theTrustGuard = std::make_unique<ScopedPlatformFake<Accessibility>>(theTrust.get());
    theKeyboardGuard = std::make_unique<ScopedPlatformFake<InputSources>>(theKeyboard.get());
    GestureShell::setInstance(&theShell);
    vornkit::DialogRunner::setInstance(&theDialogs);
    // The recorder's tap, as event posting starts it.
    startEventFilteringWorker();
    QTRY_VERIFY_WITH_TIMEOUT(isKeystrokeTapCreated(), kTimeoutMs);
}

void TestGesturesAppRecorder::init()
{
    fakedriver::driver().reset();
    fakedriver::setSetting(0, QStringLiteral("gesture action Tap"), QStringLiteral("keystroke"));
    clearCaches();
}

void TestGesturesAppRecorder::cleanup()
{
    finishInterceptingKeystrokes();
    theWindow.reset();
    QVERIFY2(keyboardFree(theUser.display()), "the keyboard stayed grabbed");
}

void TestGesturesAppRecorder::cleanupTestCase()
{
    stopEventFilteringWorker();
    vornkit::DialogRunner::setInstance(nullptr);
    GestureShell::setInstance(nullptr);
    theKeyboardGuard.reset();
    theTrustGuard.reset();
    theTapsGuard.reset();
}

void TestGesturesAppRecorder::startCapture()
{
    theWindow = std::make_unique<SettingsWindowActions>();
    theWindow->show();
    theWindow->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(theWindow.get()));
    theButton = theWindow->form()->tapGroupBox->findChild<QPushButton*>(QStringLiteral("keystrokeSetButton"));
    theField = theWindow->form()->tapGroupBox->findChild<QLineEdit*>(QStringLiteral("keystrokeLineEdit"));
    QVERIFY(theButton && theField);
    theButton->click();
    QTRY_VERIFY(theField->hasFocus());
    QVERIFY(theButton->isChecked());
}

void TestGesturesAppRecorder::everyActionIsSelectable()
{
    fakedriver::setSetting(0, QStringLiteral("gesture action Tap"), QStringLiteral("click"));
    fakedriver::setSetting(0, QStringLiteral("gesture action Two Finger Drag"), QStringLiteral("scroll"));
    clearCaches();
    SettingsWindowActions window;
    window.resize(window.maximumWidth(), 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSet<QString> selectable;
    for (QComboBox* box : window.gestureComboBoxList()) {
        for (int k = 0; k < box->count(); ++k) {
            QVERIFY2(!box->itemText(k).endsWith(QLatin1String(kSuffix)), qPrintable(box->itemText(k)));
            if (itemEnabled(box, k))
                selectable.insert(box->itemData(k).toString());
        }
    }
    for (const char* action : {"click", "scroll", "click and drag", "keystroke"})
        QVERIFY2(selectable.contains(QLatin1String(action)), action);
    QVERIFY(!window.form()->enableAccessibilityPushButton->isVisible());
    QVERIFY(window.form()->hideCursorCheckBox->isEnabled());
    QVERIFY(!window.form()->hideCursorCheckBox->text().endsWith(QLatin1String(kSuffix)));
    QVERIFY(!saveScreenshot(window, QStringLiteral("gestures-preferences-trusted")).isEmpty());

    // The actions of the Tap and Two Finger Drag boxes as the user opens them.
    for (const char* name : {"tapComboBox", "twoFingerDragComboBox"}) {
        QComboBox* box = window.findChild<QComboBox*>(QLatin1String(name));
        QVERIFY2(box, name);
        box->showPopup();
        QAbstractItemView* list = box->view();
        QTRY_VERIFY(list->isVisible());
        list->scrollToTop(); // from the first action on
        QVERIFY(!saveScreenshot(*list, QStringLiteral("gestures-preferences-%1-trusted").arg(QLatin1String(name)))
                     .isEmpty());
        box->hidePopup();
    }
}

void TestGesturesAppRecorder::theRecorderTakesTheKeysFromTheDesktop_data()
{
    QTest::addColumn<QList<unsigned long>>("modifiers"); // keysyms held around the key
    QTest::addColumn<unsigned long>("keysym");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("text"); // as stored
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("desktopShortcut"); // the desktop holds the combination
    QTest::newRow("! is Shift and 1") << QList<unsigned long>{XK_Shift_L} << (unsigned long)XK_1 << 0x12
                                      << int(MacKeyTable::Shift) << QStringLiteral("Shift 1") << QStringLiteral("Shift 1")
                                      << false;
    QTest::newRow("Shift Tab") << QList<unsigned long>{XK_Shift_L} << (unsigned long)XK_Tab << 0x30
                               << int(MacKeyTable::Shift) << QStringLiteral("Shift Tab") << QStringLiteral("Shift Tab")
                               << false;
    QTest::newRow("the desktop's Control Alt T") << QList<unsigned long>{XK_Control_L, XK_Alt_L} << (unsigned long)XK_t
                                                 << 0x11 << int(MacKeyTable::Command | MacKeyTable::Option)
                                                 << QStringLiteral("Command Option T") << QStringLiteral("Ctrl Alt T")
                                                 << true;
}

void TestGesturesAppRecorder::theRecorderTakesTheKeysFromTheDesktop()
{
    QFETCH(QList<unsigned long>, modifiers);
    QFETCH(unsigned long, keysym);
    QFETCH(int, code);
    QFETCH(int, flags);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QFETCH(bool, desktopShortcut);
    // The shortcut, held by another client as a window manager holds it.
    XUserInput desktop;
    QVERIFY(desktop.open(theServer.displayName()));
    Display* wm = desktop.display();
    if (desktopShortcut) {
        XGrabKey(wm, XKeysymToKeycode(wm, KeySym(keysym)), ControlMask | Mod1Mask, DefaultRootWindow(wm), False,
                 GrabModeAsync, GrabModeAsync);
        XSync(wm, False);
    }

    startCapture();
    QVERIFY2(!keyboardFree(theUser.display()), "the recorder does not hold the keyboard");
    QSignalSpy changed(theWindow.get(), &SettingsWindow::settingsChanged);
    for (unsigned long modifier : modifiers)
        theUser.key(KeySym(modifier), true);
    theUser.key(KeySym(keysym), true);
    theUser.key(KeySym(keysym), false);
    for (auto it = modifiers.crbegin(); it != modifiers.crend(); ++it)
        theUser.key(KeySym(*it), false);

    QTRY_COMPARE_WITH_TIMEOUT(option("keystroke code"), QString::number(code + 1), kTimeoutMs);
    QCOMPARE(option("keystroke modifiers"), QString::number(flags + 1));
    QCOMPARE(option("keystroke text"), text);
    QCOMPARE(theField->text(), shown);
    QTRY_VERIFY(!theField->hasFocus() && !theButton->isChecked());
    QCOMPARE(changed.count(), 1);
    // The capture is over: the keyboard is everyone's again, and the desktop never saw the keys.
    QTRY_VERIFY_WITH_TIMEOUT(keyboardFree(theUser.display()), kTimeoutMs);
    XSync(wm, False);
    int desktopPresses = 0;
    while (XPending(wm) > 0) {
        XEvent event;
        XNextEvent(wm, &event);
        desktopPresses += event.type == KeyPress;
    }
    QCOMPARE(desktopPresses, 0);
}

void TestGesturesAppRecorder::aKeyboardHeldElsewhereLeavesTheFieldItsKeys()
{
    XUserInput other;
    QVERIFY(other.open(theServer.displayName()));
    Display* display = other.display();
    QCOMPARE(XGrabKeyboard(display, DefaultRootWindow(display), False, GrabModeAsync, GrabModeAsync, CurrentTime),
             GrabSuccess);
    XSync(display, False);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Unable to intercept all keystrokes: another program holds "
                                                          "the keyboard"));
    startCapture();
    // The field's own key event, as Qt gives it for Shift+1: the "!" keysym, the 1 key's code.
    const quint32 one = XKeysymToKeycode(display, XK_1);
    sendShiftedOne(theField, one);
    QCOMPARE(option("keystroke code"), QString::number(0x12 + 1));
    QCOMPARE(option("keystroke modifiers"), QString::number(MacKeyTable::Shift + 1));
    other.close();
}

QTEST_MAIN(TestGesturesAppRecorder)
#include "tst_gesturesapprecorder.moc"
