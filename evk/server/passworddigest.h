#pragma once

// The server's form of a stored password: SHA-1 of the text followed by the salt of the setting
// evk/passwordsalt, as 40 lower-case hexadecimal digits. Clients send a digest of their own, so
// the text is hexadecimal and both encodings give the same bytes.

#include <QString>

QString EVKPasswordDigest(const QString& text, bool utf8);
