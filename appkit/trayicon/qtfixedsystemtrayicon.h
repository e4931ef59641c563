#pragma once

// The menu-bar status icon of the suite's agents, with the programming interface of Qt's system
// tray icon. Its image is built from the icon's pixmap that best fits the menu bar's height
// (and, on a double-resolution screen, a second one for the single-resolution height). Where
// the desktop has a system tray, the status item is a tray icon there; elsewhere (offscreen, an
// X server without a tray) the item only exists as state, so icon, tooltip, menu and visibility
// can still be read back.

#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QSize>
#include <QSystemTrayIcon>

#include <memory>

class QMenu;
class QtFixedSystemTrayIcon_p;

class QtFixedSystemTrayIcon : public QSystemTrayIcon
{
    Q_OBJECT
public:
    // The height of the menu bar in points, as the status bar gives it on the systems the
    // suite was designed for.
    static constexpr int kDefaultMenuBarThickness = 22;

    explicit QtFixedSystemTrayIcon(QObject* parent = nullptr);
    ~QtFixedSystemTrayIcon() override;

    // Keeps the menu (not owned) for the status item, now or when it is made.
    void setContextMenu(QMenu* menu);
    QMenu* contextMenu() const;
    // Builds the status item's image from the icon; a null icon, or one without sizes, logs a
    // warning and keeps the previous image.
    void setIcon(const QIcon& icon);
    // True exactly while the status item exists.
    bool isVisible() const;
    // Makes or removes the status item; image and menu are kept for the next one.
    void setVisible(bool visible);
    void show();
    void hide();

    // The status item's image: its size in points and its pixmaps, one per resolution; empty
    // until the first successful setIcon.
    QSize imageSize() const;
    QList<QPixmap> imageRepresentations() const;
    // Whether the status item is shown in the desktop's system tray (false: state only).
    bool isInSystemTray() const;

    // The menu bar's thickness in points used by setIcon (kDefaultMenuBarThickness at start).
    static int menuBarThickness();
    static void setMenuBarThickness(int points);

private:
    void putImageOnItem();

    std::unique_ptr<QtFixedSystemTrayIcon_p> d;
};

// The icon's pixmap for a menu bar of the height in device pixels: the tallest of its sizes that
// fits, else its shortest one (or, without sizes, the size it offers for a square of the
// height). On a double-resolution screen with high-DPI pixmaps on, half that size is asked for,
// so that the icon gives its double-resolution image.
QPixmap pixmapForMenubarWithHeight(const QIcon& icon, int height);
// Whether a is less tall than b.
bool compareByHeight(const QSize& a, const QSize& b);
