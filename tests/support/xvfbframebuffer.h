#pragma once

// What a private Xvfb shows, read from the framebuffer file it keeps (XvfbServer::
// setFramebufferDirectory): its software cursor is drawn into it, so a test sees whether the
// cursor shows. Include it after the Qt headers: Xlib defines macros that some of them refuse.

#include <QElapsedTimer>
#include <QFile>
#include <QRect>
#include <QString>
#include <QThread>

#include <X11/XWDFile.h>
#include <arpa/inet.h>

#include <functional>

class XvfbFramebuffer
{
public:
    explicit XvfbFramebuffer(const QString& folder)
        : thePath(folder + QStringLiteral("/Xvfb_screen0"))
    {
    }

    // Pixels in the box that are not black (the root window's colour); -1 when unreadable.
    int litPixels(const QRect& box) const
    {
        QFile file(thePath);
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        XWDFileHeader header{};
        if (file.read(reinterpret_cast<char*>(&header), sizeof header) != qint64(sizeof header))
            return -1;
        const qint64 start = qint64(ntohl(header.header_size)) + qint64(ntohl(header.ncolors)) * qint64(sizeof(XWDColor));
        const int width = int(ntohl(header.pixmap_width));
        const int height = int(ntohl(header.pixmap_height));
        const qint64 line = ntohl(header.bytes_per_line);
        if (ntohl(header.bits_per_pixel) != 32)
            return -1;
        int lit = 0;
        const QRect inside = box & QRect(0, 0, width, height);
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            if (!file.seek(start + y * line + inside.left() * 4))
                return -1;
            const QByteArray row = file.read(inside.width() * 4);
            if (row.size() != inside.width() * 4)
                return -1;
            const auto* pixels = reinterpret_cast<const quint32*>(row.constData());
            for (int x = 0; x < inside.width(); ++x)
                lit += (pixels[x] & 0xFFFFFF) != 0;
        }
        return lit;
    }

    // Waits until the box holds lit pixels (shown) or none (hidden); false after timeoutMs. The
    // server redraws its cursor when it next goes idle.
    bool waitFor(const QRect& box, bool shown, int timeoutMs = 5000) const
    {
        QElapsedTimer timer;
        timer.start();
        for (;;) {
            const int lit = litPixels(box);
            if (lit >= 0 && (lit > 0) == shown)
                return true;
            if (timer.elapsed() > timeoutMs)
                return false;
            QThread::msleep(5);
        }
    }

private:
    const QString thePath;
};
