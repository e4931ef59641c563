#pragma once

// Writes a gesture profile (*.gpf): the header "[vorn\parameters]", then for every gesture its
// action, every action option with a value, and every gesture preference, one "name=value" line
// each with the name in lower case. Stored values are written as the driver returns them;
// defaults as profileValueText gives them. The file is replaced whole or not at all.

#include <QString>
#include <QVariant>

// False, with the path and the reason logged, when the file could not be written; an older file
// at the path is then kept.
bool exportProfileFile(const QString& path);

// A default as a profile holds it: booleans and integers as "0x" and 8 lower-case hex digits (a
// negative number as the empty text), anything else as its text.
QString profileValueText(const QVariant& value);
