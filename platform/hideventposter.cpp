/*
 * Sends mouse events along one of two routes, chosen by open(): a uinput device, or the session
 * pointer if the device cannot be made. postMouseEvent() prefers the device, where it scales the
 * point to the axis range and writes a move frame, then a button frame; the session pointer gets
 * the event unchanged. Before open() or useDevice() has provided a route, posts return false. One
 * mutex guards the route, the desktop rectangle and the writes, so frames from several threads do
 * not mix.
 */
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
    case HidMouseEvent::RightMouseDown: return "right mouse down";
    case HidMouseEvent::RightMouseUp: return "right mouse up";
    case HidMouseEvent::RightMouseDragged: return "right mouse dragged";
    case HidMouseEvent::OtherMouseDown: return "other mouse down";
    case HidMouseEvent::OtherMouseUp: return "other mouse up";
    case HidMouseEvent::OtherMouseDragged: return "other mouse dragged";
    default: return "unknown";
    }
}

// The button a press or release type changes, and whether it presses; 0 for the moves.
struct ButtonChange
{
    int code = 0;
    int value = 0;
};

ButtonChange buttonChangeOf(int type)
{
    if (!MacEventType::isPress(type) && !MacEventType::isRelease(type))
        return {};
    // Indexed by buttonOf(), so the order here must follow its numbering.
    static const int codes[] = {BTN_LEFT, BTN_RIGHT, BTN_MIDDLE};
    return {codes[MacEventType::buttonOf(type)], MacEventType::isPress(type) ? 1 : 0};
}

constexpr UinputEvent kSynReport{EV_SYN, SYN_REPORT, 0};

// The window system shows device value v at pixel v * extent / (kAxisMaximum + 1), rounded down;
// the smallest v that lands on the pixel is taken.
qint32 axisValue(int pixel, int origin, int extent)
{
    const int maximum = HidEventPoster::kAxisMaximum;
    // An empty desktop rectangle gives no scale, so the pixel itself is the device value.
    if (extent <= 0)
        return std::clamp(pixel, 0, maximum);
    // 64 bits, since a 16-bit distance times 32768 can exceed a 32-bit int.
    const qint64 scaled = qint64(pixel - origin) * (maximum + 1);
    if (scaled <= 0)
        return 0;
    // Rounds up: on a 1920 pixel wide desktop, pixel 1 gives 18, which maps back to 1, while 17
    // would map to 0. A pixel beyond the far edge stops at 32767.
    return qint32(std::min<qint64>((scaled + extent - 1) / extent, maximum));
}
}

HidEventPoster::HidEventPoster() = default;

HidEventPoster::~HidEventPoster() = default;

bool HidEventPoster::open()
{
    QMutexLocker lock(&theMutex);
    // Once a route is chosen it stays: with the session pointer in use, further calls do not try
    // uinput again.
    if (theDevice || thePostsToSession)
        return true;
    QString reason;
    theDevice = UinputPointer::create(uinputPath, kAxisMaximum, &reason);
    if (theDevice)
        return true;
    if (theSessionPointer) {
        thePostsToSession = true;
        qCWarning(lcHidEvents, "No virtual pointer (%s): mouse events go to the X server through XTest",
                  qPrintable(reason));
        return true;
    }
    qCWarning(lcHidEvents, "No virtual pointer, mouse events are dropped: %s", qPrintable(reason));
    return false;
}

// Setting a pointer does not redirect events by itself; a later open() that fails to make the
// device does. Clearing it also ends that route, because postMouseEvent() uses the pointer without
// a null test. As posts hold the same mutex, this call returns only after a running post has
// finished with the old pointer.
void HidEventPoster::setSessionPointer(HidSessionPointer* pointer)
{
    QMutexLocker lock(&theMutex);
    theSessionPointer = pointer;
    if (!pointer)
        thePostsToSession = false;
}

bool HidEventPoster::postsToSession() const
{
    QMutexLocker lock(&theMutex);
    return thePostsToSession;
}

void HidEventPoster::useDevice(std::unique_ptr<UinputSink> sink)
{
    QMutexLocker lock(&theMutex);
    // From here on a non-null sink takes precedence, even if open() had chosen the session
    // pointer.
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
    QMutexLocker lock(&theMutex);
    if (!theDevice)
        return thePostsToSession && theSessionPointer->postMouseEvent(event);
    const ButtonChange button = buttonChangeOf(event.type);
    // Code 0 alone does not tell a move from an unknown type; the latter is refused before
    // anything is written.
    if (button.code == 0 && !MacEventType::isMove(event.type))
        return false;
    const qint32 x = axisValue(event.x, theDesktop.left(), theDesktop.width());
    const qint32 y = axisValue(event.y, theDesktop.top(), theDesktop.height());
    // The HID system moves the cursor before a button event too, unless told not to; the kernel
    // drops the move when the position has not changed.
    if (event.setsPosition && !writeFrame({{EV_ABS, ABS_X, x}, {EV_ABS, ABS_Y, y}, kSynReport}))
        return false;
    // The button has its own frame after the move, so a press lands at the new position. A pure
    // move is complete already and reports success.
    return button.code == 0 || writeFrame({{EV_KEY, quint16(button.code), button.value}, kSynReport});
}

// Needs theMutex held and theDevice set, as in postMouseEvent(). It stops at the first failed
// write, leaving the rest of the frame unsent.
bool HidEventPoster::writeFrame(std::initializer_list<UinputEvent> events)
{
    for (const UinputEvent& event : events) {
        if (!theDevice->write(event))
            return false;
    }
    return true;
}

HidEventPoster& HidEventPoster::instance()
{
    return PlatformService<HidEventPoster>::get();
}

void HidEventPoster::setInstance(HidEventPoster* fake)
{
    PlatformService<HidEventPoster>::set(fake);
}
