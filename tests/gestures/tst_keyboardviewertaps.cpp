// Taps on the Keyboard Viewer's keys on a fake viewer: which key a point hits, how its modifiers
// latch and let go (a second tap, an ordinary key 20 ms later, the viewer going away), a modifier
// already held on the hardware keyboard, and the viewer that cannot be seen.

#include "platformfakes.h"

#include "vorn-gestures/services/keyboardviewermanager.h"
#include "vorn-gestures/services/tappablekeyboardviewermanager.h"

#include <QtTest>

#include <unistd.h>

namespace {
QStringList theMessages;
QtMessageHandler thePrevious = nullptr;

void recordMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    theMessages.append(text);
    thePrevious(type, context, text);
}

constexpr quint32 kCommand = 0x100000, kOption = 0x80000, kShift = 0x20000, kControl = 0x40000, kFn = 0x800000;

// A key 40 x 30 pixels at column column of the viewer's row at y 200.
QRect keyRect(int column)
{
    return QRect(100 + 40 * column, 200, 40, 30);
}

QPoint keyCentre(int column)
{
    return keyRect(column).center();
}
}

class TestKeyboardViewerTaps : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void whichKeyAPointHits_data();
    void whichKeyAPointHits();
    void aModifierLatchesUntilTappedAgain();
    void anOrdinaryKeyReleasesTheLatchedModifiersLater();
    void aModifierHeldOnTheKeyboardIsReleasedNotLatched();
    void theViewerGoingAwayReleasesTheModifiers();
    void aViewerThatCannotBeSeenGivesNoKey();

private:
    // The viewer of this user: a window whose first group holds a label, the second the keys.
    void runViewer(bool withKeys = true);
    QList<quint32> postedFlags() const;

    FakeAccessibility theAx;
    FakeProcessTable theProcesses;
    RecordingSyntheticInput theInput;
    std::unique_ptr<ScopedPlatformFake<Accessibility>> theAxGuard;
    std::unique_ptr<ScopedPlatformFake<ProcessTable>> theProcessesGuard;
    std::unique_ptr<ScopedPlatformFake<SyntheticInput>> theInputGuard;
    std::unique_ptr<KeyboardViewerManager> theViewer;
    std::unique_ptr<TappableKeyboardViewerManager> theManager;
};

// Key columns of the fixture, left to right.
const QStringList theKeyDescriptions = {
    QStringLiteral("⌘"), QStringLiteral("⌥"), QStringLiteral("⇧"), QStringLiteral("⌃"),
    QStringLiteral("FN"), QStringLiteral("⇪"), QStringLiteral("a"), QStringLiteral("⌘\uFFFC"),
};

void TestKeyboardViewerTaps::initTestCase()
{
    thePrevious = qInstallMessageHandler(recordMessage);
    theAxGuard = std::make_unique<ScopedPlatformFake<Accessibility>>(&theAx);
    theProcessesGuard = std::make_unique<ScopedPlatformFake<ProcessTable>>(&theProcesses);
    theInputGuard = std::make_unique<ScopedPlatformFake<SyntheticInput>>(&theInput);
}

void TestKeyboardViewerTaps::cleanupTestCase()
{
    qInstallMessageHandler(thePrevious);
}

void TestKeyboardViewerTaps::init()
{
    theMessages.clear();
    theAx.trusted = true;
    theInput.heldModifiers = 0;
    theInput.clearPosted();
    theViewer = std::make_unique<KeyboardViewerManager>();
    theManager = std::make_unique<TappableKeyboardViewerManager>(*theViewer);
    theManager->releaseDelayMs = 20;
    runViewer();
}

void TestKeyboardViewerTaps::cleanup()
{
    theManager.reset();
    theViewer.reset();
}

void TestKeyboardViewerTaps::runViewer(bool withKeys)
{
    const AccessibilityElement application = theAx.add({}, {{"AXRole", "AXApplication"}});
    const AccessibilityElement window = theAx.add(application, {{"AXRole", "AXWindow"}});
    theAx.add(window, {{"AXRole", "AXGroup"}}); // empty
    const AccessibilityElement labels = theAx.add(window, {{"AXRole", "AXGroup"}});
    theAx.add(labels, {{"AXRole", "AXStaticText"}, {"AXFrame", QRectF(100, 200, 40, 30)}});
    const AccessibilityElement keys = theAx.add(window, {{"AXRole", "AXGroup"}});
    if (withKeys) {
        for (int column = 0; column < theKeyDescriptions.size(); ++column)
            theAx.add(keys, {{"AXRole", "AXButton"}, {"AXDescription", theKeyDescriptions[column]},
                             {"AXFrame", QRectF(keyRect(column))}});
    } else {
        theAx.add(keys, {{"AXRole", "AXStaticText"}});
    }
    theAx.setApplication(90, application);
    theAx.setHit(QRect(90, 190, 400, 60), window);
    theProcesses.table = {{90, "KeyboardViewer", "", uint(::getuid()), 1}};
}

QList<quint32> TestKeyboardViewerTaps::postedFlags() const
{
    QList<quint32> flags;
    for (const HidSystemEvent& event : theInput.hidEvents()) {
        if (event.type == HidSystemEvent::FlagsChanged)
            flags.append(event.flags);
    }
    return flags;
}

void TestKeyboardViewerTaps::whichKeyAPointHits_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<int>("result");
    QTest::newRow("Command") << keyCentre(0) << 2;
    QTest::newRow("Option") << keyCentre(1) << 3;
    QTest::newRow("Shift") << keyCentre(2) << 4;
    QTest::newRow("Control") << keyCentre(3) << 5;
    QTest::newRow("fn in any case") << keyCentre(4) << 6;
    QTest::newRow("Caps Lock") << keyCentre(5) << 7;
    QTest::newRow("ordinary key") << keyCentre(6) << 1;
    QTest::newRow("object character dropped") << keyCentre(7) << 2;
    QTest::newRow("left top edge") << keyRect(6).topLeft() << 1;
    // The last pixel of Caps Lock, not the first of "a".
    QTest::newRow("right bottom edge") << QPoint(keyRect(5).left() + 39, keyRect(5).top() + 29) << 7;
    QTest::newRow("below the keys, in the window") << QPoint(150, 240) << 0;
}

void TestKeyboardViewerTaps::whichKeyAPointHits()
{
    QFETCH(QPoint, point);
    QFETCH(int, result);
    QCOMPARE(theManager->handleTap(point), result);
    if (result == 7)
        QVERIFY(postedFlags().isEmpty());
}

void TestKeyboardViewerTaps::aModifierLatchesUntilTappedAgain()
{
    QCOMPARE(theManager->handleTap(keyCentre(2)), 4);
    QCOMPARE(theManager->latchedModifiers(), quint64(kShift));
    // The HID system now holds Shift (the fake does not follow posted flags).
    theInput.heldModifiers = kShift;
    QCOMPARE(theManager->handleTap(keyCentre(0)), 2);
    QCOMPARE(theManager->latchedModifiers(), quint64(kShift | kCommand));
    theInput.heldModifiers = kShift | kCommand;
    QCOMPARE(theManager->handleTap(keyCentre(2)), 4);
    QCOMPARE(postedFlags(), (QList<quint32>{kShift, kShift | kCommand, kCommand}));
    QCOMPARE(theManager->latchedModifiers(), quint64(kCommand));

    // fn latches too; Control as well.
    theInput.heldModifiers = kCommand;
    QCOMPARE(theManager->handleTap(keyCentre(4)), 6);
    QCOMPARE(theManager->handleTap(keyCentre(3)), 5);
    QCOMPARE(postedFlags().mid(3), (QList<quint32>{kCommand | kFn, kCommand | kControl}));
}

void TestKeyboardViewerTaps::anOrdinaryKeyReleasesTheLatchedModifiersLater()
{
    QCOMPARE(theManager->handleTap(keyCentre(0)), 2);
    theInput.heldModifiers = kCommand | kShift; // Shift held on the hardware keyboard
    QCOMPARE(theManager->handleTap(keyCentre(6)), 1);
    // The key's own press still sees Command.
    QCOMPARE(postedFlags(), QList<quint32>{kCommand});
    QTRY_COMPARE(postedFlags(), (QList<quint32>{kCommand, kShift}));
    QCOMPARE(theManager->latchedModifiers(), quint64(0));

    // With nothing latched an ordinary key posts nothing.
    QCOMPARE(theManager->handleTap(keyCentre(6)), 1);
    QTest::qWait(60);
    QCOMPARE(postedFlags().size(), 2);
}

void TestKeyboardViewerTaps::aModifierHeldOnTheKeyboardIsReleasedNotLatched()
{
    theInput.heldModifiers = kOption | kShift;
    QCOMPARE(theManager->handleTap(keyCentre(1)), 3);
    QCOMPARE(postedFlags(), QList<quint32>{kShift});
    QCOMPARE(theManager->latchedModifiers(), quint64(0));
}

void TestKeyboardViewerTaps::theViewerGoingAwayReleasesTheModifiers()
{
    QCOMPARE(theManager->handleTap(keyCentre(1)), 3);
    theInput.heldModifiers = kOption;
    emit theViewer->keyboardViewerClosed();
    QCOMPARE(postedFlags(), (QList<quint32>{kOption, 0}));
    QCOMPARE(theManager->latchedModifiers(), quint64(0));

    theInput.heldModifiers = 0; // the release went through
    QCOMPARE(theManager->handleTap(keyCentre(0)), 2);
    theInput.heldModifiers = kCommand;
    emit theViewer->keyboardViewerTerminated();
    emit theViewer->keyboardViewerClosed(); // nothing latched any more: no event
    QCOMPARE(postedFlags(), (QList<quint32>{kOption, 0, kCommand, 0}));
}

void TestKeyboardViewerTaps::aViewerThatCannotBeSeenGivesNoKey()
{
    // A point outside the window: the hit test fails, the keys still decide.
    QCOMPARE(theManager->handleTap(QPoint(700, 700)), 0);
    QVERIFY(theMessages.contains("Could not get UI element under screen position in Keyboard Viewer"));

    theAx.trusted = false;
    QCOMPARE(theManager->handleTap(keyCentre(0)), 0);
    theAx.trusted = true;

    theProcesses.table.clear();
    QCOMPARE(theManager->handleTap(keyCentre(0)), 0);

    runViewer(false);
    QCOMPARE(theManager->handleTap(keyCentre(0)), 0);
    QVERIFY(theMessages.contains("Couldn't get list of buttons in Keyboard Viewer"));
    QVERIFY(postedFlags().isEmpty());
}

QTEST_GUILESS_MAIN(TestKeyboardViewerTaps)
#include "tst_keyboardviewertaps.moc"
