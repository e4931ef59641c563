/*
 * Answers questions about gesture and action names by exact lookup in fixed tables. The tables are
 * function-local statics, so each is built once even when several threads ask first, and the
 * references handed out stay valid while the program runs. The action classes overlap, so one name
 * can belong to several of them. The gesture names have to match, letter for letter, those that
 * the name resolver produces.
 */
#include "vorn-gestures/engine/gesturevocabulary.h"

#include "vorn-gestures/recognition/gesturerecords.h"

#include <QMap>

namespace {
// Each table is built on its first use and only read afterwards.
const QMap<QString, QString>& reverseGestures()
{
    static const QMap<QString, QString> table = [] {
        QMap<QString, QString> reverses;
        // Enters the pair in both directions, so that the reverse of a reverse is the gesture
        // again.
        const auto both = [&](const QString& a, const QString& b) {
            reverses.insert(a, b);
            reverses.insert(b, a);
        };
        for (const char* fingers : {"two", "three", "four"}) {
            const QString swipe = QStringLiteral("swipe %1 fingers ").arg(QLatin1String(fingers));
            both(swipe + QLatin1String("up"), swipe + QLatin1String("down"));
            both(swipe + QLatin1String("right"), swipe + QLatin1String("left"));
        }
        both(QStringLiteral("pinch"), QStringLiteral("spread"));
        both(QStringLiteral("squeeze"), QStringLiteral("splay"));
        both(QStringLiteral("four finger squeeze"), QStringLiteral("four finger splay"));
        both(QStringLiteral("rotate left"), QStringLiteral("rotate right"));
        // Entered one way only: the reverse of "swipe two fingers left from edge" is "swipe two
        // fingers right", whose own reverse is the plain "swipe two fingers left", without the
        // edge.
        reverses.insert(QStringLiteral("swipe two fingers left from edge"), QStringLiteral("swipe two fingers right"));
        reverses.insert(QStringLiteral("swipe two fingers right from edge"), QStringLiteral("swipe two fingers left"));
        return reverses;
    }();
    return table;
}

QSet<QString> setOf(std::initializer_list<const char*> names)
{
    QSet<QString> set;
    for (const char* name : names)
        set.insert(QString::fromLatin1(name));
    return set;
}

const QSet<QString>& oneShotActions()
{
    static const QSet<QString> set = setOf(
        {"click", "double click", "mission control", "show app windows", "show desktop", "launchpad", "dashboard",
         "app switcher", "notification center", "keystroke", "open file", "minimize window", "close window", "zoom window",
         "hide application", "quit application", "toggle full screen", "look up in dictionary", "smart zoom",
         "toggle keyboard viewer"});
    return set;
}

const QSet<QString>& continuousActions()
{
    static const QSet<QString> set =
        setOf({"rotate", "zoom", "swipe between spaces", "swipe", "desktop launchpad", "smart zoom"});
    return set;
}

const QSet<QString>& clickActions()
{
    static const QSet<QString> set = setOf({"click", "double click", "click and drag"});
    return set;
}

// Mixes one-shot actions such as "launchpad" with the continuous "swipe" and "swipe between
// spaces", so membership says nothing about how an action runs.
const QSet<QString>& systemGestureActions()
{
    static const QSet<QString> set =
        setOf({"swipe between spaces", "swipe", "mission control", "show app windows", "show desktop", "launchpad",
               "dashboard", "app switcher", "notification center"});
    return set;
}

const QSet<QString>& tapGestures()
{
    static const QSet<QString> set = setOf({"tap", "double tap", "two finger tap", "two finger double tap",
                                            "three finger tap", "three finger double tap"});
    return set;
}
}

QString reverseGesture(const QString& gesture)
{
    return reverseGestures().value(gesture);
}

// The direction stays the same, unlike in the reverse table: left from the edge gives the plain
// left swipe.
QSet<QString> edgeSwipeBaseGestures(const QString& gesture)
{
    if (gesture == QLatin1String("swipe two fingers left from edge"))
        return {QStringLiteral("swipe two fingers left")};
    if (gesture == QLatin1String("swipe two fingers right from edge"))
        return {QStringLiteral("swipe two fingers right")};
    return {};
}

QString systemGestureActionName(const QString& action)
{
    return systemGestureActions().contains(action) ? action : QString();
}

bool isNotificationCenterAction(const QString& action)
{
    return action == QLatin1String("notification center");
}

bool isClickAction(const QString& action)
{
    return clickActions().contains(action);
}

bool isTapGesture(const QString& gesture)
{
    return tapGestures().contains(gesture);
}

bool isContinuousAction(const QString& action)
{
    return continuousActions().contains(action);
}

bool isOneShotAction(const QString& action)
{
    return oneShotActions().contains(action);
}

// Tests the one-shot set and not the continuous one, so a name in neither, such as "click and
// drag", comes back unchanged although isContinuousAction is false for it.
QString continuousActionOrEmpty(const QString& action)
{
    return isOneShotAction(action) ? QString() : action;
}

// Press and tap counts as a gesture of several fingers. A type not listed passes as single-finger,
// so a new multi-finger type has to be added here, or it keeps its name when multitouch gestures
// are disabled.
int singleFingerGestureType(int type)
{
    switch (type) {
    case HXGesturePinchAndSpread:
    case HXGestureRotate:
    case HXGestureTwoFingerDrag:
    case HXGestureThreeFingerDrag:
    case HXGestureFourFingerDrag:
    case HXGestureTwoFingerTap:
    case HXGesturePressAndTap:
    case HXGestureSqueezeAndSplay:
    case HXGestureTwoFingerDoubleTap:
    case HXGestureThreeFingerTap:
    case HXGestureThreeFingerDoubleTap:
        return HXGestureNone;
    default:
        return type;
    }
}
