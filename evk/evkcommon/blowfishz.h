#pragma once

// Password-encrypted streams: Blowfish (ECB) over the stream marker and the data, the last block
// padded with marker bytes and a count, optionally gzip-compressed before encryption. The layout
// is shared by every program that exchanges such streams. Also the incremental per-device form
// (encrypt, then zlib) and small helpers kept beside them.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

class CBlowFish;
class QIODevice;

// Encrypts (encrypt true) or decrypts everything left in input (open for reading) into output
// (open for writing). The key is the password's UTF-8 bytes, as many as the password has UTF-16
// units; an empty password throws the C string "Incorrect key length". compress gzips the data
// before encryption (and gunzips it after decryption).
// Decryption returns false, after a message on standard output, when the password is wrong
// ("Failed. Incorrect password?": output got nothing) or the stream is damaged or truncated
// ("Failed. Damaged or incomplete stream.": output may hold a part and must be discarded).
// Throws the EVKError "File error" when a temporary file cannot be used or a read or write fails.
bool BlowFishZ(bool encrypt, const QString& password, QIODevice* input, QIODevice* output, bool compress);

// Incremental form, one stream per device, used by one thread. Appends data to the encrypted
// stream written to output; final ends the stream (and forgets the device). Throws "File error"
// when the device does not take the bytes.
void BlowFishEncryptZ(CBlowFish& cipher, const QByteArray& data, QIODevice* output, bool final);
// The next line (up to and including its line feed) of the stream read from input: true. At the
// end of the stream: the rest in line and false, and the device is forgotten. A wrong password or
// a damaged stream gives false with an empty line, after the message on standard output.
bool BlowFishDecryptLineZ(CBlowFish& cipher, QByteArray& line, QIODevice* input);
// Forgets the incremental state of input and seeks it to 0.
void BlowFishDecryptReset(QIODevice* input);

QStringList ToQStringList(const std::vector<QString>& values);
void VectorToQStringList(const std::vector<QString>& values, QStringList& list);
// The SHA-1 digest of the file (20 bytes); empty when it cannot be read.
QByteArray GetFileHash(const QString& path);
