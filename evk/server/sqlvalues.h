#pragma once

// How values from a request enter SQL text, besides quoted literals (EVKSql::Quote).

#include <QString>

// A key such as rowid or _user_id_: the decimal integer it is (EVKSql::ParseId), or NULL (which
// matches no row) for text that is not a decimal integer.
QString SqlInteger(const QString& text);
// A column or table name as a double-quoted identifier, an embedded double quote doubled.
QString SqlIdentifier(const QString& name);
