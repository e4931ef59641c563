#pragma once

#include "platform/maceventtype.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPointF>
#include <QtGlobal>

// A Quartz event as the apps build and post them (the Linux stand-in of a CGEvent): its type,
// modifier flags, timestamp, location, and numbered fields holding integers or floating-point
// values. data() serialises it and fromData() re-creates it, as CGEventCreateData and
// CGEventCreateFromData do: the bytes end in a trailer of kTrailerSize bytes that may be cut off,
// and what a caller appends after cutting it is read back too: integer and float field items
// (8 bytes each: 0x00, 0x01, the kind 0x40 or 0xC0, the field number, the value as 32 bits
// big-endian) and gesture blocks (a big-endian 16-bit length L, the bytes 0x10 0x6D, then L
// bytes), which the event keeps in order as attachments.
class QuartzEvent : public MacEventType
{
public:
    // Besides the types of MacEventType.
    enum : int {
        Null = 0,
        TapDisabledByTimeout = -2, // what a tap's callback is told, never posted
        TapDisabledByUserInput = -1,
    };

    // The fields the suite reads or writes by name; any number 0..255 may be set.
    enum Field {
        MouseEventClickState = 1,
        MouseEventPressure = 2,
        MouseEventButtonNumber = 3,
        MouseEventDeltaX = 4,
        MouseEventDeltaY = 5,
        MouseEventSubtype = 7,
        KeyboardEventKeycode = 9,
        ScrollWheelEventDeltaAxis1 = 11,
        ScrollWheelEventDeltaAxis2 = 12,
        TabletEventPointX = 15,
        TabletEventPointY = 16,
        TabletEventPointButtons = 18,
        TabletEventPointPressure = 19,
        EventSourceUnixProcessID = 41,
        EventSourceUserData = 42,
        // A gesture event's HID gesture type (GestureType) and the values of its kinds.
        GestureHidType = 110,
        GestureZoomValue = 113,      // a magnification step: 0.1 is 10 % larger
        GestureSwipeDirection = 115, // SwipeDirection bits
    };

    // The HID gesture types of gesture events (type Gesture) that have an X11 form.
    enum GestureType {
        GestureZoom = 8,
        GestureNavigationSwipe = 16,
        GestureZoomToggle = 22, // smart zoom
    };
    enum SwipeDirection { SwipeUp = 1, SwipeDown = 2, SwipeLeft = 4, SwipeRight = 8 };

    static constexpr int kTrailerSize = 24;

    QuartzEvent() = default;
    explicit QuartzEvent(int type, const QPointF& location = QPointF());

    int type = Null;
    quint64 flags = 0;
    quint64 timestamp = 0; // nanoseconds of the system uptime
    QPointF location;      // global pixels

    // A field's value: an integer field read as a double or the reverse converts it; 0 for a field
    // that was never set.
    qint64 integerField(int field) const;
    double doubleField(int field) const;
    bool hasField(int field) const;
    void setIntegerField(int field, qint64 value);
    void setDoubleField(int field, double value);
    // The set fields in ascending number.
    QList<int> fields() const;

    // The gesture blocks appended to the serialised form, in order (each without its 4-byte head).
    QList<QByteArray> attachments() const { return theAttachments; }

    // The serialised event, ending in its trailer.
    QByteArray data() const;
    // Re-creates an event from data() output, with or without its trailer and with items and
    // blocks appended; false for bytes that are not such an event (a wrong head, a cut item, a
    // block longer than what follows).
    static bool fromData(const QByteArray& data, QuartzEvent* event);

    bool isMouseEvent() const;
    // The event's button: the button-number field for the other-button types, else the one its
    // type names (0 left, 1 right).
    int button() const;

    bool operator==(const QuartzEvent& other) const;
    bool operator!=(const QuartzEvent& other) const { return !(*this == other); }

private:
    QMap<int, qint64> theIntegers;
    QMap<int, double> theDoubles;
    QList<QByteArray> theAttachments;
};
