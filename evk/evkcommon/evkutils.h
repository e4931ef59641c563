#pragma once

// Small string, path and vector helpers of the framework.

#include <QByteArray>
#include <QString>

#include <string>
#include <vector>

// Marks a literal for translation; returns it unchanged.
const char* tr(const char* text);
// Latin-1 bytes, cut at the first NUL character.
std::string Q2S(const QString& text);
int _stricmp(const char* a, const char* b);
int _strnicmp(const char* a, const char* b, size_t length);

// "Jan" -> "01" ... "Dec" -> "12" (exact); any other text throws "Internal error".
QString GetMonthAsXX(const QString& month);
// The build date and time as yyyy/MM/dd-hh:mm:ss.
QString BuildDateTime();
// Each element in double quotes (inner quotes kept as they are), joined by commas.
QString StringVectorAsCSVQuoted(const std::vector<QString>& values);
// A valid XML element name: "_" before a leading digit, "_" for every character that is not a
// letter or a digit; case kept.
QString EncodeXMLTag(const QString& text);
// Declared for every platform, not available on this one: stops the process.
QString EncodeXMLExtendedChars(const QString& text);
// Appends the parts of text split at any of the delimiter characters.
void Tokenise(const QString& text, std::vector<QString>& out, const QString& delimiters, bool keepEmpty);

// Removes the first element equal to value (and the element at that position of the parallel
// vectors); true when one was removed.
bool RemoveVectorEntryIfExists(std::vector<QString>& values, const QString& value);
bool RemoveVectorEntryIfExists(std::vector<QString>& values, std::vector<QString>& second, const QString& value);
bool RemoveVectorEntryIfExists(std::vector<QString>& values, std::vector<QString>& second,
                               std::vector<QString>& third, const QString& value);

// Lower case, forward slashes, doubled slashes single (one pass), no trailing slash.
QString NormalizePath(const QString& path);
// Lower case, backslashes, doubled backslashes single except a leading pair, no trailing one.
QString NormalizePathWin(const QString& path);
QString NormalizePath(const QString& path, bool backslashForm);

// Appends the bytes of strict base64 text (a length that is a multiple of 4, "=" only as the
// last one or two characters) to out, without a copy of the text or of the bytes on the way.
// False for any other text, with out's bytes after its former end undefined: the caller then
// decodes the text as it likes (Qt's decoder skips what is not base64).
bool AppendStrictBase64(const QString& text, QByteArray& out);
// Appends the standard base64 text of the bytes, padded as QByteArray::toBase64 pads, to out,
// written straight into it (no byte array or Latin-1 copy on the way).
void AppendBase64(const char* data, int size, QString& out);
void AppendBase64(const char* data, int size, QByteArray& out);
// Writes the value in decimal at "at" (at most 20 characters); returns the end.
char* WriteDecimal(char* at, unsigned long long value);
// The text of UTF-8 bytes, as QString::fromUtf8 makes it except that byte order marks at the
// start stay the U+FEFF characters they are: fromUtf8 drops one there, and a text sent with one
// would read back without it.
QString Utf8Text(const char* data, int size);

// Asks the kernel to back the whole 2 MiB pages of a large buffer not yet written with huge
// pages: filling tens of MiB then costs tens of page faults, not tens of thousands. Buffers
// under 4 MiB are left as they are; the advice changes no byte.
void AdviseHugePages(void* data, qint64 size);
