#pragma once

// One whole-picture snapshot of a paint widget: its canvas and stroke layer, kept as images while
// new and as zlib buffers once compressed on a pool thread.

#include <QByteArray>
#include <QImage>
#include <QMutex>
#include <QRunnable>
#include <QSize>

#include <memory>

namespace vornannotate {

class UndoQueueEntry
{
public:
    UndoQueueEntry(const QImage& canvas, const QImage& strokeLayer);

    // Replaces the images by their zlib form (level 4). An entry already compressed, or being
    // compressed by another task, is left alone: it is claimed under the lock first.
    void compress();
    // The snapshot's pictures (shared while uncompressed, decompressed copies after).
    void retrieveImages(QImage& canvas, QImage& strokeLayer) const;
    bool isCompressed() const;
    QSize size() const { return theSize; }

private:
    static QImage decompressed(const QByteArray& bytes, const QSize& size, qreal ratio);

    mutable QMutex theLock;
    QImage theCanvas;
    QImage theStrokeLayer;
    QByteArray theCompressedCanvas;
    QByteArray theCompressedStroke;
    const QSize theSize;
    const qreal theRatio;
    bool theCompressed = false;
    bool theClaimed = false;
};

// Compresses one entry on the thread pool; holds it alive until it has run.
class UndoQueueEntryCompressionTask : public QRunnable
{
public:
    explicit UndoQueueEntryCompressionTask(std::shared_ptr<UndoQueueEntry> entry)
        : theEntry(std::move(entry))
    {
    }
    void run() override { theEntry->compress(); }

private:
    std::shared_ptr<UndoQueueEntry> theEntry;
};

} // namespace vornannotate
