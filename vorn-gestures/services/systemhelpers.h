#pragma once

// The gestures app's small system helpers over the platform layer: the macOS release it behaves
// as, processes and applications by bundle identifier, bundle names, modifier keys, display
// rectangles and the inking preference pane scripts.

#include <QList>
#include <QRect>
#include <QSizeF>
#include <QString>

// The minor number of the macOS release (14 for 10.14); asked again while it reads 0.
int getOSXMinorVersionNumber();
// This process's id.
qint64 currentProcessId();
// The pid of the one running application with the bundle identifier; 0, with a warning, when
// there is none or more than one.
qint64 pidForBundleIdentifier(const QString& bundleIdentifier);
// The pid of the first running application that reports itself active; 0 when none does.
qint64 activeApplicationPid();
// Asks another process to quit (the quit Apple event); delivery is not checked.
void sendQuitAppleEvent(qint64 pid);
void activateThisApplication();

// The bundle's identifier and name from its Contents/Info.plist (the XML form, at most
// kMaxInfoPlistBytes): the name is CFBundleDisplayName, else CFBundleName, else the bundle's
// folder name without its extension. Both null when the bundle or its list cannot be read.
void bundleIdentifierAndName(QString& bundleIdentifier, QString& name, const QString& bundlePath);
constexpr qint64 kMaxInfoPlistBytes = 1024 * 1024;

// The system double-click interval in seconds.
double getDoubleClickTime();
// The Control (0x40000) and Shift (0x20000) bits of the held modifier flags.
bool isControlKeyDown();
bool isShiftKeyDown();

// The online display at index, as an inclusive rectangle (right = left + width - 1), and its
// size in millimetres; the null rectangle and (-1, -1) for an index out of range.
void displayBoundsAndPhysicalSize(QRect& bounds, QSizeF& physicalSize, int index);
// The rectangles of the active displays, in the display list's order.
void activeDisplayBounds(QList<QRect>& bounds);

// The inking preference pane scripts, which ship beside the app and run with /usr/bin/python3.
void installInkingPrefPane();
void removeInkingPrefPane();
// Starts the script of that file name beside the app; false, with a warning, when it is missing.
bool runInkingScript(const QString& fileName);
// Where the app's own resources (kbdviewer, the inking scripts) live: the folder of the running
// program unless a test set another; empty restores it.
QString applicationResourcePath(const QString& fileName);
void setApplicationResourceFolder(const QString& folder);
