#pragma once

// Splits the bytes of one direction of a framework connection into its records: 'K' alone, the
// 64-byte control records, and a header together with its 'P' block.

#include "evk/evkcomms/controlrecords.h"

#include <QByteArray>

struct WireRecord
{
    char kind = 0;
    QByteArray record;   // the 64 bytes (1 for 'K')
    HeaderMessage header; // for 'H'
    QByteArray payload;  // the header's block, without its 'P'
};

class WireStream
{
public:
    void feed(const QByteArray& bytes) { theBuffer += bytes; }
    // The next complete record; false while it is still incomplete.
    bool next(WireRecord& out);
    int pending() const { return theBuffer.size(); }

private:
    QByteArray theBuffer;
};
