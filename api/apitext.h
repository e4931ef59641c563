#pragma once

// Texts at the C boundary: C strings come in as UTF-8, texts go out to callers' buffers as
// Latin-1 ("?" for characters outside it).

#include <QString>

// The UTF-8 text of a C string; a null pointer gives the empty text.
QString FromC(const char* text);

// Copies the Latin-1 form of text into buffer: at most length - 1 bytes, then NUL bytes up to
// length, so the buffer always ends in NUL. Nothing for a null buffer or a length below 1.
void CopyOut(const QString& text, char* buffer, int length);
