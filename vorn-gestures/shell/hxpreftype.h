#pragma once

#include <QVariant>

// How a typed preference is handed to and from its caller.
enum HXPrefType {
    HXPrefTypeString = 1,
    HXPrefTypeBool = 2,
    HXPrefTypeInt = 3,
    HXPrefTypeFixed = 4, // stored as a 32-bit integer in 16.16 fixed point, read as a double
};

// A stored value as the caller of type wants it: a text, a boolean, an integer, or the stored
// integer / 65536. An invalid variant for a type outside the four.
QVariant preferenceValueAs(const QVariant& stored, int type);
