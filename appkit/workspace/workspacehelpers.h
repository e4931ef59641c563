#pragma once

// The TUIO and gestures apps' questions to the workspace and their window steps: running
// applications by bundle identifier, the active application's bundle name, file names, the trash,
// the relaunch, Cocoa screen rectangles (origin at the bottom left of the first screen) as Qt's,
// and the overlay and window requests of the window server (WindowProperties).

#include "platform/workspace.h"

#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QStringList>

class QWidget;
struct DisplayInfo;

namespace vorntuio {

void activateOwnApplication();
// Accessory (1) or regular (0) activation policy: without and with a Dock icon.
void setDockIconHidden(bool hidden);
bool isDockIconHidden();
// The Finder's fixed path for exactly "com.apple.finder", else the workspace's; empty when none.
QString applicationPathForBundleIdentifier(const QString& bundleIdentifier);
QString frontmostApplicationBundleIdentifier();
bool isApplicationRunning(const QString& bundleIdentifier);
// One instance: it; several: the first active one, else the first (with a system log warning).
RunningApplication runningApplicationForBundleIdentifier(const QString& bundleIdentifier);
qint64 pidOfRunningApplication(const QString& bundleIdentifier);
QString localizedNameOfRunningApplication(const QString& bundleIdentifier);
// The active application's bundle file name without ".app"; empty when none is active.
QString activeApplicationBundleName();
// "." and ".." become "_" and "__"; "/" and ":" become "_"; at most 255 characters.
QString sanitizedFileName(const QString& text);
void moveFilesToTrash(const QStringList& paths);
void moveApplicationBundleToTrash(const QString& path);
QString applicationsFolderPath();
// Starts the program again once this process has ended: a fixed shell loop that waits while the
// process exists, given the pid and the program as arguments.
void relaunchApplication();
void bringWidgetWindowToFront(QWidget* widget);

// Click-through overlay: the Qt attributes and flags (0x4024080b), then the window server's
// non-activating panel, all spaces, screen-saver level, no mouse events, no animation and a frame
// free to leave the screen.
void platformSpecificOverlayWindowSetup(QWidget* widget);
void raiseWindow(QWidget* widget, bool screenSaverLevel);
void macosAddChildWindow(QWidget* parent, QWidget* child);
int menuBarHeight();

QRect qRectFromNSRect(const QRectF& rect);
QRect qRectFromCocoaScreenRect(const QRectF& rect);
// The display whose rectangle holds the point, else the first (focused) one.
DisplayInfo nsScreenContainingPoint(const QPoint& point);
QList<QRectF> activeDisplayRects();

} // namespace vorntuio
