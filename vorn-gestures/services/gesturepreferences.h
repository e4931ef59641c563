#pragma once

// The typed layer over the preference cache: the setting names of the gestures app's three
// families ("gesture " + preference, "gesture action " + the gesture's display name, "gesture
// action option " + display name + " " + option), their defaults from the gesture data, and the
// conversions of HXPrefType (HXPrefTypeFixed is stored as value * 65536, truncated toward zero).
// A type outside the four is refused with a debug warning: reads give an invalid variant, writes
// write nothing, and neither asks the driver.

#include "vorn-gestures/shell/hxpreftype.h"

#include <QString>
#include <QVariant>

QVariant getGesturePreference(const char* name, HXPrefType type);
void setGesturePreference(const char* name, HXPrefType type, const QVariant& value);

QString gestureActionKey(const QString& gesture);
QString actionOptionKey(const QString& gesture, const QString& option);

// The stored action when the gesture's menu offers it, else "no action"; the gesture's default
// action when nothing is stored.
QString getGestureActionPreference(const QString& gesture);
// Writes only for a gesture of the gesture data; the action is not checked.
void setGestureActionPreference(const QString& gesture, const QString& action);

// An invalid default means the gesture data's default of the option.
QVariant getActionOptionPreference(const QString& gesture, const QString& option, HXPrefType type,
                                   const QVariant& defaultValue = QVariant());
void setActionOptionPreference(const QString& gesture, const QString& option, HXPrefType type, const QVariant& value);

// The interface modes, from "APIonly" and "disable multitouch gestures".
bool isAPIOnly();
bool isInterfaceAll();
bool isInterfaceSingleTouchOnly();
bool isInterfaceAPIOnly();
