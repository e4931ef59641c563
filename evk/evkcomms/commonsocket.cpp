#include "evk/evkcomms/commonsocket.h"

#include "evk/evkcommon/evkcancellable.h"
#include "evk/evkcommon/zlibdevice.h"
#include "evk/evkcomms/clientsocket.h"

#include <QByteArray>

int CommonSocket::theDefaultPort = 5555;
const QEvent::Type CommonSocket::kNextSendEventType = QEvent::Type(QEvent::registerEventType(QEvent::User));

namespace {
const int kLevel = 6;
const int kDeviceBuffer = 65500;
const int kPiece = 65536;
}

bool CommonSocket::Compress(QIODevice* input, QIODevice* output, const EVKCancellable* request, ClientSocket* progressSocket)
{
    if (!input || !output || !input->isReadable())
        return false;
    ZlibDevice compressor(output, kLevel, kDeviceBuffer);
    compressor.setStreamFormat(ZlibDevice::GzipFormat);
    if (!compressor.open(QIODevice::WriteOnly))
        return false;

    QByteArray piece(kPiece, Qt::Uninitialized);
    qint64 total = 0;
    while (!input->atEnd()) {
        const qint64 got = input->read(piece.data(), piece.size());
        if (got < 0)
            return false;
        if (got == 0)
            break; // a sequential input with nothing more
        if (compressor.write(piece.constData(), got) != got)
            return false;
        if (request && !request->theCancelText.isEmpty())
            return false;
        total += got;
        if (progressSocket)
            progressSocket->DoSigCompressProgress(total, input->size());
    }
    compressor.close();
    // The stream's end is written by close: a failure there is a failure of the whole.
    return !compressor.failed();
}

bool CommonSocket::Uncompress(QIODevice* input, QIODevice* output)
{
    if (!input || !output || !output->isWritable())
        return false;
    ZlibDevice decompressor(input, kLevel, kDeviceBuffer);
    decompressor.setStreamFormat(ZlibDevice::GzipFormat);
    if (!decompressor.open(QIODevice::ReadOnly))
        return false;

    QByteArray piece(kPiece, Qt::Uninitialized);
    while (!decompressor.atEnd()) {
        const qint64 got = decompressor.read(piece.data(), piece.size());
        if (got < 0)
            return false;
        if (got == 0 && !decompressor.atEnd())
            return false; // the input gave nothing more before the stream's end
        if (output->write(piece.constData(), got) != got)
            return false;
    }
    const bool complete = !decompressor.failed();
    decompressor.close();
    return complete;
}
