#pragma once

// A QIODevice over another device that compresses what is written to it, or decompresses what is
// read from it, through zlib: the framework's compressed payloads, file transfers and encrypted
// files. One direction per opening.
//
//   ZlibDevice gzip(&file);
//   gzip.setStreamFormat(ZlibDevice::GzipFormat);
//   gzip.open(QIODevice::WriteOnly);   // opens file too when it is closed
//   gzip.write(data);
//   gzip.close();                      // ends the stream; check failed() afterwards

#include <QIODevice>

#include <memory>

class ZlibDevice : public QIODevice
{
    Q_OBJECT
public:
    enum StreamFormat {
        ZlibFormat, // RFC 1950: zlib header and Adler-32
        GzipFormat, // RFC 1952: gzip header and CRC-32
    };

    // level 0..9 (or -1, zlib's default) for compressing; bufferSize bytes are read from or
    // written to the device at a time. The device is not owned.
    explicit ZlibDevice(QIODevice* device, int level = 6, int bufferSize = 65500, QObject* parent = nullptr);
    ~ZlibDevice() override;

    // Takes effect at the next open.
    void setStreamFormat(StreamFormat format);
    StreamFormat streamFormat() const;

    // ReadOnly (decompress) or WriteOnly (compress), never both. A closed device is opened in the
    // same direction and closed again by close(); an open one must allow that direction. False,
    // with errorString(), when the device or zlib cannot be set up.
    bool open(OpenMode mode) override;
    // Writing: finishes the stream and writes its end to the device. Then closes the device when
    // open() opened it.
    void close() override;
    // Writing: pushes everything compressed so far to the device. False on failure.
    bool flush();

    bool isSequential() const override;
    // Reading: the stream has ended (or failed) and every byte was read.
    bool atEnd() const override;
    // True once this opening met a damaged or truncated stream, or the device refused a read or a
    // write; errorString() says which. Reading stops there.
    bool failed() const;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    struct Stream;

    bool fail(const QString& reason);
    bool writeOut(int flush);
    bool writeBuffer(qint64 size);

    QIODevice* theDevice;
    int theLevel;
    int theBufferSize;
    StreamFormat theFormat = ZlibFormat;
    std::unique_ptr<Stream> theStream;
    bool theDeviceOpenedHere = false;
    bool theFailed = false;
    bool theEnded = false; // reading: the end of the stream was decoded
};
