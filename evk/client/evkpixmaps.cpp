#include "evk/client/evkpixmaps.h"

#include <QImage>
#include <QPainter>

#include <map>

namespace {
QPixmap strip(const std::vector<QImage>& images)
{
    int width = 0;
    int height = 0;
    for (const QImage& image : images) {
        width += image.width();
        height = qMax(height, image.height());
    }
    if (width == 0 || height == 0)
        return QPixmap();
    QImage canvas(width, height, QImage::Format_ARGB32);
    canvas.fill(0x13ffffff);
    QPainter painter(&canvas);
    int x = 0;
    for (const QImage& image : images) {
        painter.drawImage(x, 0, image);
        x += image.width();
    }
    painter.end();
    return QPixmap::fromImage(canvas);
}
}

QPixmap EVKConcatPixmaps(const std::vector<QString>& names)
{
    static std::map<QString, QPixmap> cache; // never emptied
    QString key;
    for (const QString& name : names)
        key += name + QLatin1Char(':');
    const auto cached = cache.find(key);
    if (cached != cache.end())
        return cached->second;

    std::vector<QImage> images;
    for (const QString& name : names) {
        QImage image(QStringLiteral(":/") + name);
        if (images.empty())
            image = image.scaled(13, 13, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        images.push_back(image);
    }
    const QPixmap result = strip(images);
    cache[key] = result;
    return result;
}

QPixmap EVKConcatPixmaps(const std::vector<QPixmap>& pixmaps)
{
    std::vector<QImage> images;
    for (const QPixmap& pixmap : pixmaps)
        images.push_back(pixmap.toImage());
    return strip(images);
}

QPixmap EVKAssociatedIconAsPixmap(const QString&)
{
    return QPixmap();
}
