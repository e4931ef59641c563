/*
 * Turns each gesture report into the primary and secondary names under which its action is looked
 * up, and a change of name into a gesture phase. A report first clears the latches that belong to
 * other gesture types, then goes by type to a pinch, rotation, swipe or squeeze step, or to a
 * fixed name. Those four steps update a latch from the report's values and let byChoice order the
 * directional and combined names by a preference. The latches carry over between calls, so reports
 * must come in order.
 */
#include "vorn-gestures/engine/gesturenames.h"

#include "vorn-gestures/engine/gesturevocabulary.h"
#include "vorn-gestures/shell/shellpreferences.h"

namespace {
const double kScaleStep = 0.01;      // a scale step that shows a pinch's direction
const double kRotateTurn = 2.4;      // degrees against the latched direction that switch it
const double kRotateFollow = 0.05;   // degrees a step that keeps turning the latched way
const char kLenientEdgeSwipe[] = "gesture enable lenient edge swipe";

bool option(const char* name)
{
    return ShellPreferences::instance().getGesturePreference(name, HXPrefTypeBool).toBool();
}

// With the "separate" choice on, the directional name is primary and the combined one
// secondary; off, the other way round.
QString byChoice(bool separate, const QString& directional, const QString& combined, QString& secondary)
{
    secondary = separate ? combined : directional;
    return separate ? directional : combined;
}

struct SwipeWords
{
    const char* fingers;
    const char* option;
    const char* combined;
};

// The index is the distance from HXGestureTwoFingerDrag, so the three multi-finger drag types must
// have consecutive values in the order of the table. Callers pass only these three; the one-finger
// drag has no entry.
const SwipeWords& swipeWordsOf(int type)
{
    static const SwipeWords words[] = {
        {"two", "use two finger swipes", "two finger drag"},
        {"three", "use three finger swipes", "three finger drag"},
        {"four", "use four finger swipes", "four finger drag"},
    };
    return words[type - HXGestureTwoFingerDrag];
}

const char* fixedName(int type)
{
    switch (type) {
    case HXGestureTap:
        return "tap";
    case HXGestureTwoFingerTap:
        return "two finger tap";
    case HXGesturePress:
        return "press";
    case HXGesturePressAndTap:
        return "press and tap";
    case HXGestureDoubleTap:
        return "double tap";
    case HXGestureTwoFingerDoubleTap:
        return "two finger double tap";
    case HXGestureThreeFingerTap:
        return "three finger tap";
    case HXGestureThreeFingerDoubleTap:
        return "three finger double tap";
    case HXGestureForcePress:
        return "force press";
    case HXGestureForceDrag:
        return "force drag";
    default:
        return nullptr;
    }
}
}

QString GestureNameResolver::effectiveGestureName(int type, QString& secondary, int fingerCount, HXGestureData data)
{
    // This comes before the latch checks, so a pinch that becomes HXGestureNone here also clears
    // the pinch latch and ends with both names empty.
    if (option("disable multitouch gestures"))
        type = singleFingerGestureType(type);

    // Latches that do not belong to this type start again.
    if (type != HXGesturePinchAndSpread)
        thePinchLatch.clear();
    // A changed finger count restarts the squeeze too, because its names differ by count: a splay
    // latched with five fingers must not name a four finger movement. theLastFingerCount is
    // therefore updated only after this test.
    if (type != HXGestureSqueezeAndSplay || fingerCount != theLastFingerCount) {
        theSqueezeLatch.clear();
        theSqueezeTotal = 0;
    }
    if (type != HXGestureRotate) {
        theRotateLatch.clear();
        theRotateReference = 0;
    }
    // These latches survive a change between drag types, so an edge decision holds until a report
    // of a type outside the range arrives.
    if (type < HXGestureTwoFingerDrag || type > HXGestureDrag) {
        theSwipeLatch.clear();
        theEdgeLatch = 0;
        theEdgeDecided = false;
    }
    theLastFingerCount = fingerCount;
    secondary.clear();

    switch (type) {
    case HXGesturePinchAndSpread:
        // Steps within 0.01 either way keep the latch: after 0.02 gives spread, -0.005 stays
        // spread and -0.02 turns to pinch. Until a first larger step the latch is empty, and with
        // the separate choice on so is the primary name.
        if (data.scaleDelta > kScaleStep)
            thePinchLatch = QStringLiteral("spread");
        if (data.scaleDelta < -kScaleStep)
            thePinchLatch = QStringLiteral("pinch");
        return byChoice(option("pinch spread separate"), thePinchLatch, QStringLiteral("pinch and spread"), secondary);
    case HXGestureRotate:
        // The reference follows the rotation while it continues the latched way, so a reversal is
        // measured from where the turning stopped. From 0, a total of 2.5 latches rotate left and,
        // with a delta over 0.05, moves the reference to 2.5; once the reference has followed to
        // 10, only a total below 7.6 gives rotate right.
        if (data.rotationTotal > theRotateReference + kRotateTurn)
            theRotateLatch = QStringLiteral("rotate left");
        if (data.rotationTotal < theRotateReference - kRotateTurn)
            theRotateLatch = QStringLiteral("rotate right");
        if ((theRotateLatch == QLatin1String("rotate left") && data.rotationDelta > kRotateFollow)
            || (theRotateLatch == QLatin1String("rotate right") && data.rotationDelta < -kRotateFollow))
            theRotateReference = data.rotationTotal;
        return byChoice(option("rotate left right separate"), theRotateLatch, QStringLiteral("rotate"), secondary);
    case HXGestureTwoFingerDrag:
    case HXGestureDrag: {
        bool edge = false;
        const QString name = edgeSwipeName(type, data, secondary, edge);
        // The edge step names a one-finger drag completely, whereas a two-finger drag without an
        // edge still needs its swipe name and secondary.
        if (edge || type == HXGestureDrag)
            return name;
        return swipeName(type, data, secondary);
    }
    case HXGestureThreeFingerDrag:
    case HXGestureFourFingerDrag:
        return swipeName(type, data, secondary);
    case HXGestureSqueezeAndSplay: {
        // The preference counts tenths of scale: 3 gives a threshold of about 0.3.
        const double threshold =
            ShellPreferences::instance().getGesturePreference("squeeze splay sensitivity", HXPrefTypeInt).toInt() * 0.1;
        switch (fingerCount) {
        case 5:
            return squeezeSplayName(threshold, data, secondary, QStringLiteral("squeeze"), QStringLiteral("splay"),
                                    QStringLiteral("squeeze and splay"), "squeeze splay separate");
        case 4:
            return squeezeSplayName(threshold, data, secondary, QStringLiteral("four finger squeeze"),
                                    QStringLiteral("four finger splay"), QStringLiteral("four finger squeeze and splay"),
                                    "four finger squeeze splay separate");
        case 3:
            return squeezeSplayName(threshold, data, secondary, QStringLiteral("three finger squeeze"),
                                    QStringLiteral("three finger splay"), QStringLiteral("three finger squeeze and splay"),
                                    "three finger squeeze splay separate");
        default:
            return QString();
        }
    }
    default:
        return QString::fromLatin1(fixedName(type));
    }
}

// The edge step of the two-finger drag and the drag: whether the drag started at a side edge,
// and its names when it did (edge set). Without an edge a drag is just "drag".
QString GestureNameResolver::edgeSwipeName(int type, const HXGestureData& data, QString& secondary, bool& edge)
{
    const bool twoFingers = type == HXGestureTwoFingerDrag;
    decideEdge(twoFingers ? "enable swiping from screen edge" : "enable one finger swiping from screen edge", data);
    edge = theEdgeLatch == 1 || theEdgeLatch == 2;
    const bool fromRight = theEdgeLatch == 2; // moving left, away from the right edge
    if (twoFingers) {
        if (!edge)
            return QString();
        secondary = fromRight ? QStringLiteral("swipe two fingers left") : QStringLiteral("swipe two fingers right");
        return fromRight ? QStringLiteral("swipe two fingers left from edge") : QStringLiteral("swipe two fingers right from edge");
    }
    if (!edge)
        return QStringLiteral("drag");
    secondary = QStringLiteral("drag");
    return fromRight ? QStringLiteral("swipe one finger left from edge") : QStringLiteral("swipe one finger right from edge");
}

// The first decision holds for the rest of the drag. Strictly, a first update without an edge
// settles it and a later swipeEdge of 1 is ignored; leniently, that later edge is still taken.
void GestureNameResolver::decideEdge(const char* edgeOption, const HXGestureData& data)
{
    if (theEdgeDecided || !option(edgeOption))
        return;
    if (data.swipeEdge == 1 || data.swipeEdge == 2) {
        theEdgeLatch = data.swipeEdge;
        theEdgeDecided = true;
    } else if (!ShellPreferences::instance().getBooleanPreference(QString::fromLatin1(kLenientEdgeSwipe), false)) {
        theEdgeDecided = true; // no edge; leniently, the next update asks again
    }
}

QString GestureNameResolver::swipeName(int type, const HXGestureData& data, QString& secondary)
{
    const SwipeWords& words = swipeWordsOf(type);
    const QString swipe = QStringLiteral("swipe %1 fingers ").arg(QLatin1String(words.fingers));
    // Direction up with two fingers latches "swipe two fingers up", which comes first when "use
    // two finger swipes" is on, with "two finger drag" as secondary. An unknown direction code
    // gives an empty directional name but keeps the latch for the next update.
    const QString name = swipeDirectionName(data.swipeDirection, theSwipeLatch, swipe + QLatin1String("left"),
                                            swipe + QLatin1String("right"), swipe + QLatin1String("up"),
                                            swipe + QLatin1String("down"));
    return byChoice(option(words.option), name, QString::fromLatin1(words.combined), secondary);
}

// With a threshold of 0.3 and steps of 0.2, the total is 0.4 after two updates and the third
// latches the splay name. That same step resets the total, leaving 0.2 after the addition, so a
// long splay does not build up a total that a reversal would first have to undo.
QString GestureNameResolver::squeezeSplayName(double threshold, const HXGestureData& data, QString& secondary,
                                              const QString& squeezeName, const QString& splayName,
                                              const QString& combinedName, const char* separateOption)
{
    // The total so far decides, before this update's step is added.
    if (theSqueezeTotal < -threshold)
        theSqueezeLatch = squeezeName;
    if (theSqueezeTotal > threshold)
        theSqueezeLatch = splayName;
    // Motion on in the latched direction starts the count again: only a reversal switches.
    if ((theSqueezeLatch == squeezeName && data.scaleDelta < -kScaleStep)
        || (theSqueezeLatch == splayName && data.scaleDelta > kScaleStep))
        theSqueezeTotal = 0;
    theSqueezeTotal += data.scaleDelta;
    return byChoice(option(separateOption), theSqueezeLatch, combinedName, secondary);
}

QString swipeDirectionName(int direction, QString& latch, const QString& left, const QString& right, const QString& up,
                           const QString& down)
{
    switch (direction) {
    case _SwipeDirectionNone:
        break;
    case _SwipeDirectionLeft:
        latch = left;
        break;
    case _SwipeDirectionRight:
        latch = right;
        break;
    case _SwipeDirectionUp:
        latch = up;
        break;
    case _SwipeDirectionDown:
        latch = down;
        break;
    default:
        return QString();
    }
    return latch;
}

// A direct change from one non-empty name to another reports only the beginning of the new one;
// the end of the old one is not reported.
void gesturePhaseFromNames(QString& name, OSX_GestureState& phase, const QString& newName, const QString& previousName)
{
    phase = OSX_GestureStateChanged;
    if (!newName.isEmpty()) {
        name = newName;
        if (newName != previousName)
            phase = OSX_GestureStateBegan;
    } else if (!previousName.isEmpty()) {
        name = previousName;
        phase = OSX_GestureStateEnded;
    }
}
