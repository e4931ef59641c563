/*
 * Keeps a status icon's state apart from Qt's tray icon and passes it on when the item exists.
 * setIcon picks pixmaps for the menu bar's height and stores them in d; setVisible hands the
 * stored menu and image to the base class before showing it. While the item is hidden, a new image
 * is only stored, whereas a menu goes to the base class at once. The thickness is shared by all
 * instances and read at each setIcon, so changing it does not alter an image already built.
 */
#include "appkit/trayicon/qtfixedsystemtrayicon.h"

#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QPointer>

#include <algorithm>
#include <cmath>

// The status item and its image. The image is a list of pixmaps, one per resolution, with its
// size in points: what the menu bar is given to draw.
class QtFixedSystemTrayIcon_p
{
public:
    bool statusItem = false;
    bool hasImage = false;
    QSize imageSize;
    QList<QPixmap> representations;
    // Turns null when the menu is deleted, so setVisible does not pass on a dangling pointer.
    QPointer<QMenu> menu;
};

namespace {
int theMenuBarThickness = QtFixedSystemTrayIcon::kDefaultMenuBarThickness;

const QIcon::Mode kMode = QIcon::Normal;
const QIcon::State kState = QIcon::Off;

// The 32-bit layouts the menu bar's images can take.
bool isImageFormat(QImage::Format format)
{
    switch (format) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGBX8888:
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBA8888_Premultiplied: return true;
    default: return false;
    }
}

// Adds the pixmap as one representation of the image; a pixmap of another layout is left out.
void addPixmapToImage(QtFixedSystemTrayIcon_p& image, const QPixmap& pixmap)
{
    const QImage converted = pixmap.toImage();
    if (converted.isNull() || !isImageFormat(converted.format())) {
        qWarning("Could not add QPixmap to NSImage");
        return;
    }
    image.representations.append(QPixmap::fromImage(converted));
}

bool isDoubleResolution()
{
    // An exact comparison: ratios such as 1.5 or 3 count as single resolution.
    return qApp && qApp->devicePixelRatio() == 2.0;
}
}

bool compareByHeight(const QSize& a, const QSize& b)
{
    return a.height() < b.height();
}

QPixmap pixmapForMenubarWithHeight(const QIcon& icon, int height)
{
    QList<QSize> sizes = icon.availableSizes(kMode, kState);
    std::sort(sizes.begin(), sizes.end(), compareByHeight);
    QSize selected;
    // Sizes ascend by height, so the last one that fits wins. From 16, 22 and 32, a height of 18
    // picks 16 and 40 picks 32; 12 picks 16, as the first size is taken when none fits.
    for (const QSize& size : qAsConst(sizes)) {
        if (size.height() <= height) {
            selected = size;
            continue;
        }
        if (!selected.isValid())
            selected = size;
        break;
    }
    if (!selected.isValid())
        selected = icon.actualSize(QSize(height, height), kMode, kState);
    if (QCoreApplication::testAttribute(Qt::AA_UseHighDpiPixmaps) && isDoubleResolution()) {
        // With this attribute QIcon multiplies the requested size by the device pixel ratio, so 32
        // x 32 is asked for as 16 x 16. An odd 33 is rounded to 17.
        const QSize half(int(std::lround(selected.width() / 2.0)), int(std::lround(selected.height() / 2.0)));
        return icon.pixmap(half, kMode, kState);
    }
    return icon.pixmap(selected, kMode, kState);
}

QtFixedSystemTrayIcon::QtFixedSystemTrayIcon(QObject* parent)
    : QSystemTrayIcon(parent)
    , d(new QtFixedSystemTrayIcon_p)
{
}

QtFixedSystemTrayIcon::~QtFixedSystemTrayIcon() = default;

void QtFixedSystemTrayIcon::setContextMenu(QMenu* menu)
{
    QSystemTrayIcon::setContextMenu(menu);
    d->menu = menu;
}

QMenu* QtFixedSystemTrayIcon::contextMenu() const
{
    return QSystemTrayIcon::contextMenu();
}

void QtFixedSystemTrayIcon::setIcon(const QIcon& icon)
{
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    if (icon.isNull() || icon.availableSizes(kMode, kState).isEmpty()) {
        qWarning("Error: Trying to set menu bar icon to null icon!");
        return;
    }
    // A thickness of 22 leaves 18 points; at a ratio of 2 the pixmap is then sought for 36 device
    // pixels.
    const int height = menuBarThickness() - 4;
    // Cleared only after the checks above, so that a refused icon does not cost the old image.
    d->representations.clear();
    d->hasImage = true;
    const QPixmap pixmap = pixmapForMenubarWithHeight(icon, int(height * ratio));
    // From device pixels back to points: a pixmap 36 pixels high at a ratio of 2 is 18 points
    // high.
    d->imageSize = QSize(int(pixmap.width() / ratio), int(pixmap.height() / ratio));
    addPixmapToImage(*d, pixmap);
    if (ratio == 2.0)
        addPixmapToImage(*d, pixmapForMenubarWithHeight(icon, height));
    if (d->statusItem)
        putImageOnItem();
}

bool QtFixedSystemTrayIcon::isVisible() const
{
    return d->statusItem;
}

void QtFixedSystemTrayIcon::setVisible(bool visible)
{
    // Menu and image are handed over only on the change from hidden to visible, not on repeated
    // calls.
    if (visible == d->statusItem)
        return;
    d->statusItem = visible;
    if (!visible) {
        QSystemTrayIcon::setVisible(false);
        return;
    }
    if (d->menu)
        QSystemTrayIcon::setContextMenu(d->menu);
    if (d->hasImage)
        putImageOnItem();
    // Visible even while no tray is there: Qt docks the icon once one appears, so a desktop whose
    // tray starts after the agent still gets its menu.
    QSystemTrayIcon::setVisible(true);
}

void QtFixedSystemTrayIcon::show()
{
    setVisible(true);
}

void QtFixedSystemTrayIcon::hide()
{
    setVisible(false);
}

QSize QtFixedSystemTrayIcon::imageSize() const
{
    return d->imageSize;
}

QList<QPixmap> QtFixedSystemTrayIcon::imageRepresentations() const
{
    return d->representations;
}

bool QtFixedSystemTrayIcon::isInSystemTray() const
{
    // The base class is asked by name, since isVisible() of this class reports only statusItem.
    return d->statusItem && QSystemTrayIcon::isVisible() && QSystemTrayIcon::isSystemTrayAvailable();
}

int QtFixedSystemTrayIcon::menuBarThickness()
{
    return theMenuBarThickness;
}

void QtFixedSystemTrayIcon::setMenuBarThickness(int points)
{
    theMenuBarThickness = points;
}

void QtFixedSystemTrayIcon::putImageOnItem()
{
    // One QIcon holds all the representations, which leaves Qt to choose among them by size.
    QIcon image;
    for (const QPixmap& pixmap : qAsConst(d->representations))
        image.addPixmap(pixmap);
    QSystemTrayIcon::setIcon(image);
}
