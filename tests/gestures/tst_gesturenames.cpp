// Effective gesture names: the primary and secondary name of each recogniser report, with the
// latches that keep a direction, the edge decision and the user's "separate" choices; and the
// phase of a step from the names of two updates.

#include "vorn-gestures/engine/gesturenames.h"

#include "fakegestureshell.h"

#include <QtTest>

namespace {
// One report handed to the resolver and the names it should give.
struct Step
{
    // HXGesture constant that picks the family of names; 0 and 42 serve below as types without a
    // name.
    int type;
    int fingers;
    double scale;
    double rotationDelta;
    // Turn since the start, as against the delta of one report; the rotate rows move the two apart
    // to show which of them decides.
    double rotationTotal;
    // 0 is no direction, 1 left, 2 right, 3 up, as the expected names of the drag rows show.
    int direction;
    // 0 is no edge, 1 the left edge and 2 the right one. A swipe runs away from its edge, so edge
    // 2 gives "left from edge".
    int edge;
    // An empty text means that the resolver must give no name. Both pointers refer to string
    // literals, so copying a Step into a vector is harmless.
    const char* primary;
    const char* secondary;
};

// The scale is the change within this one report, not a running total; it goes to scaleDelta.
Step pinch(double scale, const char* primary, const char* secondary)
{
    return {HXGesturePinchAndSpread, 2, scale, 0, 0, 0, 0, primary, secondary};
}

Step rotate(double delta, double total, const char* primary, const char* secondary)
{
    return {HXGestureRotate, 2, 0, delta, total, 0, 0, primary, secondary};
}

// As with a pinch, the scale is one report's change, but here the resolver has to add the changes
// up. The finger count takes part in the name: 3 and 4 are spelled out, 5 gives plain "squeeze and
// splay", 6 gives nothing.
Step squeeze(int fingers, double scale, const char* primary, const char* secondary)
{
    return {HXGestureSqueezeAndSplay, fingers, scale, 0, 0, 0, 0, primary, secondary};
}

// The type is a parameter because one-, two- and three-finger drags share their latches, and some
// rows change between them within a sequence.
Step drag(int type, int fingers, int direction, int edge, const char* primary, const char* secondary)
{
    return {type, fingers, 0, 0, 0, direction, edge, primary, secondary};
}

Step other(int type, const char* primary)
{
    return {type, 1, 0, 0, 0, 0, 0, primary, ""};
}
}

// QVariant can hold the steps, and so addColumn and QFETCH can carry them, because of this
// declaration. It has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(QVector<Step>)

class TestGestureNames : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs each slot as a test; one ending in _data fills the table for its namesake, which
    // then runs once per row.
    void sequences_data();
    void sequences();
    void fixedNames();
    void phases_data();
    void phases();
};

// Each row is a set of preferences and a sequence of reports played into one resolver. Order
// within a row matters, since most rows are about what an earlier report leaves behind for a later
// one.
void TestGestureNames::sequences_data()
{
    QTest::addColumn<QVariantMap>("preferences"); // full setting names
    QTest::addColumn<QVector<Step>>("steps");
    const QVariantMap defaults;
    const int two = HXGestureTwoFingerDrag, three = HXGestureThreeFingerDrag, one = HXGestureDrag;

    // A rotation total of 5 would earn a direction in the rows below, so the empty names come from
    // the setting alone. The two-finger tap loses its name too.
    QTest::newRow("multitouch off: rotate has no name, a tap keeps its")
        << QVariantMap{{"gesture disable multitouch gestures", true}}
        << QVector<Step>{rotate(1, 5, "", ""), other(HXGestureTap, "tap"), other(HXGestureTwoFingerTap, "")};
    QTest::newRow("pinch: no direction until the scale moves clearly")
        << defaults << QVector<Step>{pinch(0.005, "pinch and spread", "")};
    // 0.02 is enough to set or turn the direction, while 0.0 and -0.005 are not, so trembling
    // fingers do not flip the name.
    QTest::newRow("pinch: the direction holds through small steps")
        << defaults
        << QVector<Step>{pinch(0.02, "pinch and spread", "spread"), pinch(0.0, "pinch and spread", "spread"),
                         pinch(-0.005, "pinch and spread", "spread"), pinch(-0.02, "pinch and spread", "pinch")};
    QTest::newRow("pinch separate: the direction comes first")
        << QVariantMap{{"gesture pinch spread separate", true}}
        << QVector<Step>{pinch(0.02, "spread", "pinch and spread"), pinch(-0.02, "pinch", "pinch and spread")};
    // A pinch of 0.0 kept "spread" in the sequence above; here the report of type 0 has cleared
    // the latch, so the same step has no direction.
    QTest::newRow("another type between: the pinch starts unnamed again")
        << defaults << QVector<Step>{pinch(0.02, "pinch and spread", "spread"), other(0, ""), pinch(0.0, "pinch and spread", "")};
    // The last total, 0.5, is still on the left side of the start, yet the name turns right: the
    // way back is measured from where the rotation had got to, not from zero.
    QTest::newRow("rotate: left, the reference follows, then right")
        << defaults
        << QVector<Step>{rotate(0.1, 3.0, "rotate", "rotate left"), rotate(0, 1.0, "rotate", "rotate left"),
                         rotate(-0.1, 0.5, "rotate", "rotate right")};
    // The same total of 0.5 keeps "rotate left" here; only -2.5, on the far side of the start,
    // turns the name.
    QTest::newRow("rotate: without following, the way back must pass the start")
        << QVariantMap{{"gesture rotate left right separate", true}}
        << QVector<Step>{rotate(0.01, 3.0, "rotate left", "rotate"), rotate(0.01, 0.5, "rotate left", "rotate"),
                         rotate(-0.01, -2.5, "rotate right", "rotate")};
    // The first four steps sum to -1.2, but the fourth is judged on the -0.9 before it. The fifth
    // sees -1.2 and gets the name.
    QTest::newRow("squeeze at sensitivity 10: named once the total is below -1, tested first")
        << defaults
        << QVector<Step>{squeeze(3, -0.3, "three finger squeeze and splay", ""),
                         squeeze(3, -0.3, "three finger squeeze and splay", ""),
                         squeeze(3, -0.3, "three finger squeeze and splay", ""),
                         squeeze(3, -0.3, "three finger squeeze and splay", ""),
                         squeeze(3, -0.3, "three finger squeeze and splay", "three finger squeeze")};
    // Sums ahead of the five steps are 0, -0.3, -0.6, -0.3 and 0. The name turns to "splay" with
    // the sum merely back at zero, so the reversal counts from the squeeze and needs no positive
    // total. The small 0.05 of the last step plays no part in its own result.
    QTest::newRow("squeeze: a reversal of more than the threshold switches")
        << QVariantMap{{"gesture squeeze splay sensitivity", 2}, {"gesture squeeze splay separate", true}}
        << QVector<Step>{squeeze(5, -0.3, "", "squeeze and splay"), squeeze(5, -0.3, "squeeze", "squeeze and splay"),
                         squeeze(5, 0.3, "squeeze", "squeeze and splay"), squeeze(5, 0.3, "squeeze", "squeeze and splay"),
                         squeeze(5, 0.05, "splay", "squeeze and splay")};
    QTest::newRow("squeeze with six fingers: no name") << defaults << QVector<Step>{squeeze(6, -2, "", "")};
    // Had the five-finger total of -0.4 carried over, the four-finger step would be named a
    // squeeze at once.
    QTest::newRow("squeeze: five fingers then four start again")
        << QVariantMap{{"gesture squeeze splay sensitivity", 1}}
        << QVector<Step>{squeeze(5, -0.2, "squeeze and splay", ""), squeeze(5, -0.2, "squeeze and splay", "squeeze"),
                         squeeze(4, -0.2, "four finger squeeze and splay", "")};
    // The edge names the swipe on the first report, before there is any direction. Later
    // directions and even another edge value leave both names alone.
    QTest::newRow("edge swipe from the right edge: its name for the whole drag")
        << defaults
        << QVector<Step>{drag(two, 2, 0, 2, "swipe two fingers left from edge", "swipe two fingers left"),
                         drag(two, 2, 3, 0, "swipe two fingers left from edge", "swipe two fingers left"),
                         drag(two, 2, 1, 1, "swipe two fingers left from edge", "swipe two fingers left")};
    // The first report settles whether the drag is an edge swipe, so edge 1 in the second step
    // comes too late and the direction alone gives the secondary name.
    QTest::newRow("no edge at first: a later edge is ignored")
        << defaults
        << QVector<Step>{drag(two, 2, 0, 0, "two finger drag", ""), drag(two, 2, 2, 1, "two finger drag", "swipe two fingers right")};
    QTest::newRow("lenient: a later edge makes the drag an edge swipe")
        << QVariantMap{{"gesture enable lenient edge swipe", true}}
        << QVector<Step>{drag(two, 2, 0, 0, "two finger drag", ""),
                         drag(two, 2, 2, 1, "swipe two fingers right from edge", "swipe two fingers right")};
    QTest::newRow("edges off: edge values are ignored")
        << QVariantMap{{"gesture enable swiping from screen edge", false}}
        << QVector<Step>{drag(two, 2, 1, 2, "two finger drag", "swipe two fingers left")};
    QTest::newRow("two-finger swipes off: the drag first, the swipe second")
        << defaults << QVector<Step>{drag(two, 2, 3, 0, "two finger drag", "swipe two fingers up")};
    QTest::newRow("two-finger swipes on: the swipe first")
        << QVariantMap{{"gesture use two finger swipes", true}}
        << QVector<Step>{drag(two, 2, 3, 0, "swipe two fingers up", "two finger drag")};
    // With three fingers the swipe holds the primary place by default. Once its latch is gone that
    // place stays empty; the drag name does not move up.
    QTest::newRow("a pause keeps the swipe name; another type forgets it")
        << defaults
        << QVector<Step>{drag(three, 3, 3, 0, "swipe three fingers up", "three finger drag"),
                         drag(three, 3, 0, 0, "swipe three fingers up", "three finger drag"), other(0, ""),
                         drag(three, 3, 0, 0, "", "three finger drag")};
    // The one-finger drag takes over the edge of the two-finger drag before it, though one-finger
    // edge swipes are off. After the tap the latch is gone, and edge 2 no longer counts.
    QTest::newRow("the edge lasts while the type stays within the drags")
        << defaults
        << QVector<Step>{drag(two, 2, 1, 2, "swipe two fingers left from edge", "swipe two fingers left"),
                         drag(one, 1, 1, 0, "swipe one finger left from edge", "drag"),
                         other(HXGestureTap, "tap"), drag(one, 1, 1, 2, "drag", "")};
    QTest::newRow("one-finger edge swipe when on")
        << QVariantMap{{"gesture enable one finger swiping from screen edge", true}}
        << QVector<Step>{drag(one, 1, 2, 1, "swipe one finger right from edge", "drag")};
}

// Shell and resolver are new for each row, so latches and preferences pass between the steps of a
// row but not between rows.
void TestGestureNames::sequences()
{
    QFETCH(QVariantMap, preferences);
    QFETCH(QVector<Step>, steps);
    FakeGestureShell shell;
    for (auto preference = preferences.cbegin(); preference != preferences.cend(); ++preference)
        shell.setPreference(preference.key(), preference.value());
    GestureNameResolver resolver;
    for (int i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        HXGestureData data;
        data.scaleDelta = step.scale;
        data.rotationDelta = step.rotationDelta;
        data.rotationTotal = step.rotationTotal;
        data.swipeDirection = step.direction;
        data.swipeEdge = step.edge;
        // Filled beforehand so that a resolver which leaves the secondary name untouched fails,
        // also where an empty one is expected.
        QString secondary = QStringLiteral("left over");
        const QString primary = resolver.effectiveGestureName(step.type, secondary, step.fingers, data);
        const QString where = QStringLiteral("step %1").arg(i + 1);
        // Both names and the step number are joined into one text, so a failure shows the whole
        // result and which report of the sequence gave it.
        QCOMPARE(primary + " / " + secondary + " at " + where,
                 QString::fromLatin1(step.primary) + " / " + QString::fromLatin1(step.secondary) + " at " + where);
    }
}

// These names depend on the type alone. One resolver serves the whole list, so no type may leave
// anything behind that alters the next.
void TestGestureNames::fixedNames()
{
    FakeGestureShell shell;
    GestureNameResolver resolver;
    const QList<QPair<int, QString>> names = {
        {HXGestureTap, "tap"},
        {HXGestureTwoFingerTap, "two finger tap"},
        {HXGesturePress, "press"},
        {HXGesturePressAndTap, "press and tap"},
        {HXGestureDoubleTap, "double tap"},
        {HXGestureTwoFingerDoubleTap, "two finger double tap"},
        {HXGestureThreeFingerTap, "three finger tap"},
        {HXGestureThreeFingerDoubleTap, "three finger double tap"},
        {HXGestureForcePress, "force press"},
        {HXGestureForceDrag, "force drag"},
        {HXGestureNone, ""},
        {42, ""},
    };
    for (const auto& [type, name] : names) {
        QString secondary;
        QCOMPARE(resolver.effectiveGestureName(type, secondary, 1, HXGestureData()), name);
        QCOMPARE(secondary, QString());
    }
    // A direction outside the known ones must give no name and must not overwrite the latch, which
    // would otherwise lose the swipe in progress.
    QString latch = QStringLiteral("kept");
    QCOMPARE(swipeDirectionName(7, latch, "l", "r", "u", "d"), QString());
    QCOMPARE(latch, QStringLiteral("kept"));
}

// The phase follows from comparing two names: equal is changed, a new non-empty one is began, an
// empty one after a name is ended. Going from "swipe" to "zoom" gives just began, with no ended
// for the old name.
void TestGestureNames::phases_data()
{
    QTest::addColumn<QString>("newName");
    QTest::addColumn<QString>("previousName");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("phase");
    // The name output starts as "before", to show where it is left alone.
    QTest::newRow("the same name: changed") << "swipe" << "swipe" << "swipe" << int(OSX_GestureStateChanged);
    QTest::newRow("the name went: ended, with the previous one") << "" << "swipe" << "swipe" << int(OSX_GestureStateEnded);
    QTest::newRow("a new name: began") << "zoom" << "swipe" << "zoom" << int(OSX_GestureStateBegan);
    QTest::newRow("a first name: began") << "zoom" << "" << "zoom" << int(OSX_GestureStateBegan);
    QTest::newRow("no names: changed, the name left alone") << "" << "" << "before" << int(OSX_GestureStateChanged);
}

void TestGestureNames::phases()
{
    QFETCH(QString, newName);
    QFETCH(QString, previousName);
    QFETCH(QString, name);
    QFETCH(int, phase);
    QString out = QStringLiteral("before");
    // Starts as ended, so the rows that expect began or changed fail if the function does not set
    // the state.
    OSX_GestureState state = OSX_GestureStateEnded;
    gesturePhaseFromNames(out, state, newName, previousName);
    QCOMPARE(out, name);
    QCOMPARE(int(state), phase);
}

// Runs under a QCoreApplication, so no display is needed. The .moc include after it is required
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestGestureNames)
#include "tst_gesturenames.moc"
