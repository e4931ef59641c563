#include "vorn-gestures/services/gesturepreferences.h"

#include "vorn-gestures/services/gesturedata.h"
#include "vorn-gestures/services/preferencecache.h"

#include <QtDebug>

#include <cmath>

namespace {
const QString kNoAction = QStringLiteral("no action");

bool isKnownType(int type)
{
    return type >= HXPrefTypeString && type <= HXPrefTypeFixed;
}

QVariant readTyped(const QString& key, HXPrefType type, const QVariant& defaultValue)
{
    switch (type) {
    case HXPrefTypeString:
        return getStringPreference(key, defaultValue.toString());
    case HXPrefTypeBool:
        return getBooleanPreference(key, defaultValue.toBool());
    case HXPrefTypeInt:
        return getIntegerPreference(key, defaultValue.toInt());
    case HXPrefTypeFixed:
        // The default is given in stored form too.
        return preferenceValueAs(getIntegerPreference(key, defaultValue.toInt()), HXPrefTypeFixed);
    }
    return QVariant();
}

void writeTyped(const QString& key, HXPrefType type, const QVariant& value)
{
    switch (type) {
    case HXPrefTypeString:
        setStringPreference(key, value.toString());
        break;
    case HXPrefTypeBool:
        setBooleanPreference(key, value.toBool());
        break;
    case HXPrefTypeInt:
        setIntegerPreference(key, value.toInt());
        break;
    case HXPrefTypeFixed:
        setIntegerPreference(key, int(std::trunc(value.toDouble() * 65536.0)));
        break;
    }
}

QString gesturePreferenceKey(const char* name)
{
    return QStringLiteral("gesture ") + QString::fromUtf8(name);
}
}

QVariant getGesturePreference(const char* name, HXPrefType type)
{
    if (!isKnownType(type)) {
        qDebug() << "Warning: invalid HXPrefType passed into getGesturePreference(). Pref:" << name;
        return QVariant();
    }
    return readTyped(gesturePreferenceKey(name), type, defaultGesturePreference(name));
}

void setGesturePreference(const char* name, HXPrefType type, const QVariant& value)
{
    if (!isKnownType(type)) {
        qDebug() << "Warning: invalid HXPrefType passed into setGesturePreference(). Pref:" << name;
        return;
    }
    writeTyped(gesturePreferenceKey(name), type, value);
}

QString gestureActionKey(const QString& gesture)
{
    return QStringLiteral("gesture action ") + gestureDisplayName(gesture);
}

QString actionOptionKey(const QString& gesture, const QString& option)
{
    return QStringLiteral("gesture action option ") + gestureDisplayName(gesture) + QLatin1Char(' ') + option;
}

QString getGestureActionPreference(const QString& gesture)
{
    QString action = getStringPreference(gestureActionKey(gesture), QString());
    if (action.isEmpty())
        action = defaultGestureAction(gesture);
    return actionMenuItems(gesture).contains(action) ? action : kNoAction;
}

void setGestureActionPreference(const QString& gesture, const QString& action)
{
    if (gestureNames().contains(gesture))
        setStringPreference(gestureActionKey(gesture), action);
}

QVariant getActionOptionPreference(const QString& gesture, const QString& option, HXPrefType type,
                                   const QVariant& defaultValue)
{
    if (!isKnownType(type)) {
        qDebug() << "Warning: invalid HXPrefType passed into getActionOptionPreference(). gesture:" << gesture
                 << "option" << option;
        return QVariant();
    }
    const QVariant fallback = defaultValue.isValid() ? defaultValue : defaultActionOptionValue(gesture, option);
    return readTyped(actionOptionKey(gesture, option), type, fallback);
}

void setActionOptionPreference(const QString& gesture, const QString& option, HXPrefType type, const QVariant& value)
{
    if (!isKnownType(type)) {
        qDebug() << "Warning: invalud HXPrefType passed into setActionOptionPreference(). gesture:" << gesture
                 << "option:" << option;
        return;
    }
    writeTyped(actionOptionKey(gesture, option), type, value);
}

bool isAPIOnly()
{
    return getGesturePreference("APIonly", HXPrefTypeBool).toBool();
}

namespace {
// The mode row that "APIonly" and "disable multitouch gestures" match.
bool interfaceModeIs(bool apiOnly, bool singleTouch)
{
    const bool api = getGesturePreference("APIonly", HXPrefTypeBool).toBool();
    const bool disabled = getGesturePreference("disable multitouch gestures", HXPrefTypeBool).toBool();
    return api == apiOnly && disabled == singleTouch;
}
}

bool isInterfaceAll()
{
    return interfaceModeIs(false, false);
}

bool isInterfaceSingleTouchOnly()
{
    return interfaceModeIs(false, true);
}

bool isInterfaceAPIOnly()
{
    return interfaceModeIs(true, false);
}
