#pragma once

// The password a login or change-password dialog sends: SHA-1 of the user name, the salt
// "~##@+=-;:" and the password as UTF-8 bytes, as 40 lower-case hexadecimal digits. The dialogs
// never send, log or show the password itself.

#include <QString>

QString EVKLoginPasswordDigest(const QString& userName, const QString& password);
