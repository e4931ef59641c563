#pragma once

#include "platform/maceventtype.h"
#include "platform/uinputpointer.h"

#include <QByteArray>
#include <QMutex>
#include <QRect>

#include <memory>

// One mouse event for the system's HID event stream, at a screen point in global pixels (each
// coordinate the low 16 bits of the pixel position, as the HID system takes it). The "other"
// button is the middle one.
struct HidMouseEvent : MacEventType
{
    HidMouseEvent() = default;
    HidMouseEvent(int eventType, qint16 eventX, qint16 eventY, bool setsCursorPosition = true)
        : type(eventType)
        , x(eventX)
        , y(eventY)
        , setsPosition(setsCursorPosition)
    {
    }

    int type = MouseMoved; // a mouse type of MacEventType
    qint16 x = 0;
    qint16 y = 0;
    // The HID system's cursor-position option: false leaves the cursor where it is (a release).
    bool setsPosition = true;

    bool operator==(const HidMouseEvent& other) const
    {
        return type == other.type && x == other.x && y == other.y && setsPosition == other.setsPosition;
    }
};

// The pointer of the user's session, where a process of that session sends its mouse events when
// it cannot make the virtual pointer (/dev/uinput is root's on most systems): the X server's,
// through XTest. The root daemon has none.
class HidSessionPointer
{
public:
    virtual ~HidSessionPointer() = default;
    // Posts one event at its pixel position; false when it did not reach the session.
    virtual bool postMouseEvent(const HidMouseEvent& event) = 0;
};

// Posts mouse events into the system as if they came from a mouse: the Linux counterpart of
// IOHIDPostEvent on the HID system service. open() creates the "VORN virtual pointer" through
// uinput, once per process; moves and drags become absolute moves, presses and releases
// BTN_LEFT, BTN_RIGHT or BTN_MIDDLE 1 and 0, each frame closed by SYN_REPORT. Where /dev/uinput
// cannot be used the events go to the session pointer when one is set, and are dropped otherwise.
// Either way it writes every event to the "vorn.platform.hidevents" logging category at debug
// level (off unless QT_LOGGING_RULES switch it on).
class HidEventPoster
{
public:
    // The device's axes run over 0..kAxisMaximum: the non-negative positions of the signed 16-bit
    // point the HID system takes.
    static constexpr int kAxisMaximum = 32767;

    HidEventPoster();
    virtual ~HidEventPoster();

    // Creates the virtual pointer unless it exists. When the uinput node cannot be used: true
    // with a session pointer set, which takes the events from then on (said once in the log);
    // false otherwise, after a warning naming the reason.
    virtual bool open();
    // Writes the event to the virtual pointer; false when it reached no device.
    virtual bool postMouseEvent(const HidMouseEvent& event);

    // The desktop in global pixels: the window system stretches the device's range over the whole
    // desktop, so pixel positions are scaled into it. Until it is set (or for an empty rectangle)
    // a pixel is one device unit. Positions outside the range are clamped, never wrapped.
    void setDesktop(const QRect& desktop);

    // The session pointer that open() falls back to (not owned; null: none, as in the daemon).
    void setSessionPointer(HidSessionPointer* pointer);
    // Whether the events go to the session pointer.
    bool postsToSession() const;

    // The uinput node open() uses; tests point it elsewhere.
    QByteArray uinputPath = QByteArrayLiteral("/dev/uinput");
    // Posts go to sink from now on, as to the virtual pointer: tests record what would be written.
    void useDevice(std::unique_ptr<UinputSink> sink);

    static HidEventPoster& instance();
    // Tests put a fake in place; null restores the system implementation.
    static void setInstance(HidEventPoster* fake);

private:
    bool writeFrame(std::initializer_list<UinputEvent> events);

    mutable QMutex theMutex;
    std::unique_ptr<UinputSink> theDevice;
    HidSessionPointer* theSessionPointer = nullptr;
    bool thePostsToSession = false;
    QRect theDesktop;
};
