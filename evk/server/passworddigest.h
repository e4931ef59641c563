#pragma once

// The server's form of a stored password: SHA-1 of the text followed by the salt of the setting
// evk/passwordsalt, as 40 lower-case hexadecimal digits. Clients send a digest of their own, so
// the text is hexadecimal and both encodings give the same bytes.

#include <QString>

QString EVKPasswordDigest(const QString& text, bool utf8);

// The password a client's automatic login sends for the name it logs in as: SHA-1 of the name's
// UTF-8 bytes and a fixed salt, as 40 lower-case hexadecimal digits. Every client computes the
// same, so it proves nothing but which operating-system account is asking.
QString EVKAutoLoginPassword(const QString& autoLoginAs);
