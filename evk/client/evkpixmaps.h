#pragma once

// Horizontal strips of images (status and tree icons). Primary (GUI) thread only.

#include <QPixmap>
#include <QString>

#include <vector>

// The resource images ":/<name>" side by side, the first scaled to 13x13, on a faint white
// background; cached by the list of names.
QPixmap EVKConcatPixmaps(const std::vector<QString>& names);
// The same strip of the given pixmaps, unscaled and uncached.
QPixmap EVKConcatPixmaps(const std::vector<QPixmap>& pixmaps);
// A file's icon as the desktop shows it: always a null pixmap on this platform.
QPixmap EVKAssociatedIconAsPixmap(const QString& path);
