// The keyboard layouts of a private X server's keymap (set as a user sets them, with setxkbmap):
// their names, the current one and switching, key texts with Shift and AltGr, the unshifted
// keysym of a key, the live modifiers and keys down as another client holds them, a keymap
// changed meanwhile, a lost connection and no server at all.

#include "xvfbserver.h"

#include "platform/mackeytable.h"
#include "platform/x11/xkbinputsources.h"

#include <QProcess>
#include <QtTest>

#include "xconnections.h"
#include "xuserinput.h" // after Qt: Xlib's macros clash with Qt's headers

namespace {
// Layouts go by the full names the keymap gives them, while setxkbmap takes the short ones:
// setLayouts("us,de") makes kUS and kGerman available and leaves kRussian unknown.
const QString kUS = QStringLiteral("English (US)");
const QString kGerman = QStringLiteral("German");
const QString kRussian = QStringLiteral("Russian");

// Mac key codes by the US key that carries their keysym.
enum : quint16 { kA = 0x00, kQ = 0x0C, kE = 0x0E, kY = 0x10, kOne = 0x12, kSlash = 0x2C, kKeypad5 = 0x57, kReturn = 0x24,
                 kShift = 0x38 };
}

// One server, one simulated user and one sources object serve all the tests, so a layout selected,
// a keymap set or a key held in one test is still there in the next. init() puts back only the
// selected layout; a test that changes anything else must restore it itself.
class TestInputSources : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void theLayoutsOfTheKeymap();
    void keyTexts_data();
    void keyTexts();
    void theUnshiftedKeysymOfAKey();
    void theLiveKeyboard();
    void aKeymapChangedMeanwhile();
    void aLostConnectionAndNoServer();

private:
    bool setLayouts(const QString& layouts, const QByteArray& display = QByteArray());

    // Members are destroyed in reverse order, so the sources and the user go before the server
    // they talk to.
    XvfbServer theServer;
    XUserInput theUser;
    std::unique_ptr<XkbInputSources> theSources;
};

// Runs setxkbmap to its end, so the server has the new keymap when this returns. An empty display
// means the test's own server. False covers a failing exit code as well as a program that is
// missing or crashes, since execute() then returns a negative number.
bool TestInputSources::setLayouts(const QString& layouts, const QByteArray& display)
{
    const QString name = QString::fromLatin1(display.isEmpty() ? theServer.displayName() : display);
    return QProcess::execute(QStringLiteral("setxkbmap"), {QStringLiteral("-display"), name, QStringLiteral("-layout"), layouts})
        == 0;
}

void TestInputSources::initTestCase()
{
    // The order matters: the display name is used only once the server runs, and both layouts are
    // in the keymap before the sources are made.
    QVERIFY2(theServer.start(), qPrintable(theServer.error()));
    QVERIFY(setLayouts(QStringLiteral("us,de")));
    QVERIFY(theUser.open(theServer.displayName()));
    theSources = std::make_unique<XkbInputSources>(theServer.displayName());
}

void TestInputSources::init()
{
    // Runs before every data row too, so each row of keyTexts begins with the US layout selected.
    QVERIFY(theSources->select(kUS));
}

void TestInputSources::theLayoutsOfTheKeymap()
{
    QCOMPARE(theSources->currentKeyboardLayout(), kUS);
    QCOMPARE(theSources->enabledSources(kGerman), QStringList{kGerman});
    QVERIFY(theSources->enabledSources(kRussian).isEmpty());
    // The keyboard viewer is an input source by name but no layout of the keymap, so it yields an
    // empty list like an unknown layout.
    QVERIFY(theSources->enabledSources(QString::fromLatin1(InputSources::kKeyboardViewer)).isEmpty());
    QVERIFY(theSources->hasKeyLayoutData(kGerman));
    QVERIFY(!theSources->hasKeyLayoutData(QStringLiteral("com.apple.keylayout.US")));

    QVERIFY(theSources->select(kGerman));
    QCOMPARE(theSources->currentKeyboardLayout(), kGerman);
    QCOMPARE(theSources->currentAsciiCapableKeyboardLayout(), kGerman);
    // A refused selection must leave the current layout as it was, here German and not the first
    // of the keymap.
    QVERIFY(!theSources->select(kRussian));
    QCOMPARE(theSources->currentKeyboardLayout(), kGerman);
}

void TestInputSources::keyTexts_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<bool>("option");
    QTest::addColumn<QString>("text");
    QTest::newRow("us a") << kUS << int(kA) << false << false << QStringLiteral("a");
    QTest::newRow("us Shift 1") << kUS << int(kOne) << true << false << QStringLiteral("!");
    QTest::newRow("us Shift /") << kUS << int(kSlash) << true << false << QStringLiteral("?");
    QTest::newRow("us: Option changes no character") << kUS << int(kA) << false << true << QStringLiteral("a");
    // translateKey has no argument for Num Lock, yet the keypad key has to give its digit.
    QTest::newRow("the keypad's digit") << kUS << int(kKeypad5) << false << false << QStringLiteral("5");
    QTest::newRow("Return has no character") << kUS << int(kReturn) << false << false << QString();
    // The key that types y on a German keyboard, where the US z is.
    QTest::newRow("de y") << kGerman << int(kY) << false << false << QStringLiteral("y");
    QTest::newRow("de Shift y") << kGerman << int(kY) << true << false << QStringLiteral("Y");
    QTest::newRow("de Shift 1") << kGerman << int(kOne) << true << false << QStringLiteral("!");
    QTest::newRow("de AltGr q") << kGerman << int(kQ) << false << true << QStringLiteral("@");
    QTest::newRow("de AltGr e") << kGerman << int(kE) << false << true << QStringLiteral("€");
    QTest::newRow("a key code past the table") << kUS << 200 << false << false << QString();
    QTest::newRow("a layout not in the keymap") << kRussian << int(kA) << false << false << QString();
}

void TestInputSources::keyTexts()
{
    QFETCH(QString, layout);
    QFETCH(int, code);
    QFETCH(bool, shift);
    QFETCH(bool, option);
    QFETCH(QString, text);
    // The US layout is current in every row, so the German rows also show that the text comes from
    // the layout named and not from the one selected.
    QCOMPARE(theSources->translateKey(layout, quint16(code), shift, option), text);
}

void TestInputSources::theUnshiftedKeysymOfAKey()
{
    // These are keycodes, which stand for physical keys: z keeps its value when the layout changes
    // below, and only the keysym read from it differs.
    const KeyCode one = XKeysymToKeycode(theUser.display(), XK_1);
    const KeyCode z = XKeysymToKeycode(theUser.display(), XK_z); // in the US layout
    QCOMPARE(theSources->unshiftedKeysym(one), quint32(XK_1)); // "!" is Shift and this key
    QCOMPARE(theSources->unshiftedKeysym(z), quint32(XK_z));
    QVERIFY(theSources->select(kGerman));
    QCOMPARE(theSources->unshiftedKeysym(z), quint32(XK_y));
    // The way from a pressed key to a Mac code: under German the US z key gives XK_y, and the
    // table turns that into 0x10, the code of y.
    QCOMPARE(MacKeyTable::keyCode(theSources->unshiftedKeysym(z)), int(kY));
    // X keycodes run from 8 to 255, so 0 and 4000 lie on either side of the range and both must
    // give no keysym.
    QCOMPARE(theSources->unshiftedKeysym(0), quint32(0));
    QCOMPARE(theSources->unshiftedKeysym(4000), quint32(0));
}

void TestInputSources::theLiveKeyboard()
{
    QCOMPARE(theSources->currentModifierFlags(), quint64(0));
    QVERIFY(!theSources->isKeyDown(kShift));
    theUser.key(XK_Shift_L, true);
    theUser.key(XK_Control_L, true);
    theUser.key(XK_Super_L, true);
    // The whole set is compared, so an extra flag fails this just as a missing one does.
    QCOMPARE(theSources->currentModifierFlags(), quint64(MacKeyTable::Shift | MacKeyTable::Command | MacKeyTable::Control));
    QVERIFY(theSources->isKeyDown(kShift));
    theUser.key(XK_Super_L, false);
    theUser.key(XK_Control_L, false);
    theUser.key(XK_Shift_L, false);
    QCOMPARE(theSources->currentModifierFlags(), quint64(0));
    QVERIFY(!theSources->isKeyDown(kShift));
    QVERIFY(!theSources->isKeyDown(0x40)); // F17: no such key here
}

void TestInputSources::aKeymapChangedMeanwhile()
{
    // Has the sources answer from the old keymap first, so that what follows shows them noticing a
    // change made by another process.
    QCOMPARE(theSources->currentKeyboardLayout(), kUS);
    QVERIFY(setLayouts(QStringLiteral("ru,us")));
    QCOMPARE(theSources->enabledSources(kRussian), QStringList{kRussian});
    QVERIFY(theSources->enabledSources(kGerman).isEmpty());
    QVERIFY(theSources->select(kRussian));
    // No Latin letters: the ASCII-capable layout is the other one.
    QCOMPARE(theSources->currentAsciiCapableKeyboardLayout(), kUS);
    // Puts back the keymap the tests share, and checks that a second change is noticed as well.
    QVERIFY(setLayouts(QStringLiteral("us,de")));
    QVERIFY(theSources->hasKeyLayoutData(kGerman));
}

void TestInputSources::aLostConnectionAndNoServer()
{
    XkbInputSources sources(theServer.displayName());
    QCOMPARE(sources.currentKeyboardLayout(), kUS);
    QVERIFY(xconnections::breakConnections(theServer.displayName(), {ConnectionNumber(theUser.display())}) >= 1);
    // The call that finds it gone answers as no keyboard; the next one connects again. Said once.
    QTest::ignoreMessage(QtWarningMsg, "The X server went away: no keyboard until it is back");
    QCOMPARE(sources.currentModifierFlags(), quint64(0));
    sources.currentKeyboardLayout();
    // Shift and A give "A" only if the keymap was read again after reconnecting; without a
    // keyboard the text would be empty.
    QCOMPARE(sources.translateKey(kUS, kA, true, false), QStringLiteral("A"));

    const xconnections::UnusedDisplay unused;
    XkbInputSources nowhere(unused.name());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^No keyboard layouts: cannot connect"));
    QCOMPARE(nowhere.currentKeyboardLayout(), QString());
    QVERIFY(nowhere.translateKey(kUS, kA, false, false).isEmpty());
    QVERIFY(!nowhere.select(kUS));
    // 20 is a valid keycode, unlike the 4000 above, so the zero here comes from having no server.
    QCOMPARE(nowhere.unshiftedKeysym(20), quint32(0));
}

QTEST_GUILESS_MAIN(TestInputSources)
#include "tst_inputsources.moc"
