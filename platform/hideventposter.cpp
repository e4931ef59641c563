#include "platform/hideventposter.h"
#include "platform/platformservice.h"

#include <QLoggingCategory>

#include <linux/input-event-codes.h>

#include <algorithm>

namespace {
Q_LOGGING_CATEGORY(lcHidEvents, "vorn.platform.hidevents", QtWarningMsg)

const char* nameOf(int type)
{
    switch (type) {
    case HidMouseEvent::LeftMouseDown: return "left mouse down";
    case HidMouseEvent::LeftMouseUp: return "left mouse up";
    case HidMouseEvent::MouseMoved: return "mouse moved";
    case HidMouseEvent::LeftMouseDragged: return "left mouse dragged";
    default: return "unknown";
    }
}

constexpr UinputEvent kSynReport{EV_SYN, SYN_REPORT, 0};

// The window system shows device value v at pixel v * extent / (kAxisMaximum + 1), rounded down;
// the smallest v that lands on the pixel is taken.
qint32 axisValue(int pixel, int origin, int extent)
{
    const int maximum = HidEventPoster::kAxisMaximum;
    if (extent <= 0)
        return std::clamp(pixel, 0, maximum);
    const qint64 scaled = qint64(pixel - origin) * (maximum + 1);
    if (scaled <= 0)
        return 0;
    return qint32(std::min<qint64>((scaled + extent - 1) / extent, maximum));
}
}

HidEventPoster::HidEventPoster() = default;

HidEventPoster::~HidEventPoster() = default;

bool HidEventPoster::open()
{
    QMutexLocker lock(&theMutex);
    if (theDevice)
        return true;
    QString reason;
    theDevice = UinputPointer::create(uinputPath, kAxisMaximum, &reason);
    if (!theDevice) {
        qCWarning(lcHidEvents, "No virtual pointer, mouse events are only recorded: %s", qPrintable(reason));
        return false;
    }
    return true;
}

void HidEventPoster::useDevice(std::unique_ptr<UinputSink> sink)
{
    QMutexLocker lock(&theMutex);
    theDevice = std::move(sink);
}

void HidEventPoster::setDesktop(const QRect& desktop)
{
    QMutexLocker lock(&theMutex);
    theDesktop = desktop;
}

bool HidEventPoster::postMouseEvent(const HidMouseEvent& event)
{
    qCDebug(lcHidEvents, "%s at %d,%d", nameOf(event.type), int(event.x), int(event.y));
    record(event);
    QMutexLocker lock(&theMutex);
    if (!theDevice)
        return false;
    const qint32 x = axisValue(event.x, theDesktop.left(), theDesktop.width());
    const qint32 y = axisValue(event.y, theDesktop.top(), theDesktop.height());
    // The HID system moves the cursor before a button event too; the kernel drops the move when
    // the position has not changed.
    const bool moved = writeFrame({{EV_ABS, ABS_X, x}, {EV_ABS, ABS_Y, y}, kSynReport});
    switch (event.type) {
    case HidMouseEvent::MouseMoved:
    case HidMouseEvent::LeftMouseDragged: return moved;
    case HidMouseEvent::LeftMouseDown: return moved && writeFrame({{EV_KEY, BTN_LEFT, 1}, kSynReport});
    case HidMouseEvent::LeftMouseUp: return moved && writeFrame({{EV_KEY, BTN_LEFT, 0}, kSynReport});
    default: return false;
    }
}

bool HidEventPoster::writeFrame(std::initializer_list<UinputEvent> events)
{
    for (const UinputEvent& event : events) {
        if (!theDevice->write(event))
            return false;
    }
    return true;
}

void HidEventPoster::record(const HidMouseEvent& event)
{
    theRecorder.record(event);
}

QList<HidMouseEvent> HidEventPoster::posted() const
{
    return theRecorder.events();
}

void HidEventPoster::clearPosted()
{
    theRecorder.clear();
}

HidEventPoster& HidEventPoster::instance()
{
    return PlatformService<HidEventPoster>::get();
}

void HidEventPoster::setInstance(HidEventPoster* fake)
{
    PlatformService<HidEventPoster>::set(fake);
}
