#include "fakeshellpreferences.h"

namespace {
// The defaults that the recogniser's and the engine's settings have when nothing is stored.
const QHash<QString, QVariant>& defaults()
{
    static const QHash<QString, QVariant> values = {
        {QStringLiteral("gesture APIonly"), false},
        {QStringLiteral("gesture gesture press visual feedback"), true},
        {QStringLiteral("gesture disable multitouch gestures"), false},
        {QStringLiteral("gesture pinch spread separate"), false},
        {QStringLiteral("gesture rotate left right separate"), false},
        {QStringLiteral("gesture enable swiping from screen edge"), true},
        {QStringLiteral("gesture use two finger swipes"), false},
        {QStringLiteral("gesture use three finger swipes"), true},
        {QStringLiteral("gesture use four finger swipes"), false},
        {QStringLiteral("gesture enable one finger swiping from screen edge"), false},
        {QStringLiteral("gesture squeeze splay sensitivity"), 10},
        {QStringLiteral("gesture squeeze splay separate"), false},
        {QStringLiteral("gesture four finger squeeze splay separate"), false},
        {QStringLiteral("gesture three finger squeeze splay separate"), false},
        {QStringLiteral("gesture enable lenient edge swipe"), false},
        {QStringLiteral("gesture web browser disable smart zoom"), false},
        // The touch sources' recogniser settings.
        {QStringLiteral("gesture press time"), 1000},
        {QStringLiteral("gesture drag pixel threshold"), 10},
        {QStringLiteral("gesture double tap enabled"), false},
        {QStringLiteral("gesture double tap time"), 400},
        {QStringLiteral("gesture two finger double tap enabled"), true},
        {QStringLiteral("gesture two finger double tap time"), 400},
        {QStringLiteral("gesture three finger double tap enabled"), false},
        {QStringLiteral("gesture three finger double tap time"), 400},
        {QStringLiteral("gesture gesture detection sensitivity"), 8},
        {QStringLiteral("gesture enable force press"), false},
        {QStringLiteral("gesture force press activation pressure"), 55706},
        {QStringLiteral("gesture force press deactivation pressure"), 47186},
        {QStringLiteral("gesture enable force drag"), false},
        {QStringLiteral("gesture force drag activation pressure"), 55706},
        {QStringLiteral("gesture force drag deactivation pressure"), 47186},
        {QStringLiteral("gesture allowSwitchingGesturesForSameFingers"), false},
        {QStringLiteral("gesture jitterSmoothing"), 5},
        {QStringLiteral("gesture detection delay"), 0},
        {QStringLiteral("gesture swipe threshold factor"), 65536},
        {QStringLiteral("gesture three plus finger strength factor"), 65536},
        {QStringLiteral("gesture post gestures concurrently"), false},
        // The input and output sides.
        {QStringLiteral("gesture reset mouse position"), false},
        {QStringLiteral("gesture touches simulate tablet"), false},
        {QStringLiteral("gesture hide cursor during touches"), false},
        {QStringLiteral("gesture receive touches from tuio"), false},
        {QStringLiteral("gesture tuio client port"), 3333},
        {QStringLiteral("gesture tuio display"), 0},
        {QStringLiteral("gesture resend tuio touches"), false},
        {QStringLiteral("gesture tuio server host"), QStringLiteral("127.0.0.1")},
        {QStringLiteral("gesture tuio server port"), 3334},
    };
    return values;
}

QString gestureKey(const QString& name)
{
    return QStringLiteral("gesture ") + name;
}

QString actionKey(const QString& gesture)
{
    return QStringLiteral("gesture action ") + gesture;
}

// The built-in defaults of the action options that the performers read.
const QHash<QString, QVariant>& optionDefaults()
{
    static const QHash<QString, QVariant> values = {
        {QStringLiteral("click nearest"), false},
        {QStringLiteral("click nearest radius"), 30},
        {QStringLiteral("click length"), 40},
        {QStringLiteral("speed"), 50},
        {QStringLiteral("zoom screen speed"), 50},
        {QStringLiteral("pan screen speed"), 50},
        {QStringLiteral("keystroke code"), -1},
        {QStringLiteral("keystroke modifiers"), -1},
        {QStringLiteral("focus window under gesture"), true},
        {QStringLiteral("force click pressure"), 55706},
    };
    return values;
}

QString optionKey(const QString& gesture, const QString& option)
{
    return QStringLiteral("gesture action option ") + gesture + QLatin1Char(' ') + option;
}
}

FakeShellPreferences::FakeShellPreferences(FakeShellCalls& calls) : theCalls(calls)
{
    ShellPreferences::setInstance(this);
}

FakeShellPreferences::~FakeShellPreferences()
{
    ShellPreferences::setInstance(nullptr);
}

void FakeShellPreferences::setPreference(const QString& key, const QVariant& value)
{
    QMutexLocker lock(&theMutex);
    if (value.isValid())
        thePreferences.insert(key, value);
    else
        thePreferences.remove(key);
}

void FakeShellPreferences::setGesturePreference(const QString& name, const QVariant& value)
{
    setPreference(gestureKey(name), value);
}

void FakeShellPreferences::setGestureAction(const QString& gesture, const QString& action)
{
    setPreference(actionKey(gesture), action);
}

void FakeShellPreferences::setActionOption(const QString& gesture, const QString& option, const QVariant& value)
{
    setPreference(optionKey(gesture, option), value);
}

void FakeShellPreferences::setDefaultAction(const QString& gesture, const QString& action)
{
    QMutexLocker lock(&theMutex);
    theDefaultActions.insert(gesture, action);
}

QVariant FakeShellPreferences::lookup(const QString& key) const
{
    QMutexLocker lock(&theMutex);
    const auto stored = thePreferences.constFind(key);
    if (stored != thePreferences.cend())
        return *stored;
    return defaults().value(key);
}

QVariant FakeShellPreferences::getGesturePreference(const char* name, HXPrefType type)
{
    return preferenceValueAs(lookup(gestureKey(QString::fromUtf8(name))), type);
}

bool FakeShellPreferences::getBooleanPreference(const QString& key, bool defaultValue)
{
    const QVariant value = lookup(key);
    return value.isValid() ? value.toBool() : defaultValue;
}

int FakeShellPreferences::getIntegerPreference(const QString& key, int defaultValue)
{
    const QVariant value = lookup(key);
    return value.isValid() ? value.toInt() : defaultValue;
}

QString FakeShellPreferences::getStringPreference(const QString& key, const QString& defaultValue)
{
    const QVariant value = lookup(key);
    return value.isValid() ? value.toString() : defaultValue;
}

QVariant FakeShellPreferences::getActionOptionPreference(const QString& gesture, const QString& option, HXPrefType type,
                                                     const QVariant& defaultValue)
{
    const QVariant value = lookup(optionKey(gesture, option));
    if (value.isValid())
        return preferenceValueAs(value, type);
    return preferenceValueAs(defaultValue.isValid() ? defaultValue : defaultActionOptionValue(gesture, option), type);
}

QVariant FakeShellPreferences::defaultActionOptionValue(const QString& gesture, const QString& option)
{
    {
        QMutexLocker lock(&theMutex);
        const auto own = theOptionDefaults.constFind(optionKey(gesture, option));
        if (own != theOptionDefaults.cend())
            return *own;
    }
    return optionDefaults().value(option);
}

void FakeShellPreferences::setOptionDefault(const QString& gesture, const QString& option, const QVariant& value)
{
    QMutexLocker lock(&theMutex);
    theOptionDefaults.insert(optionKey(gesture, option), value);
}

QString FakeShellPreferences::getGestureActionPreference(const QString& gesture)
{
    const QString stored = lookup(actionKey(gesture)).toString();
    if (!stored.isEmpty())
        return stored;
    QMutexLocker lock(&theMutex);
    return theDefaultActions.value(gesture, QStringLiteral("no action"));
}

QVariant FakeShellPreferences::defaultRepositionCursor(const QString& action)
{
    static const QStringList repositioning = {QStringLiteral("scroll"), QStringLiteral("rotate"), QStringLiteral("zoom"),
                                              QStringLiteral("swipe between spaces"), QStringLiteral("swipe"),
                                              QStringLiteral("desktop launchpad"), QStringLiteral("smart zoom")};
    return repositioning.contains(action);
}

bool FakeShellPreferences::isAPIOnly()
{
    return getGesturePreference("APIonly", HXPrefTypeBool).toBool();
}

QString FakeShellPreferences::gestureDisplayName(const QString& gesture)
{
    return gesture.isEmpty() ? QStringLiteral("<None>") : gesture;
}

QString FakeShellPreferences::actionDisplayName(const QString& action)
{
    return action.isEmpty() ? QStringLiteral("<None>") : action;
}

OnScreenKeyboardType FakeShellPreferences::onScreenKeyboardType()
{
    return OnScreenKeyboardType(getGesturePreference("on screen keyboard", HXPrefTypeInt).toInt());
}
