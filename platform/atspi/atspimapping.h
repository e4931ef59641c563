#pragma once

#include <QString>

// How AT-SPI's vocabulary reads in the accessibility interface's: roles as role strings (with a
// subrole and the words the role description uses), D-Bus errors as error codes, action names
// as action names. One table each, in atspimapping.cpp.
namespace AtspiMapping {

struct Role
{
    const char* role;    // "AXButton"
    const char* subrole; // "AXSecureTextField"; empty for none
};

// The role of an AT-SPI role number; singleLine tells a one-line text from a text area.
// Unknown numbers read "AXUnknown".
Role role(int atspiRole, bool singleLine);

// The error code of a failed call, from its message (libatspi passes the D-Bus error's text on);
// Failure for what the table does not name.
int error(const QString& message);

// The action name of an AT-SPI action ("click" reads "AXPress"); empty when it has none.
QString actionName(const QString& atspiAction);

} // namespace AtspiMapping
