#pragma once

// A small, lenient JSON reader into Qt variants, for the built-in gesture data. Separators between
// object members and array items are optional (the data has members separated only by a line
// break), and text after the first complete value is ignored. Objects become QVariantMap (a
// repeated name keeps its last value), arrays QVariantList, strings QString, numbers with a "."
// double, numbers beginning with "-" qlonglong, other numbers qulonglong, true and false bool,
// null an invalid QVariant. Failures only clear the success flag; no message is written.

#include <QString>
#include <QVariant>

// Token kinds of nextJsonToken.
enum JsonToken {
    JsonTokenNone = 0,
    JsonTokenObjectOpen = 1,
    JsonTokenObjectClose = 2,
    JsonTokenArrayOpen = 3,
    JsonTokenArrayClose = 4,
    JsonTokenColon = 5,
    JsonTokenComma = 6,
    JsonTokenString = 7,
    JsonTokenNumber = 8,
    JsonTokenTrue = 9,
    JsonTokenFalse = 10,
    JsonTokenNull = 11,
};

// The value at the start of text; success is set true first and cleared on any failure. A null
// string gives an invalid value with success; an empty one fails.
QVariant parseJson(const QString& text, bool& success);
// One value at index; index ends behind it.
QVariant parseJsonValue(const QString& text, int& index, bool& success);
// A quoted string at index (its first character, normally the quote, is skipped unseen).
QVariant parseJsonString(const QString& text, int& index, bool& success);
// Skips white space, classifies the token at index and moves past it.
int nextJsonToken(const QString& text, int& index);
// Skips space, tab, line feed and carriage return.
void skipJsonWhitespace(const QString& text, int& index);
