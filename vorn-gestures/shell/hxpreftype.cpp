#include "vorn-gestures/shell/hxpreftype.h"

QVariant preferenceValueAs(const QVariant& stored, int type)
{
    switch (type) {
    case HXPrefTypeString:
        return stored.toString();
    case HXPrefTypeBool:
        return stored.toBool();
    case HXPrefTypeInt:
        return stored.toInt();
    case HXPrefTypeFixed:
        return stored.toInt() / 65536.0;
    default:
        return QVariant();
    }
}
