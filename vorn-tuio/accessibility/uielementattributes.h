#pragma once

// Any attribute of an accessibility element as a Qt value, the element's attribute and action
// names, and the texts of the interface's error codes.

#include "platform/accessibility.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace vorntuio {

// The names as the element gives them, then "AXTitle" once more when the title is not empty.
QStringList uiElementAttributeNames(const AccessibilityElement& element);
// Strings as QString, floating numbers as double, other numbers as qlonglong, booleans as int 0
// or 1, arrays of strings as QStringList, the null object as a null void pointer, URLs as their
// text; anything else, a missing value or an array holding other things: the invalid variant
// (with debug lines unless quiet).
QVariant uiElementAttributeValue(const AccessibilityElement& element, const QString& attribute, bool quiet = false);
QStringList uiElementActionNames(const AccessibilityElement& element);
// One text per action name, empty where it cannot be read.
QStringList uiElementActionDescriptions(const AccessibilityElement& element);
QString accessibilityErrorText(int error);

// The Core Foundation type name of a value as the interface gives it ("CFString", "AXValue",
// ...) and its description, for logs.
QString accessibilityValueTypeName(const QVariant& value);
QString accessibilityValueDescription(const QVariant& value);

} // namespace vorntuio
