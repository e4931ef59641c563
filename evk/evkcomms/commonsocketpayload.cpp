// Payloads in Qt's compressed form, with zlib state kept per thread.

#include "evk/evkcomms/commonsocket.h"

#include "evk/evkcommon/evkutils.h"

#include <QtEndian>

#include <zlib.h>

namespace {
const int kLengthBytes = 4;
// Deflate shrinks data at most about 1032 times: a larger claim is no honest payload.
const qint64 kMostInflation = 1100;

// One deflate and one inflate stream per thread, reset for every payload.
class ZlibStreams
{
public:
    ZlibStreams()
    {
        theDeflateReady = deflateInit(&theDeflate, Z_DEFAULT_COMPRESSION) == Z_OK;
        theInflateReady = inflateInit(&theInflate) == Z_OK;
    }
    ~ZlibStreams()
    {
        if (theDeflateReady)
            deflateEnd(&theDeflate);
        if (theInflateReady)
            inflateEnd(&theInflate);
    }
    ZlibStreams(const ZlibStreams&) = delete;
    ZlibStreams& operator=(const ZlibStreams&) = delete;

    z_stream* deflater() { return theDeflateReady && deflateReset(&theDeflate) == Z_OK ? &theDeflate : nullptr; }
    z_stream* inflater() { return theInflateReady && inflateReset(&theInflate) == Z_OK ? &theInflate : nullptr; }

private:
    z_stream theDeflate{};
    z_stream theInflate{};
    bool theDeflateReady = false;
    bool theInflateReady = false;
};

ZlibStreams& streams()
{
    thread_local ZlibStreams perThread;
    return perThread;
}
}

QByteArray CommonSocket::CompressPayload(const QByteArray& wire)
{
    z_stream* stream = streams().deflater();
    if (!stream)
        return qCompress(wire, -1);
    QByteArray payload(kLengthBytes + int(deflateBound(stream, uLong(wire.size()))), Qt::Uninitialized);
    qToBigEndian(quint32(wire.size()), reinterpret_cast<uchar*>(payload.data()));
    stream->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(wire.constData()));
    stream->avail_in = uInt(wire.size());
    stream->next_out = reinterpret_cast<Bytef*>(payload.data() + kLengthBytes);
    stream->avail_out = uInt(payload.size() - kLengthBytes);
    if (deflate(stream, Z_FINISH) != Z_STREAM_END)
        return qCompress(wire, -1);
    payload.resize(kLengthBytes + int(stream->total_out));
    return payload;
}

qint64 CommonSocket::ClaimedPayloadBytes(const QByteArray& payload)
{
    if (payload.size() < kLengthBytes)
        return -1;
    // The length field is the peer's word: it must not choose freely what is allocated.
    const qint64 claimed = qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(payload.constData()));
    if (claimed > theMaxMessageBytes || claimed > kMostInflation * payload.size())
        return -1;
    return claimed;
}

bool CommonSocket::UncompressPayload(const QByteArray& payload, QByteArray& wire)
{
    const qint64 claimed = ClaimedPayloadBytes(payload);
    if (claimed < 0)
        return false;
    z_stream* stream = streams().inflater();
    if (!stream)
        return false;
    wire.resize(int(claimed));
    AdviseHugePages(wire.data(), claimed);
    stream->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(payload.constData() + kLengthBytes));
    stream->avail_in = uInt(payload.size() - kLengthBytes);
    stream->next_out = reinterpret_cast<Bytef*>(wire.data());
    stream->avail_out = uInt(claimed);
    // The stream must end exactly where the length field says.
    const int status = inflate(stream, Z_FINISH);
    return status == Z_STREAM_END && qint64(stream->total_out) == claimed;
}
