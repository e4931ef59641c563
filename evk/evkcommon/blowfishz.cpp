#include "evk/evkcommon/blowfishz.h"

#include "evk/evkcommon/cblowfish.h"
#include "evk/evkcommon/evkerror.h"
#include "evk/evkcommon/zlibdevice.h"
#include "evk/evkcomms/commonsocket.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryFile>

#include <cstdio>
#include <map>
#include <memory>

namespace {
// The first plaintext block of every stream; its leading bytes pad the last block. No line feed,
// so the incremental reader never returns padding as part of a line.
const char kMarker[8] = {'E', 'V', 'K', 'C', 'R', 'Y', 'P', 'T'};
const int kPiece = 1024;

unsigned char* bytes(QByteArray& data)
{
    return reinterpret_cast<unsigned char*>(data.data());
}

void report(const char* text)
{
    std::fputs(text, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void reportWrongPassword()
{
    report("Failed. Incorrect password?");
}

void reportDamaged()
{
    report("Failed. Damaged or incomplete stream.");
}

CBlowFish keyed(const QString& password)
{
    QByteArray key = password.toUtf8();
    // The key length counts UTF-16 units, so a non-ASCII password keys with the leading bytes of
    // its UTF-8 form: what every program reading these streams does.
    return CBlowFish(bytes(key), size_t(password.length()));
}

void writeAll(QIODevice* output, const char* data, qint64 size)
{
    if (size > 0 && output->write(data, size) != size)
        EVKThrow(QStringLiteral("File error"));
}

// The next piece of input; empty at its end.
QByteArray readPiece(QIODevice* input)
{
    QByteArray piece(kPiece, Qt::Uninitialized);
    const qint64 got = input->read(piece.data(), kPiece);
    if (got < 0)
        EVKThrow(QStringLiteral("File error"));
    piece.resize(int(got));
    return piece;
}

// The last block: the r bytes left, the first 7 - r marker bytes and the count r.
QByteArray finalBlock(const QByteArray& rest)
{
    QByteArray block = rest;
    block.append(kMarker, 7 - rest.size());
    block.append(char(rest.size()));
    return block;
}

// The length of the padding that ends plain (the first 7 - r marker bytes and the count r), or -1
// when plain does not end in one: a damaged or truncated stream.
int paddingLength(const QByteArray& plain)
{
    if (plain.isEmpty())
        return -1;
    const int count = static_cast<unsigned char>(plain.back());
    const int length = 8 - count;
    if (count > 7 || plain.size() < length || plain.right(length).chopped(1) != QByteArray(kMarker, 7 - count))
        return -1;
    return length;
}

void encryptStream(const CBlowFish& cipher, QIODevice* input, QIODevice* output)
{
    QByteArray pending = readPiece(input);
    if (pending.isEmpty())
        return; // an empty input gives an empty stream
    pending.prepend(kMarker, 8);
    for (;;) {
        const int whole = pending.size() / 8 * 8;
        if (whole > 0) {
            cipher.Encrypt(bytes(pending), size_t(whole));
            writeAll(output, pending.constData(), whole);
            pending.remove(0, whole);
        }
        const QByteArray piece = readPiece(input);
        if (piece.isEmpty())
            break;
        pending += piece;
    }
    QByteArray last = finalBlock(pending);
    cipher.Encrypt(bytes(last), 8);
    writeAll(output, last.constData(), 8);
}

enum class Outcome { Done, WrongPassword, Damaged };

Outcome decryptStream(const CBlowFish& cipher, QIODevice* input, QIODevice* output)
{
    QByteArray pending;    // bytes read, not yet decrypted
    QByteArray held;       // the latest decrypted block: written once a later one shows it is not the last
    bool markerSeen = false;
    bool anyInput = false;
    for (;;) {
        const QByteArray piece = readPiece(input);
        if (piece.isEmpty())
            break;
        anyInput = true;
        pending += piece;
        const int whole = pending.size() / 8 * 8;
        if (whole == 0)
            continue;
        QByteArray plain = pending.left(whole);
        pending.remove(0, whole);
        cipher.Decrypt(bytes(plain), size_t(whole));
        int from = 0;
        if (!markerSeen) {
            if (plain.left(8) != QByteArray(kMarker, 8))
                return Outcome::WrongPassword;
            markerSeen = true;
            from = 8;
        }
        if (from == whole)
            continue;
        if (!held.isEmpty())
            writeAll(output, held.constData(), 8);
        writeAll(output, plain.constData() + from, whole - 8 - from);
        held = plain.right(8);
    }
    if (!anyInput)
        return Outcome::Done;
    const int padding = pending.isEmpty() ? paddingLength(held) : -1;
    if (padding < 0)
        return Outcome::Damaged;
    writeAll(output, held.constData(), 8 - padding);
    return Outcome::Done;
}

bool finish(Outcome outcome)
{
    if (outcome == Outcome::WrongPassword)
        reportWrongPassword();
    else if (outcome == Outcome::Damaged)
        reportDamaged();
    return outcome == Outcome::Done;
}

// A temporary file that exists and is closed: the compressor opens it itself.
void createTemporary(QTemporaryFile& file)
{
    if (!file.open())
        EVKThrow(QStringLiteral("File error"));
    file.close();
}

bool encryptCompressed(const CBlowFish& cipher, QIODevice* input, QIODevice* output)
{
    QTemporaryFile packed;
    createTemporary(packed);
    if (!CommonSocket::Compress(input, &packed))
        EVKThrow(QStringLiteral("File error"));
    if (!packed.open())
        EVKThrow(QStringLiteral("File error"));
    encryptStream(cipher, &packed, output);
    return true;
}

bool decryptCompressed(const CBlowFish& cipher, QIODevice* input, QIODevice* output)
{
    QTemporaryFile packed;
    if (!packed.open())
        EVKThrow(QStringLiteral("File error"));
    const Outcome outcome = decryptStream(cipher, input, &packed);
    if (outcome != Outcome::Done)
        return finish(outcome);
    const bool empty = packed.size() == 0;
    packed.close();
    if (empty)
        return true; // an empty stream
    // A stream that decrypts but does not gunzip is damaged: never report its remains as data.
    if (!CommonSocket::Uncompress(&packed, output))
        return finish(Outcome::Damaged);
    return true;
}

// Incremental streams, per device.
struct EncryptState
{
    std::unique_ptr<ZlibDevice> compressor;
    QByteArray pending;
};

struct DecryptState
{
    std::unique_ptr<ZlibDevice> decompressor;
    QByteArray raw;   // read, not yet a whole block
    QByteArray plain; // decrypted, not yet returned
};

std::map<QIODevice*, EncryptState> theEncryptStates;
std::map<QIODevice*, DecryptState> theDecryptStates;

std::unique_ptr<ZlibDevice> zlibOver(QIODevice* device, QIODevice::OpenMode mode)
{
    auto zlib = std::make_unique<ZlibDevice>(device, 6, 65500);
    zlib->setStreamFormat(ZlibDevice::ZlibFormat);
    if (!zlib->open(mode))
        EVKThrow(QStringLiteral("File error"));
    return zlib;
}

void writeEncrypted(const CBlowFish& cipher, ZlibDevice* compressor, QByteArray& pending)
{
    const int whole = pending.size() / 8 * 8;
    if (whole == 0)
        return;
    cipher.Encrypt(bytes(pending), size_t(whole));
    writeAll(compressor, pending.constData(), whole);
    pending.remove(0, whole);
}

// Decrypts the next piece of the decompressed stream into plain; false at its end (or at a fault,
// which the caller finds in the decompressor).
bool decryptMore(const CBlowFish& cipher, DecryptState& state)
{
    QByteArray piece(kPiece, Qt::Uninitialized);
    const qint64 got = state.decompressor->read(piece.data(), kPiece);
    if (got <= 0)
        return false;
    state.raw += piece.left(int(got));
    const int whole = state.raw.size() / 8 * 8;
    if (whole > 0) {
        QByteArray block = state.raw.left(whole);
        state.raw.remove(0, whole);
        cipher.Decrypt(bytes(block), size_t(whole));
        state.plain += block;
    }
    return true;
}

void forgetDecrypt(QIODevice* input)
{
    auto found = theDecryptStates.find(input);
    if (found == theDecryptStates.end())
        return;
    if (found->second.decompressor)
        found->second.decompressor->close();
    theDecryptStates.erase(found);
}
}

bool BlowFishZ(bool encrypt, const QString& password, QIODevice* input, QIODevice* output, bool compress)
{
    const CBlowFish cipher = keyed(password);
    if (encrypt) {
        if (compress)
            return encryptCompressed(cipher, input, output);
        encryptStream(cipher, input, output);
        return true;
    }
    if (compress)
        return decryptCompressed(cipher, input, output);
    return finish(decryptStream(cipher, input, output));
}

void BlowFishEncryptZ(CBlowFish& cipher, const QByteArray& data, QIODevice* output, bool final)
{
    EncryptState& state = theEncryptStates[output];
    if (!state.compressor) {
        try {
            state.compressor = zlibOver(output, QIODevice::WriteOnly);
        } catch (...) {
            theEncryptStates.erase(output);
            throw;
        }
        QByteArray marker(kMarker, 8);
        cipher.Encrypt(bytes(marker), 8);
        writeAll(state.compressor.get(), marker.constData(), 8);
    }
    state.pending += data;
    if (final)
        state.pending = state.pending.left(state.pending.size() / 8 * 8) +
                        finalBlock(state.pending.right(state.pending.size() % 8));
    writeEncrypted(cipher, state.compressor.get(), state.pending);
    if (final) {
        state.compressor->close();
        const bool failed = state.compressor->failed();
        theEncryptStates.erase(output);
        if (failed)
            EVKThrow(QStringLiteral("File error"));
    }
}

bool BlowFishDecryptLineZ(CBlowFish& cipher, QByteArray& line, QIODevice* input)
{
    line.clear();
    auto found = theDecryptStates.find(input);
    if (found == theDecryptStates.end()) {
        DecryptState fresh;
        fresh.decompressor = zlibOver(input, QIODevice::ReadOnly);
        found = theDecryptStates.emplace(input, std::move(fresh)).first;
        DecryptState& state = found->second;
        while (state.plain.size() < 8 && decryptMore(cipher, state)) {
        }
        if (state.plain.left(8) != QByteArray(kMarker, 8)) {
            forgetDecrypt(input);
            reportWrongPassword();
            return false;
        }
        state.plain.remove(0, 8);
    }

    DecryptState& state = found->second;
    for (;;) {
        const int end = state.plain.indexOf('\n');
        if (end >= 0) {
            line = state.plain.left(end + 1);
            state.plain.remove(0, end + 1);
            return true;
        }
        if (!decryptMore(cipher, state))
            break;
    }

    // The end: what is left ends in the padding of the last block.
    const bool complete = !state.decompressor->failed() && state.raw.isEmpty();
    const int padding = complete ? paddingLength(state.plain) : -1;
    if (padding < 0) {
        forgetDecrypt(input);
        reportDamaged();
        return false;
    }
    line = state.plain.left(state.plain.size() - padding);
    forgetDecrypt(input);
    return false;
}

void BlowFishDecryptReset(QIODevice* input)
{
    forgetDecrypt(input);
    input->seek(0);
}

QStringList ToQStringList(const std::vector<QString>& values)
{
    QStringList list;
    VectorToQStringList(values, list);
    return list;
}

void VectorToQStringList(const std::vector<QString>& values, QStringList& list)
{
    for (const QString& value : values)
        list.append(value);
}

QByteArray GetFileHash(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Sha1);
    if (!hash.addData(&file))
        return QByteArray();
    return hash.result();
}
