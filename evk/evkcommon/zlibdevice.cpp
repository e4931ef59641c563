#include "evk/evkcommon/zlibdevice.h"

#include <QByteArray>

#include <zlib.h>

namespace {
const int kWindowBits = 15;
const int kGzipWindowBits = kWindowBits + 16; // zlib's switch to the gzip wrapper
const int kMemoryLevel = 8;
}

struct ZlibDevice::Stream
{
    z_stream z{};
    QByteArray buffer;
    bool deflating = false;

    ~Stream()
    {
        if (deflating)
            deflateEnd(&z);
        else
            inflateEnd(&z);
    }
};

ZlibDevice::ZlibDevice(QIODevice* device, int level, int bufferSize, QObject* parent)
    : QIODevice(parent)
    , theDevice(device)
    , theLevel(level)
    , theBufferSize(qMax(bufferSize, 1))
{
}

ZlibDevice::~ZlibDevice()
{
    close();
}

void ZlibDevice::setStreamFormat(StreamFormat format)
{
    theFormat = format;
}

ZlibDevice::StreamFormat ZlibDevice::streamFormat() const
{
    return theFormat;
}

bool ZlibDevice::open(OpenMode mode)
{
    if (isOpen()) {
        setErrorString(QStringLiteral("The compressing device is already open"));
        return false;
    }
    const OpenMode direction = mode & ReadWrite;
    if (direction != ReadOnly && direction != WriteOnly) {
        setErrorString(QStringLiteral("The compressing device opens for reading or for writing, not both"));
        return false;
    }
    if (!theDevice) {
        setErrorString(QStringLiteral("The compressing device has no device underneath"));
        return false;
    }

    theDeviceOpenedHere = false;
    if (!theDevice->isOpen()) {
        if (!theDevice->open(direction)) {
            setErrorString(QStringLiteral("Cannot open the device underneath: ") + theDevice->errorString());
            return false;
        }
        theDeviceOpenedHere = true;
    } else if ((direction == ReadOnly && !theDevice->isReadable()) || (direction == WriteOnly && !theDevice->isWritable())) {
        setErrorString(QStringLiteral("The device underneath is not open in that direction"));
        return false;
    }

    auto stream = std::make_unique<Stream>();
    const int windowBits = theFormat == GzipFormat ? kGzipWindowBits : kWindowBits;
    int result;
    if (direction == WriteOnly) {
        result = deflateInit2(&stream->z, theLevel, Z_DEFLATED, windowBits, kMemoryLevel, Z_DEFAULT_STRATEGY);
        stream->deflating = result == Z_OK;
    } else {
        result = inflateInit2(&stream->z, windowBits);
    }
    if (result != Z_OK) {
        // A failed init leaves nothing to end; the *End calls on a cleared stream are no-ops.
        stream->deflating = false;
        stream->z = z_stream{};
        setErrorString(QStringLiteral("zlib could not be set up (%1)").arg(result));
        if (theDeviceOpenedHere)
            theDevice->close();
        return false;
    }
    stream->buffer.resize(theBufferSize);
    theStream = std::move(stream);
    theFailed = false;
    theEnded = false;
    return QIODevice::open(mode);
}

void ZlibDevice::close()
{
    if (!isOpen())
        return;
    if (theStream && theStream->deflating && !theFailed)
        writeOut(Z_FINISH);
    theStream.reset();
    if (theDeviceOpenedHere) {
        theDevice->close();
        theDeviceOpenedHere = false;
    }
    QIODevice::close();
}

bool ZlibDevice::flush()
{
    if (!isWritable() || !theStream || theFailed)
        return false;
    return writeOut(Z_SYNC_FLUSH);
}

bool ZlibDevice::isSequential() const
{
    return true;
}

bool ZlibDevice::atEnd() const
{
    if (!isReadable())
        return true;
    return (theEnded || theFailed) && QIODevice::bytesAvailable() == 0;
}

bool ZlibDevice::failed() const
{
    return theFailed;
}

bool ZlibDevice::fail(const QString& reason)
{
    theFailed = true;
    setErrorString(reason);
    return false;
}

qint64 ZlibDevice::readData(char* data, qint64 maxSize)
{
    if (theFailed)
        return -1;
    if (theEnded || !theStream || maxSize <= 0)
        return 0;

    z_stream& z = theStream->z;
    z.next_out = reinterpret_cast<Bytef*>(data);
    // zlib counts in uInt; larger requests are served in parts by the caller's next read.
    z.avail_out = uInt(qMin<qint64>(maxSize, 1 << 30));
    const uInt wanted = z.avail_out;

    while (z.avail_out > 0) {
        if (z.avail_in == 0) {
            const qint64 got = theDevice->read(theStream->buffer.data(), theStream->buffer.size());
            if (got < 0) {
                fail(QStringLiteral("Cannot read the device underneath: ") + theDevice->errorString());
                break;
            }
            if (got == 0) {
                if (theDevice->atEnd())
                    fail(QStringLiteral("The compressed stream is truncated"));
                break; // a sequential device with nothing more for now
            }
            z.next_in = reinterpret_cast<Bytef*>(theStream->buffer.data());
            z.avail_in = uInt(got);
        }
        const int result = inflate(&z, Z_NO_FLUSH);
        if (result == Z_STREAM_END) {
            theEnded = true;
            break;
        }
        if (result != Z_OK && result != Z_BUF_ERROR) {
            fail(QStringLiteral("The compressed stream is damaged: ") + QString::fromLatin1(z.msg ? z.msg : "zlib error"));
            break;
        }
    }

    const qint64 produced = wanted - z.avail_out;
    // Bytes decoded before a failure are handed out first; the next read reports it.
    if (produced == 0 && theFailed)
        return -1;
    return produced;
}

qint64 ZlibDevice::writeData(const char* data, qint64 size)
{
    if (theFailed || !theStream)
        return -1;
    z_stream& z = theStream->z;
    qint64 done = 0;
    while (done < size) {
        const uInt part = uInt(qMin<qint64>(size - done, 1 << 30));
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data + done));
        z.avail_in = part;
        if (!writeOut(Z_NO_FLUSH))
            return -1;
        done += part;
    }
    return size;
}

// Runs deflate until it has taken all input (and, for a flush, written everything out).
bool ZlibDevice::writeOut(int flush)
{
    z_stream& z = theStream->z;
    for (;;) {
        z.next_out = reinterpret_cast<Bytef*>(theStream->buffer.data());
        z.avail_out = uInt(theStream->buffer.size());
        const int result = deflate(&z, flush);
        if (result == Z_STREAM_ERROR)
            return fail(QStringLiteral("Compression failed"));
        if (!writeBuffer(theStream->buffer.size() - z.avail_out))
            return false;
        if (flush == Z_FINISH) {
            if (result == Z_STREAM_END)
                return true;
        } else if (z.avail_in == 0 && z.avail_out > 0) {
            return true;
        }
    }
}

bool ZlibDevice::writeBuffer(qint64 size)
{
    if (size == 0)
        return true;
    if (theDevice->write(theStream->buffer.constData(), size) != size)
        return fail(QStringLiteral("Cannot write the device underneath: ") + theDevice->errorString());
    return true;
}
