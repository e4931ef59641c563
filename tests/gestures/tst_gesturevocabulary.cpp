// The gesture vocabulary (reverse gestures, edge-swipe bases, action classes, tap gestures,
// multi-finger types), the touch-map predicates and the operations on gesture records.

#include "vorn-gestures/engine/gesturevocabulary.h"
#include "vorn-gestures/recognition/gesturerecordops.h"
#include "vorn-gestures/recognition/touchmaps.h"

#include "fakegestureshell.h"

#include <QtTest>

namespace {
// Builds one touch for the map tests. The default pressure of -1 stands for a contact that reports
// none, which the predicates tell apart from a real pressure of 0. Only screenPosition is filled
// in, and that is what touchesCentroid averages.
HXStylus contact(qint32 state, double pressure = -1, Vector2D screen = {}, qint32 kind = HXStylusKindFinger)
{
    HXStylus stylus;
    stylus.kind = kind;
    stylus.state = state;
    stylus.screenPosition = screen;
    stylus.pressure = pressure;
    return stylus;
}

// A record whose start and current pixels name their finger: x = 10 * finger, y = 1 for the
// start and 2 for the current position.
HXGestureData numberedFingers()
{
    // The number is the slot in the record, not the place from left to right: the rows further
    // down expect leftmost to pick slot 1 (x 10), rightmost slot 2 (x 20) and centre slot 3 (x
    // 30).
    HXGestureData data;
    data.startPixel1 = {10, 1};
    data.startPixel2 = {20, 1};
    data.startPixel3 = {30, 1};
    data.pixel1 = {10, 2};
    data.pixel2 = {20, 2};
    data.pixel3 = {30, 2};
    return data;
}
}

// Most tests are table driven: Qt Test runs the _data function first, then calls the test once for
// each row. Those that read options or preferences go through the one shell held here.
class TestGestureVocabulary : public QObject
{
    Q_OBJECT
private slots:
    void reverseGestures_data();
    void reverseGestures();
    void reversesAreMutual();
    void actionClasses_data();
    void actionClasses();
    void gestureClasses();
    void emptyTouchMap();
    void touchMapPredicates();
    void mergeKeepsEveryStep();
    void tapFinger_data();
    void tapFinger();
    void dragFinger_data();
    void dragFinger();
    void preferenceTypes_data();
    void preferenceTypes();

private:
    // Lives as long as the test object, so an option or preference set in one row is still there
    // in the next unless the test clears or overwrites it.
    FakeGestureShell theShell;
};

void TestGestureVocabulary::reverseGestures_data()
{
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<QString>("reverse");
    // An edge swipe reverses to a swipe without the edge: left from the edge gives plain right. No
    // edge swipe is therefore in the list of mutual reverses below.
    QTest::newRow("an edge swipe: the plain swipe the other way")
        << "swipe two fingers left from edge" << "swipe two fingers right";
    QTest::newRow("the other edge swipe") << "swipe two fingers right from edge" << "swipe two fingers left";
    QTest::newRow("three finger squeeze has none") << "three finger squeeze" << "";
    QTest::newRow("one-finger edge swipes have none") << "swipe one finger left from edge" << "";
    QTest::newRow("pinch and spread has none") << "pinch and spread" << "";
    // The lower-case "pinch" does have a reverse, as reversesAreMutual checks, so only the capital
    // makes this lookup fail.
    QTest::newRow("names compare with their case") << "Pinch" << "";
    QTest::newRow("four fingers up") << "swipe four fingers up" << "swipe four fingers down";
    QTest::newRow("five finger splay") << "splay" << "squeeze";
}

void TestGestureVocabulary::reverseGestures()
{
    QFETCH(QString, gesture);
    QFETCH(QString, reverse);
    QCOMPARE(reverseGesture(gesture), reverse);
}

void TestGestureVocabulary::reversesAreMutual()
{
    // One gesture of a pair is enough, because the loop goes to the reverse and back again.
    const QStringList mutual = {"swipe two fingers up",   "swipe two fingers right",   "swipe three fingers up",
                                "swipe three fingers right", "swipe four fingers up", "swipe four fingers right",
                                "pinch", "squeeze", "four finger squeeze", "rotate left"};
    for (const QString& gesture : mutual) {
        const QString reverse = reverseGesture(gesture);
        // A gesture that was its own reverse would pass the round trip below, so it is ruled out
        // first. The message names the gesture, since a loop has no row name to show which one
        // failed.
        QVERIFY2(!reverse.isEmpty() && reverse != gesture, qPrintable(gesture));
        QCOMPARE(reverseGesture(reverse), gesture);
    }
    // The base keeps the direction, unlike the reverse: left from the edge has the base left but
    // the reverse right.
    QCOMPARE(edgeSwipeBaseGestures("swipe two fingers left from edge"), QSet<QString>{"swipe two fingers left"});
    QCOMPARE(edgeSwipeBaseGestures("swipe two fingers right from edge"), QSet<QString>{"swipe two fingers right"});
    QVERIFY(edgeSwipeBaseGestures("swipe two fingers left").isEmpty());
}

// The classes are independent flags, and an action may have several or none. The last column
// follows the one-shot flag alone: each action that is not one-shot comes back by name, whether or
// not it is continuous.
void TestGestureVocabulary::actionClasses_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("oneShot");
    QTest::addColumn<bool>("continuous");
    QTest::addColumn<bool>("click");
    QTest::addColumn<bool>("system");
    QTest::addColumn<QString>("continuousOrEmpty");
    // Being continuous is not enough to get the name back from continuousActionOrEmpty: the
    // one-shot flag wins.
    QTest::newRow("smart zoom: one-shot and continuous") << "smart zoom" << true << true << false << false << "";
    QTest::newRow("zoom screen: no class") << "zoom screen" << false << false << false << false << "zoom screen";
    QTest::newRow("scroll: no class") << "scroll" << false << false << false << false << "scroll";
    QTest::newRow("no action") << "no action" << false << false << false << false << "no action";
    QTest::newRow("click and drag") << "click and drag" << false << false << true << false << "click and drag";
    QTest::newRow("double click") << "double click" << true << false << true << false << "";
    QTest::newRow("notification center") << "notification center" << true << false << false << true << "";
    QTest::newRow("swipe") << "swipe" << false << true << false << true << "swipe";
    QTest::newRow("desktop launchpad") << "desktop launchpad" << false << true << false << false << "desktop launchpad";
    QTest::newRow("keystroke") << "keystroke" << true << false << false << false << "";
    // A word in no class is not rejected; it passes through continuousActionOrEmpty unchanged.
    QTest::newRow("an unknown word") << "Mission Control" << false << false << false << false << "Mission Control";
}

void TestGestureVocabulary::actionClasses()
{
    QFETCH(QString, action);
    QFETCH(bool, oneShot);
    QFETCH(bool, continuous);
    QFETCH(bool, click);
    QFETCH(bool, system);
    QFETCH(QString, continuousOrEmpty);
    QCOMPARE(isOneShotAction(action), oneShot);
    QCOMPARE(isContinuousAction(action), continuous);
    QCOMPARE(isClickAction(action), click);
    // The system column is only a flag, so the expected name is built here. QCOMPARE treats a null
    // QString and an empty one as equal.
    QCOMPARE(systemGestureActionName(action), system ? action : QString());
    QCOMPARE(continuousActionOrEmpty(action), continuousOrEmpty);
    // Needs no column: it is checked on every row, and just one row holds that action.
    QCOMPARE(isNotificationCenterAction(action), action == QLatin1String("notification center"));
}

void TestGestureVocabulary::gestureClasses()
{
    QVERIFY(isTapGesture("three finger double tap"));
    // The name contains "tap", so a search for that word would not do as the test.
    // tapFingerPosition still handles this gesture, with an option of its own.
    QVERIFY(!isTapGesture("press and tap"));
    QVERIFY(!isTapGesture("press"));
    // Each pair is a type and its expected result: 11, 8 and 10 become 0, the others come back as
    // they are.
    const QList<QPair<int, int>> types = {{11, 0}, {12, 12}, {0, 0}, {8, 0}, {10, 0}, {6, 6}, {16, 16}, {99, 99}};
    for (const auto& [type, single] : types)
        QCOMPARE(singleFingerGestureType(type), single);
}

void TestGestureVocabulary::emptyTouchMap()
{
    const TouchMap none;
    // With no contacts "all up" holds, yet "all have pressure" further down does not, so a caller
    // cannot take an empty map for one with usable pressures.
    QVERIFY(allTouchesUp(none));
    QVERIFY(!anyTouchDown(none));
    QVERIFY(!isSingleTouchDown(none));
    // The same -1 that marks a single contact without pressure.
    QCOMPARE(averageTouchPressure(none), -1.0);
    QVERIFY(!allTouchesHavePressure(none));
    QVERIFY(touchMapsMatch(none, TouchMap()));
    QVERIFY(!firstContactIsKind2(none));
    QCOMPARE(touchesCentroid(none), kZeroVector); // not 0/0
}

void TestGestureVocabulary::touchMapPredicates()
{
    const TouchMap moving{{1, contact(HXStylusMoved, 0.5, {100, 200})}, {4, contact(HXStylusMoved, 0, {300, 400})}};
    TouchMap moved = moving;
    moved[4].screenPosition = {310, 400};
    QVERIFY(touchMapsMatch(moving, moved)); // positions do not count
    TouchMap lifted = moving;
    lifted[4].state = HXStylusUp;
    QVERIFY(!touchMapsMatch(moving, lifted));
    QVERIFY(!touchMapsMatch(moving, {{1, contact(HXStylusMoved)}}));
    // Same number of contacts and same states, but id 5 in place of 4: contacts are paired by id,
    // not by position in the map.
    QVERIFY(!touchMapsMatch(moving, {{1, contact(HXStylusMoved)}, {5, contact(HXStylusMoved)}}));

    // (0.5 + 0) / 2; leaving out the zero would give 0.5.
    QCOMPARE(averageTouchPressure(moving), 0.25); // a pressure of 0 counts
    QVERIFY(allTouchesHavePressure(moving));
    QCOMPARE(touchesCentroid(moving), (Vector2D{200, 300}));
    QVERIFY(!allTouchesUp(lifted));
    // Contact 4 is up and goes; contact 1 keeps its id.
    QCOMPARE(touchesWithoutReleased(lifted).keys(), QList<int>{1});

    // Three states and one real pressure, 0.8, on the lifted contact. The tablet contact has the
    // lowest id, so it is the first one firstContactIsKind2 sees.
    const TouchMap mixed{{2, contact(HXStylusDown, -1, {}, HXStylusKindTablet)}, {3, contact(HXStylusUp, 0.8)},
                         {7, contact(HXStylusMoved, -1)}};
    QVERIFY(anyTouchDown(mixed));
    QVERIFY(firstContactIsKind2(mixed));
    // Contacts at -1 are left out of both sum and count: averaging all three would give -0.4. The
    // lifted contact still counts.
    QCOMPARE(averageTouchPressure(mixed), 0.8);
    QVERIFY(!allTouchesHavePressure(mixed));
    // Only the contact in state Down is dropped; a moving one stays, although its finger is on the
    // surface too.
    QCOMPARE(touchesWithoutPressed(mixed).keys(), (QList<int>{3, 7}));
    QCOMPARE(touchesWithoutReleased(mixed).keys(), (QList<int>{2, 7}));
    QVERIFY(isSingleTouchDown({{9, contact(HXStylusDown)}}));
    // A finger already moving does not count: the state must be Down itself.
    QVERIFY(!isSingleTouchDown({{9, contact(HXStylusMoved)}}));
}

// Scale and rotation steps are added, velocity is averaged, and the rest is taken from the newer
// record. Adding is what lets a queue merge updates without losing movement.
void TestGestureVocabulary::mergeKeepsEveryStep()
{
    HXGestureData older = numberedFingers();
    older.scaleDelta = 0.3;
    older.rotationDelta = -1.5;
    older.velocity = {2, 4};
    older.swipeDirection = 1;
    HXGestureData newer;
    newer.scaleDelta = 0.2;
    newer.rotationDelta = 0.5;
    // The third value is the flag that isNull() reads; the older velocity leaves it at its
    // default, so the merged flag shows which record it came from.
    newer.velocity = {4, 0, true};
    newer.swipeDirection = 3;
    newer.displacement = {7, 8};
    newer.startPixel1 = {1, 1};
    // The newer record comes first; swapping the arguments would keep the old direction and
    // positions.
    const HXGestureData merged = mergeGestureData(newer, older);
    QCOMPARE(merged.scaleDelta, 0.5);
    QCOMPARE(merged.rotationDelta, -1.0);
    // (4 + 2) / 2 = 3 across and (0 + 4) / 2 = 2 down.
    QCOMPARE(merged.velocity.x, 3.0);
    QCOMPARE(merged.velocity.y, 2.0);
    QVERIFY(merged.velocity.isNull()); // the newer record's flag
    QCOMPARE(merged.swipeDirection, 3);
    QCOMPARE(merged.displacement, (Vector2D{7, 8}));
    QCOMPARE(merged.startPixel1, (Vector2D{1, 1}));
    // The older record has {20, 2} here and the newer one nothing: positions are replaced as a
    // whole, not filled in from the older record.
    QCOMPARE(merged.pixel2, kZeroVector);
    QCOMPARE(merged.steps, 2);
    // A fresh record counts as one step and the merged one as two, so the count carries through
    // repeated merges.
    QCOMPARE(mergeGestureData(newer, merged).steps, 3);
}

void TestGestureVocabulary::tapFinger_data()
{
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<QString>("option");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<double>("x"); // 10, 20 or 30: the finger acted at
    QTest::newRow("two finger tap, rightmost") << "two finger tap" << "finger to use" << QVariant("use rightmost finger") << 20.0;
    QTest::newRow("three finger tap, centre") << "three finger tap" << "finger to use" << QVariant("use center finger") << 30.0;
    QTest::newRow("three finger double tap, leftmost")
        << "three finger double tap" << "finger to use" << QVariant("use leftmost finger") << 10.0;
    // Taps fall back to the first finger, while dragFingerPosition leaves its outputs alone for
    // the same word.
    QTest::newRow("a word outside the three: the first finger")
        << "two finger double tap" << "finger to use" << QVariant("use middle finger") << 10.0;
    QTest::newRow("press and tap, the tapping finger") << "press and tap" << "use tapping finger" << QVariant(true) << 20.0;
    QTest::newRow("press and tap, stored as text") << "press and tap" << "use tapping finger" << QVariant("true") << 20.0;
    QTest::newRow("press and tap, the held finger") << "press and tap" << "use tapping finger" << QVariant(false) << 10.0;
    QTest::newRow("tap reads no option") << "tap" << "finger to use" << QVariant("use rightmost finger") << 10.0;
}

void TestGestureVocabulary::tapFinger()
{
    QFETCH(QString, gesture);
    QFETCH(QString, option);
    QFETCH(QVariant, value);
    QFETCH(double, x);
    // tapFingerPosition takes no option argument and looks it up itself, so it must be stored
    // before the call.
    theShell.setActionOption(gesture, option, value);
    // The y of 1 shows that a tap acts at the start pixel, not at the current one.
    QCOMPARE(tapFingerPosition(gesture, numberedFingers()), (Vector2D{x, 1}));
    // Clears the option, as later rows share the shell.
    theShell.setActionOption(gesture, option, QVariant());
}

void TestGestureVocabulary::dragFinger_data()
{
    QTest::addColumn<int>("fingers");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<double>("x"); // 0: the outputs were left alone
    QTest::newRow("one finger: the first, whatever the option") << 1 << "use rightmost finger" << 10.0;
    QTest::newRow("two fingers, rightmost") << 2 << "use rightmost finger" << 20.0;
    QTest::newRow("three fingers, centre") << 3 << "use center finger" << 30.0;
    QTest::newRow("three fingers, leftmost") << 3 << "use leftmost finger" << 10.0;
    // The option is set for the four finger drag as well, so it is the finger count that leaves
    // the outputs alone.
    QTest::newRow("four fingers: left alone") << 4 << "use leftmost finger" << 0.0;
    QTest::newRow("a word outside the three: left alone") << 2 << "use middle finger" << 0.0;
}

void TestGestureVocabulary::dragFinger()
{
    QFETCH(int, fingers);
    QFETCH(QString, choice);
    QFETCH(double, x);
    // Every row sets all three drags, so nothing from the row before remains and no clearing is
    // needed.
    for (const char* drag : {"two finger drag", "three finger drag", "four finger drag"})
        theShell.setActionOption(drag, "finger to use", choice);
    // No finger has x = 0, so an x still at 0 proves that nothing was written. The y values
    // already match those of numberedFingers, which lets one pair of comparisons serve both
    // outcomes.
    Vector2D start{0, 1}, current{0, 2};
    dragFingerPosition(start, current, numberedFingers(), fingers);
    QCOMPARE(start, (Vector2D{x, 1}));
    QCOMPARE(current, (Vector2D{x, 2}));
}

void TestGestureVocabulary::preferenceTypes_data()
{
    // A stored value as a typed preference's caller gets it.
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("value");
    // The low 16 bits are the fraction: 55706 / 65536 is about 0.85.
    QTest::newRow("16.16 fixed point") << QVariant(55706) << int(HXPrefTypeFixed) << QVariant(55706 / 65536.0);
    QTest::newRow("fixed point 1.0") << QVariant(65536) << int(HXPrefTypeFixed) << QVariant(1.0);
    QTest::newRow("an integer as a boolean") << QVariant(5) << int(HXPrefTypeBool) << QVariant(true);
    QTest::newRow("a text as an integer") << QVariant("12") << int(HXPrefTypeInt) << QVariant(12);
    QTest::newRow("a boolean as a text") << QVariant(true) << int(HXPrefTypeString) << QVariant("true");
    // An invalid QVariant comes back, not the stored 7 unconverted.
    QTest::newRow("type 0: nothing") << QVariant(7) << 0 << QVariant();
    QTest::newRow("type 5: nothing") << QVariant(7) << 5 << QVariant();
}

void TestGestureVocabulary::preferenceTypes()
{
    QFETCH(QVariant, stored);
    QFETCH(int, type);
    QFETCH(QVariant, value);
    // The conversion is checked on its own first, then through the shell's preferences, and both
    // must give the same value.
    QCOMPARE(preferenceValueAs(stored, type), value);
    theShell.setGesturePreference("force press activation pressure", stored);
    QCOMPARE(theShell.preferences.getGesturePreference("force press activation pressure", HXPrefType(type)), value);
    // All rows use this one key, so it is cleared after each.
    theShell.setGesturePreference("force press activation pressure", QVariant());
}

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestGestureVocabulary)
#include "tst_gesturevocabulary.moc"
