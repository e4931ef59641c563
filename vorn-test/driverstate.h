#pragma once

// What the driver link's two files share: the process's one set of driver state and the steps
// that run on the library's event thread.

#include "vorn-test/driverlink.h"
#include "vorn-test/touchposition.h"

#include "vornpointerevent.h"

#include <QPointer>
#include <QRecursiveMutex>
#include <QWidget>

namespace vorntest {

struct DriverState
{
    // Guards renderVORNEvents, the device map, paintWidget and the dispatch of records; recursive
    // because vornSetRenderVORNEvents removes the drawn contacts while it holds it.
    QRecursiveMutex mutex;
    bool renderVORNEvents = true;
    QMap<unsigned char, HXDeviceStylusData> stylusDataByDevice;
    QtPaintWidget* paintWidget = nullptr;

    // Main thread only.
    bool mousePortEnabled = true;
    bool registeredWithDriver = false;
    QPointer<QWidget> appWidget;
};

DriverState& driverState();

// The library's callbacks: configuration records, and the digitiser, gesture and unload records.
void vornConfigurationCallback(unsigned long context, _PointerEvent* record);
void vornCallback(unsigned long context, _PointerEvent* record);

// The contact number of the record's contact slot on its device; the caller holds the mutex.
int getUniqueStylusId(const _PointerEvent* record);
// With the mutex held.
void renderDigitiserEvent(const _PointerEvent& record);
void renderStylus(unsigned char device, bool down, const TouchPosition& position, int contact, const QString& label,
                  double pressure, bool eraser);
void removeAllRenderedStyluses();

} // namespace vorntest
