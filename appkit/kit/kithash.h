#pragma once

// Hashes of Qt values for the kit's sets and maps, and integer type tests.

#include <QPoint>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace vornkit {

// x XOR y; the seed is not used.
uint qHash(const QPoint& point, uint seed = 0);
// The XOR of the strings' hashes with the seed; 0 for an empty list.
uint qHash(const QStringList& list, uint seed = 0);
// Numbers, texts, byte arrays, dates and sizes hash by value. An invalid or null variant and the
// known types without a hash (maps, lists, bit arrays, geometry) log a warning and give 0; any
// other type logs a warning and gives 0xFFFFFFFF.
uint qHash(const QVariant& value, uint seed = 0);

// int, uint, qlonglong and qulonglong.
bool isIntegerMetaType(int typeId);
bool isIntegerVariant(const QVariant& value);
// Whether the text converts to int in base 10.
bool isIntegerString(const QString& text);

} // namespace vornkit
