#include "annotate/undoqueueentry.h"

#include <QDebug>

namespace vornannotate {

namespace {
constexpr int kCompressionLevel = 4;

QByteArray pixelBytes(const QImage& image)
{
    return QByteArray::fromRawData(reinterpret_cast<const char*>(image.constBits()), int(image.sizeInBytes()));
}
} // namespace

UndoQueueEntry::UndoQueueEntry(const QImage& canvas, const QImage& strokeLayer)
    : theCanvas(canvas)
    , theStrokeLayer(strokeLayer)
    , theSize(canvas.size())
    , theRatio(canvas.devicePixelRatio())
{
}

void UndoQueueEntry::compress()
{
    QImage canvas;
    QImage stroke;
    {
        QMutexLocker lock(&theLock);
        if (theCompressed || theClaimed)
            return;
        theClaimed = true;
        canvas = theCanvas;
        stroke = theStrokeLayer;
    }
    // Outside the lock: the local copies share the pixels, which nobody writes (the widget's next
    // write to its own image detaches it first).
    const QByteArray compressedCanvas = qCompress(pixelBytes(canvas), kCompressionLevel);
    const QByteArray compressedStroke = qCompress(pixelBytes(stroke), kCompressionLevel);
    QMutexLocker lock(&theLock);
    theCompressedCanvas = compressedCanvas;
    theCompressedStroke = compressedStroke;
    theCanvas = QImage();
    theStrokeLayer = QImage();
    theCompressed = true;
}

void UndoQueueEntry::retrieveImages(QImage& canvas, QImage& strokeLayer) const
{
    {
        QMutexLocker lock(&theLock);
        if (!theCompressed) {
            canvas = theCanvas;
            strokeLayer = theStrokeLayer;
            return;
        }
    }
    // Once compressed, the buffers are never written again.
    canvas = decompressed(theCompressedCanvas, theSize, theRatio);
    strokeLayer = decompressed(theCompressedStroke, theSize, theRatio);
}

bool UndoQueueEntry::isCompressed() const
{
    QMutexLocker lock(&theLock);
    return theCompressed;
}

QImage UndoQueueEntry::decompressed(const QByteArray& bytes, const QSize& size, qreal ratio)
{
    const QByteArray pixels = qUncompress(bytes);
    QImage image;
    if (pixels.size() == qint64(size.width()) * size.height() * 4) {
        const QImage wrapped(reinterpret_cast<const uchar*>(pixels.constData()), size.width(), size.height(),
                             size.width() * 4, QImage::Format_RGBA8888);
        image = wrapped.copy();
    } else {
        // A damaged buffer gives an empty picture of the right size, never a wrong read.
        qWarning() << "Error: an undo snapshot could not be restored";
        image = QImage(size, QImage::Format_RGBA8888);
        image.fill(Qt::transparent);
    }
    image.setDevicePixelRatio(ratio);
    return image;
}

} // namespace vornannotate
