#pragma once

// The Blowfish block cipher (64-bit blocks, 16 rounds, keys of 1 to 56 bytes) with ECB, CBC and
// CFB over whole buffers. Bytes map to blocks big-endian per 32-bit half, as in the published
// test vectors.

#include <QtGlobal>

#include <cstddef>

// One cipher block: bytes 0..3 are the left half, most significant first; bytes 4..7 the right.
struct SBlock
{
    quint32 left = 0;
    quint32 right = 0;

    SBlock() = default;
    SBlock(quint32 l, quint32 r) : left(l), right(r) {}
};

class CBlowFish
{
public:
    // Buffer modes; any other value works as ECB.
    enum Mode { ECB = 0, CBC = 1, CFB = 2 };

    // Keys the cipher with the first 56 bytes of key. The chain block starts every CBC or CFB call.
    // Throws the C string "Incorrect key length" for an empty key.
    CBlowFish(const unsigned char* key, size_t keyLength, const SBlock& chain = SBlock());

    void Encrypt(SBlock& block) const;
    void Decrypt(SBlock& block) const;

    // The buffer in place, or input to output (which may be the same). length must be a non-zero
    // multiple of 8, else the C string "Incorrect buffer length" is thrown. Each call starts from
    // the chain block given at construction.
    void Encrypt(unsigned char* buffer, size_t length, int mode = ECB) const;
    void Decrypt(unsigned char* buffer, size_t length, int mode = ECB) const;
    void Encrypt(const unsigned char* input, unsigned char* output, size_t length, int mode = ECB) const;
    void Decrypt(const unsigned char* input, unsigned char* output, size_t length, int mode = ECB) const;

private:
    quint32 F(quint32 x) const;

    SBlock theInitialChain;
    SBlock theChain;
    quint32 theP[18];
    quint32 theS[4][256];
};
