#pragma once

// The annotation tool's small shared helpers: running work on the main thread or the thread
// pool, the platform set-up of its floating windows, the console user, and the geometry of the
// desktop's screens (read through DisplayList; rectangles in global pixels, edges inclusive).

#include "platform/displaylist.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <functional>
#include <optional>

class QThreadPool;
class QWidget;

namespace vornannotate {

// Runs the function later in the main thread's event loop, in the order of queuing; never waits.
void executeInMainThread(const std::function<void()>& function);
// Runs the function on the pool (the global one without a pool), priority 0.
void executeInSeparateThread(QThreadPool* pool, const std::function<void()>& function);
void executeInSeparateThread(const std::function<void()>& function);

// The console user's uid, asked again until it is non-zero and then kept.
uint getInteractiveUserID();

// Window set-up: Qt flags, then what the window server is asked (WindowProperties).
void platformSpecificPaintWindowSetup(QWidget* window);
void platformSpecificPaletteWindowSetup(QWidget* window);
void platformSpecificSubpaletteWindowSetup(QWidget* window);
void platformSpecificPressVisualizationWindowSetup(QWidget* window);
// The child follows the parent (ordered below it); X has it as a transient parent.
void macosAddChildWindow(QWidget* parent, QWidget* child);

// The Qt flags of each kind of window.
Qt::WindowFlags paintWindowFlags();
Qt::WindowFlags paletteWindowFlags();
Qt::WindowFlags pressVisualizationWindowFlags();

// The screen that contains the point, else the nearest one (first on ties); none without screens.
std::optional<DisplayInfo> screenContainingPoint(const QPoint& point);
// The usable area of the screen.
QRect screenAvailableGeometry(const DisplayInfo& screen);
// The rectangle moved, keeping its size, into the usable area of the screen containing the point:
// left, top, then right and bottom edges (a rectangle too large ends at the right and bottom).
QRect constrainRectToScreenBoundaries(const QRect& rect, const QPoint& point);
// The rectangle moved so that each corner lies in some screen's usable area (up to three passes).
QRect constrainRectToAllScreenBoundaries(const QRect& rect);
bool anyRectContainsPoint(const QList<QRect>& rects, const QPoint& point);
QPoint offsetToMovePointInsideRect(const QPoint& point, const QRect& rect);
// (0, 0) when a rectangle holds the point or the list is empty; else the shortest move into one.
QPoint smallestOffsetToEnsurePointIsWithinAtLeastOneRect(const QPoint& point, const QList<QRect>& rects);
// The swatch box of the palette buttons; unchanged on this platform.
QRect adjustButtonInteriorBoxForPlatform(const QRect& box, bool downOrChecked);

} // namespace vornannotate
