#pragma once

// What each pen and touch contact does, decided at touch-down on the driver's event thread: draw
// on its monitor's canvas, click the tool's own palettes through synthesised mouse events, wait
// (a tap, a press-and-hold or a stroke), or nothing.
//
// The driver's thread never looks at windows: the main thread publishes, under
// stylusProcessingMutex, the rectangles of the visible palettes and sub-palettes and the canvas
// of each device, and deletes paint windows only while holding it.

#include "appkit/driver/stylusidentifiers.h"
#include "vornpointerevent.h"

#include <QList>
#include <QMap>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRecursiveMutex>
#include <QSet>

class QTimer;

namespace vornannotate {

class QtPaintWidget;

enum HXStylusMode {
    HXStylusModeRendering = 1,
    HXStylusModeInteractive = 2,
    HXStylusModePending = 3,
    HXStylusModePassive = 4,
    HXStylusModeIgnored = 5,
};

struct HXDeviceStylusData
{
    QSet<int> touching;
    QMap<int, HXStylusMode> modes;
    ContactNumbering contactNumbers;
    int maxZ = 255;
    bool maxZKnown = false; // HXApiGetMaxZ has answered for the device
};

struct HXStylusPosition
{
    QPoint point;
    QPointF normalised;
    double pressure = -1;
};

// The contact a mode search found; device 0 and id 0 mean none.
struct HXStylusContact
{
    unsigned char device = 0;
    int id = 0;
};

// Mutual exclusion of everything below (recursive: the pen path re-enters the common one).
QRecursiveMutex& stylusProcessingMutex();
QMap<unsigned char, HXDeviceStylusData>& stylusDataByDevice();
QList<HXStylusPosition>& pendingMovement();
// The single-shot hold timer (800 ms), living in the main thread.
QTimer& pressTimer();

// Published by the main thread, with the lock held.
void setInteractiveWindowRects(const QList<QRect>& rects);
void setDevicePaintWidgets(const QMap<unsigned char, QtPaintWidget*>& widgets);
QtPaintWidget* paintWidgetForDeviceLocked(unsigned char device);

void vornCallback(unsigned long context, _PointerEvent* record);
void processDigitiserEvent(const _PointerEvent* record);
// The pen's pressure 0..1, or -1 when the record carries none or the device's maximum is unknown
// or not positive.
double penPressure(const _PointerEvent* record, const HXDeviceStylusData& device);
void processStylus(unsigned char device, bool touching, const QPointF& normalised, const QPointF& screen, int id,
                   double pressure, bool inverted);
HXStylusMode determineStylusMode(const QPointF& screen);
void pressTimerCallback();

int vornNumberOfTouches();
int vornNumberOfRenderingTouches();
HXStylusContact currentTouchWithStylusMode(HXStylusMode mode);
bool vornAnyInteractiveTouches();
bool vornGetTouchesEnabled();
bool vornGetMouseEnabled();

// Drops every contact and buffered point (the end of the program, or a test's fresh start).
void resetStylusState();

} // namespace vornannotate
